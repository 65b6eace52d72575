#!/usr/bin/env python3
"""Audio checks of the end-to-end test.

  compare_audio.py split <recording.wav> <input.wav> <output.wav>
      The recording holds the played input (channel 1) and the app's two outputs (channels 2, 3),
      captured in the same cycles. Cuts all three at a quarter second before the first note that
      follows half a second of silence, so an offline render of the input starts from rest there.
  compare_audio.py compare <got.wav> <channel> <want.wav> <channel> <label>
      Compares two aligned signals block by block. Exits 1 unless at least 90 % of the audible
      blocks match within -40 dB and the median block within -60 dB (a wrong preset or a bypassed
      chain makes most blocks differ; a rare lost cycle on a loaded machine does not).
"""
import array
import math
import subprocess
import sys

RATE = 48000
BLOCK = 4800
THRESHOLD = 0.002


def read_channel(path, channel):
    raw = subprocess.run(["sox", path, "-t", "f32", "-", "remix", str(channel)],
                         check=True, capture_output=True).stdout
    return array.array("f", raw)


def start_after_silence(x, silence=RATE // 2, lead=RATE // 4):
    quiet = 0
    for i, v in enumerate(x):
        if abs(v) > THRESHOLD:
            if quiet >= silence:
                return i - lead
            quiet = 0
        else:
            quiet += 1
    raise SystemExit("no note after a silence in the recording")


def split(recording, input_path, output_path):
    start = start_after_silence(read_channel(recording, 1))
    subprocess.run(["sox", recording, input_path, "remix", "1", "trim", "%ds" % start], check=True)
    subprocess.run(["sox", recording, output_path, "remix", "2", "3", "trim", "%ds" % start], check=True)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(len(x), 1))


def compare(got_path, got_channel, want_path, want_channel, label):
    got = read_channel(got_path, got_channel)
    want = read_channel(want_path, want_channel)
    n = min(len(got), len(want))
    if rms(got[:n]) < 1e-3:
        print("%s: the recording is silent" % label)
        return 1

    residuals = []
    for start in range(0, n - BLOCK + 1, BLOCK):
        w = want[start:start + BLOCK]
        level = rms(w)
        if level >= 1e-3:
            diff = [a - b for a, b in zip(got[start:start + BLOCK], w)]
            residuals.append(20 * math.log10(max(rms(diff), 1e-12) / level))

    if not residuals:
        print("%s: the expected signal is silent" % label)
        return 1

    good = sum(1 for r in residuals if r < -40)
    median = sorted(residuals)[len(residuals) // 2]
    print("%s: %d of %d blocks match within -40 dB, median residual %.1f dB" % (label, good, len(residuals), median))
    return 0 if good >= 0.9 * len(residuals) and median < -60 else 1


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == "split":
        split(*args[1:])
    elif len(args) == 6 and args[0] == "compare":
        sys.exit(compare(args[1], int(args[2]), args[3], int(args[4]), args[5]))
    else:
        raise SystemExit(__doc__)
