#!/usr/bin/env python3
"""Synthesises the project's short sound effects as 16-bit mono WAV files.

Usage: tools/make_sounds.py [output folder, default assets/audio]
Every sound is a few lines of maths below, so it can be tuned and regenerated.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(t, attack, decay):
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def shot(t, rng):
    # A noise crack with a low thump under it.
    return 0.8 * rng.uniform(-1, 1) * envelope(t, 0.002, 0.05) + 0.6 * math.sin(2 * math.pi * 70 * t) * envelope(t, 0.001, 0.08)


def click(t, rng):
    return math.sin(2 * math.pi * 1800 * t) * envelope(t, 0.0005, 0.01)


def reload(t, rng):
    # Two metallic clicks a quarter second apart.
    first = math.sin(2 * math.pi * 1200 * t) * envelope(t, 0.001, 0.02)
    u = t - 0.25
    second = math.sin(2 * math.pi * 900 * u) * envelope(u, 0.001, 0.03) if u > 0 else 0.0
    return 0.7 * (first + second)


def hit(t, rng):
    return 0.7 * rng.uniform(-1, 1) * envelope(t, 0.001, 0.03) + 0.5 * math.sin(2 * math.pi * 180 * t) * envelope(t, 0.001, 0.06)


def pickup(t, rng):
    # A rising chirp.
    f = 600 + 1800 * t
    return 0.6 * math.sin(2 * math.pi * f * t) * envelope(t, 0.005, 0.12)


SOUNDS = {"shot": (shot, 0.4), "click": (click, 0.08), "reload": (reload, 0.45), "hit": (hit, 0.3), "pickup": (pickup, 0.3)}


def write(path, fn, seconds):
    rng = random.Random(7)  # the same bytes on every run
    frames = bytearray()
    for i in range(int(seconds * RATE)):
        v = max(-1.0, min(1.0, fn(i / RATE, rng)))
        frames += struct.pack("<h", int(v * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "audio")
    os.makedirs(out, exist_ok=True)
    for name, (fn, seconds) in SOUNDS.items():
        write(os.path.join(out, name + ".wav"), fn, seconds)
        print(os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
