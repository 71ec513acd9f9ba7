"""The game's textures: ground, wood, sky, fruit skins and flesh, and the UI images (rounded
9-slice buttons, the scope lens mask, the reticle). Each is a function returning a PIL image;
build() writes them as assets/textures/<Name>.png, models embed the ones they use."""
import math
import os

import numpy as np

from artlib.image import colourise, noise, png_bytes, to_image
from finishes import FINISHES


def _grid(size):
    y, x = np.mgrid[0:size, 0:size]
    return (x + 0.5) / size, (y + 0.5) / size


def grass(size=256):
    n = noise(size, 8, 11, 4)
    blades = noise(size, 64, 12, 2)
    t = 0.65 * n + 0.35 * blades
    return to_image(colourise(t, [(0.2, (52, 98, 32)), (0.5, (82, 140, 48)), (0.8, (120, 170, 62))]))


def dirt(size=256):
    n = noise(size, 6, 21, 4)
    pebbles = noise(size, 48, 22, 1)
    t = 0.7 * n + 0.3 * (pebbles > 0.8)
    return to_image(colourise(t, [(0.2, (105, 78, 50)), (0.55, (140, 108, 72)), (0.9, (175, 150, 115))]))


def sand(size=256):
    n = noise(size, 8, 25, 4)
    grains = noise(size, 96, 26, 1)
    return to_image(colourise(0.7 * n + 0.3 * grains, [(0.2, (190, 170, 120)), (0.6, (215, 195, 145)), (0.9, (235, 220, 175))]))


def water(size=256):
    """Tileable ripples in blue-green, for the lake's surface (its shader moves the UVs)."""
    u, v = _grid(size)
    n = noise(size, 6, 27, 3)
    ripple = 0.5 + 0.5 * np.sin((u * 6 + v * 4 + 1.5 * n) * 2 * math.pi) * np.sin((u * 3 - v * 7 + n) * 2 * math.pi)
    return to_image(colourise(0.6 * ripple + 0.4 * n, [(0.0, (30, 80, 110)), (0.6, (50, 115, 140)), (1.0, (120, 175, 190))]))


def wood(size=128):
    """Planks running along v with grain and dark seams."""
    u, v = _grid(size)
    grain = noise(size, 4, 31, 3)
    rings = 0.5 + 0.5 * np.sin((u * 24 + 6 * grain) * math.pi)
    seam = (np.abs(((u * 4) % 1) - 0.5) > 0.47)
    t = 0.55 * rings + 0.45 * noise(size, 16, 32, 2)
    col = colourise(t, [(0.0, (120, 78, 42)), (0.6, (160, 110, 62)), (1.0, (190, 140, 85))])
    col[seam] *= 0.45
    return to_image(col)


def bark(size=128):
    u, v = _grid(size)
    n = noise(size, 8, 41, 3)
    ridges = 0.5 + 0.5 * np.sin((u * 16 + 3 * n) * 2 * math.pi)
    return to_image(colourise(0.6 * ridges + 0.4 * n, [(0, (60, 40, 25)), (1, (120, 88, 58))]))


def stone(size=128):
    """Irregular stones with mortar, for walls and the smithy."""
    u, v = _grid(size)
    rows = 4
    row = np.floor(v * rows)
    shift = (row % 2) * 0.5 / 3
    x = (u * 3 + shift * 3) % 1
    y = (v * rows) % 1
    mortar = (x < 0.06) | (y < 0.08)
    n = noise(size, 8, 51, 3)
    col = colourise(n, [(0, (110, 108, 100)), (1, (170, 165, 150))])
    col[mortar] = (85, 80, 72)
    return to_image(col)


def roof(size=128):
    u, v = _grid(size)
    y = (v * 6) % 1
    x = (u * 8 + np.floor(v * 6) * 0.5) % 1
    n = noise(size, 8, 61, 2)
    col = colourise(0.6 * n + 0.4 * y, [(0, (120, 45, 30)), (1, (185, 80, 50))])
    col[(y > 0.9) | (x < 0.04)] *= 0.5
    return to_image(col)


def plaster(size=128):
    n = noise(size, 8, 71, 4)
    return to_image(colourise(n, [(0, (205, 195, 170)), (1, (240, 232, 210))]))


def hay(size=128):
    u, v = _grid(size)
    n = noise(size, 32, 81, 2)
    streak = 0.5 + 0.5 * np.sin((v * 40 + 4 * noise(size, 4, 82, 2)) * math.pi)
    return to_image(colourise(0.5 * n + 0.5 * streak, [(0, (170, 135, 55)), (1, (235, 205, 110))]))


def sky(width=512, height=256):
    """A vertical gradient, horizon at the bottom, with soft clouds; wraps left to right."""
    v = (np.arange(height) + 0.5)[:, None] / height
    grad = colourise(np.repeat(v, width, axis=1), [(0, (70, 130, 210)), (0.7, (140, 190, 235)), (1, (205, 225, 240))])
    n = noise(width, 4, 91, 5, 0.55)[:height]
    cloud = np.clip((n - 0.52) * 4.0, 0, 1) * np.clip(1.3 - v * 1.1, 0, 1)[:, :1]
    col = grad * (1 - cloud[..., None]) + np.array([250, 250, 252]) * cloud[..., None]
    return to_image(col)


# --- fruit ---------------------------------------------------------------------------------

def apple_skin(size=64):
    u, v = _grid(size)
    streak = noise(size, 16, 101, 2)
    t = 0.6 * streak + 0.4 * (1 - v)
    return to_image(colourise(t, [(0.2, (150, 20, 20)), (0.6, (205, 35, 30)), (0.95, (235, 170, 60))]))


def orange_skin(size=64):
    pores = noise(size, 32, 111, 1)
    return to_image(colourise(pores, [(0, (215, 110, 10)), (1, (250, 160, 35))]))


def orange_flesh(size=64):
    """The cut face: pith rim, ten segments with pale membranes."""
    u, v = _grid(size)
    x, y = u - 0.5, v - 0.5
    r = np.hypot(x, y) * 2
    a = (np.arctan2(y, x) / (2 * math.pi) + 0.5) * 10
    membrane = np.abs((a % 1) - 0.5) > 0.44
    col = np.zeros((size, size, 3)) + (245, 150, 40)
    col[membrane | (r < 0.12)] = (250, 215, 150)
    col[r > 0.86] = (250, 235, 205)
    col[r > 0.96] = (230, 120, 20)
    return to_image(col)


def watermelon_skin(size=64):
    u, v = _grid(size)
    wobble = noise(size, 4, 121, 2)
    stripe = 0.5 + 0.5 * np.sin((u * 12 + 0.6 * wobble) * 2 * math.pi)
    return to_image(colourise(stripe, [(0.3, (25, 70, 25)), (0.7, (90, 150, 60))]))


def banana_skin(size=64):
    u, v = _grid(size)
    spots = noise(size, 24, 131, 1) > 0.9
    col = colourise(noise(size, 4, 132, 2), [(0, (245, 212, 60)), (1, (255, 232, 95))])
    col[spots] = (140, 100, 40)
    col[(v < 0.06) | (v > 0.94)] = (90, 70, 30)
    return to_image(col)


def pear_skin(size=64):
    n = noise(size, 16, 141, 2)
    return to_image(colourise(n, [(0, (150, 175, 50)), (0.7, (195, 205, 80)), (1, (205, 150, 60))]))


def pineapple_skin(size=64):
    """Diamond scales with a dark centre each."""
    u, v = _grid(size)
    a = (u * 8 + v * 6) % 1
    b = (u * 8 - v * 6) % 1
    d = np.minimum(np.minimum(a, 1 - a), np.minimum(b, 1 - b))
    col = colourise(d * 2, [(0, (110, 75, 25)), (0.25, (185, 135, 40)), (1, (225, 180, 60))])
    centre = d > 0.42
    col[centre] = (90, 60, 20)
    return to_image(col)


# --- UI ------------------------------------------------------------------------------------

def _rounded_alpha(size, radius, inset=0.0):
    y, x = np.mgrid[0:size, 0:size] + 0.5
    cx = np.clip(x, radius + inset, size - radius - inset)
    cy = np.clip(y, radius + inset, size - radius - inset)
    d = np.hypot(x - cx, y - cy)
    return np.clip(radius + 0.5 - d, 0, 1)


def button(pressed, size=96, radius=28.0):
    """A rounded 9-slice button (corners 32 px): a light top, a darker rim, a shadow below;
    pressed is darker and sits lower. White-ish so the UI tints it with its palette colour."""
    y = (np.mgrid[0:size, 0:size][0] + 0.5) / size
    body = _rounded_alpha(size, radius, 2.0)
    rim = _rounded_alpha(size, radius, 0.0)
    top, bottom = (0.98, 0.98, 0.98), (0.80, 0.80, 0.82)
    if pressed:
        top, bottom = (0.78, 0.78, 0.80), (0.70, 0.70, 0.72)
    grad = np.array(top) * (1 - y[..., None]) + np.array(bottom) * y[..., None]
    shift = 3 if not pressed else 1
    shadow = np.roll(rim, shift, axis=0)
    shadow[:shift] = 0
    rgb = grad * body[..., None] + np.array([0.45, 0.45, 0.48]) * (rim - body)[..., None].clip(0, 1)
    alpha = np.maximum(rim, shadow * 0.5)
    rgb = np.where(rim[..., None] > 0, rgb / np.maximum(rim[..., None], 1e-6) * rim[..., None], 0)
    rgb = rgb + np.array([0.1, 0.1, 0.12]) * (shadow * (1 - rim))[..., None]
    out = np.concatenate([rgb / np.maximum(alpha[..., None], 1e-6), alpha[..., None]], axis=-1)
    out[..., :3] = np.clip(out[..., :3], 0, 1)
    return to_image(out * 255)


def scope_mask(size=512):
    """The lens: clear in the middle, a light vignette towards the rim, black outside the
    circle (alpha 1), a thin soft edge."""
    x, y = _grid(size)
    r = np.hypot(x - 0.5, y - 0.5) * 2
    vignette = np.clip((r - 0.55) / 0.45, 0, 1) ** 2 * 0.55
    outside = np.clip((r - 0.985) * size / 2, 0, 1)
    alpha = np.maximum(vignette, outside)
    rgb = np.zeros((size, size, 3))
    return to_image(np.concatenate([rgb, alpha[..., None] * 255], axis=-1))


def reticle(size=512):
    """Thin black crosshair lines with a white edge, thicker posts outside, a centre gap and
    dot, so it reads on dark and bright targets. Transparent elsewhere."""
    x, y = np.mgrid[0:size, 0:size][::-1] + 0.5
    c = size / 2

    def lines(half_width):
        gap = size * 0.04
        thin = ((np.abs(x - c) <= half_width) & (np.abs(y - c) > gap)) | ((np.abs(y - c) <= half_width) & (np.abs(x - c) > gap))
        post = ((np.abs(x - c) <= half_width * 3) & (np.abs(y - c) > size * 0.3)) | \
               ((np.abs(y - c) <= half_width * 3) & (np.abs(x - c) > size * 0.3))
        dot = np.hypot(x - c, y - c) <= half_width * 2.2
        return thin | post | dot
    inner = lines(1.2)
    edge = lines(2.6)
    alpha = edge.astype(float)
    rgb = np.where(inner[..., None], 0.0, 1.0) * np.ones(3)
    out = np.concatenate([rgb * 255, alpha[..., None] * 255], axis=-1)
    # The edge fades so it outlines without looking like a second line.
    out[..., 3] = np.where(inner, 255, np.where(edge, 170, 0))
    return to_image(out)


TEXTURES = {
    "Grass": grass, "Dirt": dirt, "Sand": sand, "Water": water, "Wood": wood, "Bark": bark, "Stone": stone, "Roof": roof, "Plaster": plaster,
    "Hay": hay, "Sky": sky,
    "AppleSkin": apple_skin, "OrangeSkin": orange_skin, "OrangeFlesh": orange_flesh, "WatermelonSkin": watermelon_skin,
    "BananaSkin": banana_skin, "PearSkin": pear_skin, "PineappleSkin": pineapple_skin,
    "Button": lambda: button(False), "ButtonPressed": lambda: button(True),
    "ButtonRound": lambda: button(False, 128, 62.0), "ButtonRoundPressed": lambda: button(True, 128, 62.0),
    "ScopeMask": scope_mask, "Reticle": reticle,
    **FINISHES,
}

_cache = {}


def png(name):
    """The texture's PNG bytes (models embed the same bytes the texture file holds)."""
    if name not in _cache:
        _cache[name] = png_bytes(TEXTURES[name]())
    return _cache[name]


def build(out):
    written = []
    for name in TEXTURES:
        path = os.path.join(out, name + ".png")
        with open(path, "wb") as f:
            f.write(png(name))
        written.append(path)
    return written
