#!/usr/bin/env python3
"""Writes the terrain's ramp texture and the terrain and water materials.
A Heightfield's mesh maps height onto u and slope onto v, so this one image
paints the ground: sand low down, grass, then rock and snow up high; steep
faces turn to rock at any height.
Run from anywhere: python3 tools/make_terrain_textures.py"""
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
SIZE = 64

SAND, GRASS, DRY, ROCK, SNOW = (0.76, 0.70, 0.50), (0.30, 0.52, 0.20), (0.45, 0.50, 0.25), (0.45, 0.42, 0.40), (0.93, 0.94, 0.96)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def colour(u, v):
    # u: height from low (0) to high (1); v: slope from flat (0) to vertical (1).
    if u < 0.08:
        ground = mix(SAND, GRASS, u / 0.08)
    elif u < 0.55:
        ground = mix(GRASS, DRY, (u - 0.08) / 0.47)
    elif u < 0.8:
        ground = mix(DRY, ROCK, (u - 0.55) / 0.25)
    else:
        ground = mix(ROCK, SNOW, (u - 0.8) / 0.12)
    # Faces past about 35 degrees (v = 0.39) are rock.
    return mix(ground, ROCK, (v - 0.3) / 0.15)


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + bytes(int(round(c * 255)) for x in range(width) for c in pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def main():
    # Image rows run top to bottom; texture v runs bottom to top.
    png(os.path.join(ROOT, "textures", "TerrainRamp.png"), SIZE, SIZE,
        lambda x, y: colour((x + 0.5) / SIZE, 1 - (y + 0.5) / SIZE))
    materials = {
        "Terrain": {"shader": "Standard", "colour": [1, 1, 1, 1], "mainTexture": "tex:TerrainRamp"},
        "Water": {"shader": "Water", "colour": [0.12, 0.34, 0.45, 1], "floats": {"_WaveHeight": 0.06}},
    }
    for name, m in materials.items():
        with open(os.path.join(ROOT, "materials", name + ".json"), "w") as f:
            json.dump(m, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
