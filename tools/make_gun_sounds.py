#!/usr/bin/env python3
"""Synthesises the second gun's sounds into assets/audio (16-bit mono WAV), with
the level sounds' generator. Run from anywhere: python3 tools/make_gun_sounds.py"""
import os
import struct
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_level_sounds import OUT, RATE, tone  # noqa: E402

SOUNDS = {
    "gunShot": lambda: tone([160, 240], 0.18, decay=22, noise=0.9, seed=7),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", s) for s in make()))


if __name__ == "__main__":
    main()
