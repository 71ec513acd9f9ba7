#!/usr/bin/env python3
"""Synthesises the second gun's sounds into assets/audio (16-bit mono WAV) with
the level sounds' generator. Run from anywhere: python3 tools/make_gun_sounds.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_level_sounds as sounds  # noqa: E402

GUN_SOUNDS = {
    "gunShot": lambda: sounds.tone([160, 240], 0.18, decay=22, noise=0.9, seed=7),
}

if __name__ == "__main__":
    sounds.SOUNDS = GUN_SOUNDS  # the generator writes whatever table it holds
    sounds.main()
