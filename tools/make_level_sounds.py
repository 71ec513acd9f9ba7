#!/usr/bin/env python3
"""Synthesises the level scenes' short sounds into assets/audio (16-bit mono WAV).
Run from anywhere: python3 tools/make_level_sounds.py"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")


def tone(freqs, seconds, decay=4.0, noise=0.0, seed=1):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t)
        v = sum(math.sin(2 * math.pi * f * t) for f in freqs) / max(len(freqs), 1)
        v = (1 - noise) * v + noise * (rnd.random() * 2 - 1)
        out.append(int(max(-1, min(1, v * env * 0.6)) * 32767))
    return out


def sweep(f0, f1, seconds, decay=1.5):
    n = int(RATE * seconds)
    phase, out = 0.0, []
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * t / seconds
        phase += 2 * math.pi * f / RATE
        out.append(int(math.sin(phase) * math.exp(-decay * t) * 0.5 * 32767))
    return out


SOUNDS = {
    "rifleShot": lambda: tone([90, 140], 0.35, decay=12, noise=0.85, seed=2),
    "uiClick": lambda: tone([1800], 0.05, decay=60),
    "crack": lambda: tone([400, 620], 0.2, decay=18, noise=0.6, seed=3),
    "scream": lambda: sweep(900, 1300, 0.8, decay=1.2),
    "levelup": lambda: tone([523, 659, 784], 1.2, decay=1.5),
    "failed": lambda: sweep(440, 180, 1.0, decay=1.0),
    "ambience": lambda: tone([110, 165], 2.0, decay=0.2, noise=0.3, seed=4),
    "music": lambda: tone([220, 277, 330], 3.0, decay=0.3),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in SOUNDS.items():
        with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack("<%dh" % 0, *[]) + b"".join(struct.pack("<h", s) for s in make()))


if __name__ == "__main__":
    main()
