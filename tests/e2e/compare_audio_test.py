#!/usr/bin/env python3
"""The end-to-end comparison on made-up signals: what a loaded machine does to a recording must
pass, a recording of the wrong sound must not."""
import array
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_audio  # noqa: E402

RATE = compare_audio.RATE
PERIOD = 256


def riff(seconds=2.4):
    """Plucked notes with a quiet gap, like the riff the end-to-end test plays."""
    notes = (82.4, 110.0, 146.8, 196.0)
    out = array.array("f")
    for i in range(int(seconds * RATE)):
        t = (i % (RATE // 2)) / RATE
        f = notes[(i // (RATE // 2)) % len(notes)]
        v = sum(math.sin(2 * math.pi * f * h * t) / h for h in range(1, 6)) * math.exp(-6 * t)
        out.append(0.0 if 1.0 <= i / RATE < 1.25 else 0.3 * v)
    return out


def drive(x):
    """Another sound from the same notes: an overdriven, darker chain."""
    out, state = array.array("f"), 0.0
    for v in x:
        state += 0.3 * (math.tanh(4 * v) - state)
        out.append(0.5 * state)
    return out


def drop(x, at, length=PERIOD):
    return x[:at] + x[at + length:]


def repeat(x, at, length=PERIOD):
    return x[:at] + x[at - length:at] + x[at:]


def slip(x, at):
    """One sample more from `at` on: the channels of a recording moved by one sample."""
    return x[:at] + x[at - 1:at] + x[at:]


def scaled(x, gain):
    return array.array("f", (gain * v for v in x))


def with_noise(x, level):
    seed, out = 1, array.array("f")
    for v in x:
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        out.append(v + level * (seed / 2 ** 30 - 1))
    return out


class CompareAudio(unittest.TestCase):
    def test_cases(self):
        x = riff()
        driven = drive(x)
        second = RATE
        cases = [
            ("the same signal", x, x, True),
            ("cycles the recorder lost", drop(drop(x, int(1.62 * second)), int(0.71 * second)), x, True),
            ("a cycle recorded twice", repeat(x, int(1.13 * second)), x, True),
            ("a drop and a repeat", repeat(drop(x, int(0.43 * second)), int(1.9 * second)), x, True),
            ("channels one sample apart", slip(x, int(0.93 * second)), x, True),
            ("another sound", driven, x, False),
            ("the chain not applied", x, driven, False),
            ("a lost cycle in another sound", drop(driven, int(0.71 * second)), x, False),
            ("one dB quieter", scaled(x, 0.89), x, False),
            ("noise 30 dB down", with_noise(x, 0.006), x, False),
            ("silence", array.array("f", bytes(4 * len(x))), x, False),
        ]
        for label, got, want, matches in cases:
            with self.subTest(label):
                self.assertEqual(compare_audio.compare_signals(got, want, label), matches)


if __name__ == "__main__":
    unittest.main()
