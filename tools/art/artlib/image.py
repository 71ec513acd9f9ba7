"""Image helpers for generated textures: tileable value noise and deterministic PNG bytes."""
import io

import numpy as np
from PIL import Image


def noise(size, cells, seed, octaves=3, persistence=0.5):
    """Tileable value noise in 0..1, size x size, starting with cells x cells lattice."""
    rng = np.random.default_rng(seed)
    out = np.zeros((size, size))
    amp, total = 1.0, 0.0
    for o in range(octaves):
        n = cells * (2 ** o)
        g = rng.random((n, n))
        coord = np.arange(size) * n / size
        i0 = np.floor(coord).astype(int)
        f = coord - i0
        f = f * f * (3 - 2 * f)
        i1 = (i0 + 1) % n
        i0 = i0 % n
        a = g[np.ix_(i0, i0)] * (1 - f)[None, :] + g[np.ix_(i0, i1)] * f[None, :]
        b = g[np.ix_(i1, i0)] * (1 - f)[None, :] + g[np.ix_(i1, i1)] * f[None, :]
        out += amp * (a * (1 - f)[:, None] + b * f[:, None])
        total += amp
        amp *= persistence
    return out / total


def colourise(t, stops):
    """Maps 0..1 values through colour stops [(pos, (r, g, b)), ...] (0..255)."""
    pos = np.array([p for p, _ in stops])
    cols = np.array([c for _, c in stops], dtype=np.float64)
    out = np.stack([np.interp(t, pos, cols[:, k]) for k in range(cols.shape[1])], axis=-1)
    return out


def to_image(arr):
    arr = np.clip(np.round(arr), 0, 255).astype(np.uint8)
    mode = {3: "RGB", 4: "RGBA"}[arr.shape[-1]]
    return Image.fromarray(arr, mode)


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()
