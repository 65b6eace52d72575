#!/usr/bin/env python3
"""Audio checks of the end-to-end test.

  compare_audio.py split <recording.wav> <input.wav> <output.wav>
      The recording holds the played input (channel 1) and the app's two outputs (channels 2, 3),
      captured in the same cycles. Cuts all three at a quarter second before the first note that
      follows half a second of silence, so an offline render of the input starts from rest there.
  compare_audio.py compare <got.wav> <channel> <want.wav> <channel> <label>
      Compares two signals block by block. Exits 1 unless at least 90 % of the audible blocks
      match within -40 dB and the median block within -60 dB (a wrong preset or a bypassed chain
      makes most blocks differ). A block that does not match where it stands is aligned first:
      a cycle that a loaded machine lost or repeated moves the rest of the recording in time,
      so each side of such a jump is matched at its own offset.
"""
import array
import itertools
import math
import operator
import subprocess
import sys

RATE = 48000
BLOCK = 4800
THRESHOLD = 0.002
MAX_LAG = 2048  # eight JACK periods of 256 samples
DECIMATION = 4
MATCH_DB = -40.0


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


def energy(x):
    return math.fsum(map(operator.mul, x, x))


def residual_db(error_energy, want_energy):
    return 10 * math.log10(max(error_energy, 1e-24) / want_energy)


def segment(x, start, length):
    """x[start:start + length], padded with zeros outside x."""
    head = max(0, -start)
    part = x[max(start, 0):max(start + length, 0)]
    return array.array("f", [0.0] * head) + part + array.array("f", [0.0] * (length - head - len(part)))


def coarse_lag(got, w, start):
    """best_lag to within DECIMATION samples, found on both signals averaged in groups of that many."""
    def decimate(x):
        return array.array("f", (sum(x[i:i + DECIMATION]) for i in range(0, len(x) - DECIMATION + 1, DECIMATION)))

    reach = MAX_LAG // DECIMATION
    short = decimate(w)
    wide = decimate(segment(got, start - MAX_LAG, len(w) + 2 * MAX_LAG))
    n = len(short)
    # The squared error at each lag is the window's energy - 2 x the correlation + the energy of w.
    window = energy(wide[:n])
    best, best_error = 0, math.inf
    for k in range(2 * reach + 1):
        error = window - 2 * sum(map(operator.mul, short, wide[k:k + n]))
        if error < best_error:
            best, best_error = k - reach, error
        window += wide[k + n] ** 2 - wide[k] ** 2 if k + n < len(wide) else 0.0
    return best * DECIMATION


def best_lag(got, w, start):
    """The offset of got, within MAX_LAG, at which it comes closest to w placed at start."""
    around = coarse_lag(got, w, start)
    lags = range(around - DECIMATION, around + DECIMATION + 1)
    return min(lags, key=lambda lag: math.fsum(squared_errors(got, w, start, lag)))


def squared_errors(got, w, start, lag):
    return [(a - b) ** 2 for a, b in zip(segment(got, start + lag, len(w)), w)]


def aligned_error(got, w, start, earlier):
    """The squared error of w against got when the block starts at the offset `earlier` and
    may jump once to the offset that fits its last quarter; and that later offset. The samples
    that such a jump skips (a lost cycle) are left out."""
    tail = len(w) - len(w) // 4
    later = best_lag(got, w[tail:], start + tail)
    gap = abs(later - earlier)
    first = squared_errors(got, w, start, earlier)
    second = squared_errors(got, w, start, later)
    after = list(itertools.accumulate(reversed(second), initial=0.0))[::-1]  # after[i] = sum of second[i:]
    before = list(itertools.accumulate(first, initial=0.0))                 # before[i] = sum of first[:i]
    error = min(before[i] + after[min(i + gap, len(w))] for i in range(len(w) + 1))
    return error, later


def block_residuals(got, want):
    residuals = []
    lag = 0  # a jump in time holds for the rest of the recording
    for start in range(0, len(want) - BLOCK + 1, BLOCK):
        w = want[start:start + BLOCK]
        level = energy(w)
        if level < BLOCK * 1e-6:
            continue
        residual = residual_db(math.fsum(squared_errors(got, w, start, lag)), level)
        if residual >= MATCH_DB:
            error, lag = aligned_error(got, w, start, lag)
            residual = residual_db(error, level)
        residuals.append(residual)
    return residuals


def compare_signals(got, want, label):
    n = min(len(got), len(want))
    if energy(got[:n]) < n * 1e-6:
        print("%s: the recording is silent" % label)
        return False

    residuals = block_residuals(got, want[:n])
    if not residuals:
        print("%s: the expected signal is silent" % label)
        return False

    good = sum(1 for r in residuals if r < MATCH_DB)
    median = sorted(residuals)[len(residuals) // 2]
    print("%s: %d of %d blocks match within %d dB, median residual %.1f dB"
          % (label, good, len(residuals), MATCH_DB, median))
    return good >= 0.9 * len(residuals) and median < -60


def compare(got_path, got_channel, want_path, want_channel, label):
    return 0 if compare_signals(read_channel(got_path, got_channel), read_channel(want_path, want_channel), label) else 1


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == "split":
        split(*args[1:])
    elif len(args) == 6 and args[0] == "compare":
        sys.exit(compare(args[1], int(args[2]), args[3], int(args[4]), args[5]))
    else:
        raise SystemExit(__doc__)
