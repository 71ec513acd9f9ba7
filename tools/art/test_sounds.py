#!/usr/bin/env python3
"""The committed sounds play as the game expects: 16-bit PCM mono at 22050 Hz, audible and not
clipped, short effects short, and the loops (music, musicMenu, ambience, grindStone) 10-20 s for
music and joining end to start without a click."""
import os
import unittest
import wave

import numpy as np

AUDIO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "audio"))
LOOPS = {"music": (10, 20), "musicMenu": (10, 20), "ambience": (4, 20), "grindStone": (1, 5)}
# Names the scenes reference; they must stay.
REFERENCED = ["rifleShot", "shot", "gunShot", "crack", "scream", "levelup", "failed", "ambience", "music", "click",
              "uiClick"]


def read(name):
    with wave.open(os.path.join(AUDIO, name + ".wav"), "rb") as w:
        fmt = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype())
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768
    return fmt, x


class Sounds(unittest.TestCase):
    def test_every_sound_is_pcm_mono_audible_and_unclipped(self):
        names = sorted(f[:-4] for f in os.listdir(AUDIO) if f.endswith(".wav"))
        self.assertLessEqual(set(REFERENCED), set(names))
        for name in names:
            with self.subTest(name):
                fmt, x = read(name)
                self.assertEqual(fmt, (1, 2, 22050, "NONE"))
                seconds = len(x) / 22050
                low, high = LOOPS.get(name, (0.03, 3.0))
                self.assertTrue(low <= seconds <= high, "%.2f s" % seconds)
                self.assertGreater(np.abs(x).max(), 0.1)
                self.assertLess(np.mean(np.abs(x) > 0.999), 0.001, "clipped")

    def test_loops_join_without_a_click(self):
        for name in LOOPS:
            with self.subTest(name):
                _, x = read(name)
                step = np.abs(np.diff(x))
                self.assertLessEqual(abs(x[0] - x[-1]), np.percentile(step, 99.5) + 1e-4)


if __name__ == "__main__":
    unittest.main()
