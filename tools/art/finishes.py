"""The loadout finishes the texture ring shows (Ring1..Ring8, in ring order): woodland camo,
engraved gold, carbon weave, desert camo, walnut, winter camo, tiger stripes, digital camo.
Loadout k wears finish k (wrapping after eight) in the shop. Each tiles, 512 x 512: the shop's
panel fills a portrait screen's width (about 1100 px across), where 128 px showed coarse;
textures.py lists them with the other textures."""
import math

import numpy as np

from artlib.image import colourise, noise, to_image

SIZE = 512


def _grid(size=SIZE):
    y, x = np.mgrid[0:size, 0:size]
    return (x + 0.5) / size, (y + 0.5) / size


def _blotches(colours, seed, cells=4, size=SIZE):
    """Camo: layered blobs, each colour where its own noise rises over a threshold; later
    layers (painted over the earlier ones) get a higher one, so every colour shows."""
    col = np.zeros((size, size, 3)) + colours[0]
    for k, c in enumerate(colours[1:]):
        n = noise(size, cells, seed + k, 3, 0.45)
        col[n > 0.44 + 0.07 * k] = c
    return col


def woodland():
    return to_image(_blotches([(86, 98, 58), (48, 62, 34), (112, 88, 56), (28, 26, 22)], 301))


def desert():
    return to_image(_blotches([(196, 170, 122), (168, 134, 88), (214, 196, 150), (120, 92, 62)], 311, cells=3))


def winter():
    return to_image(_blotches([(228, 232, 236), (176, 184, 192), (132, 140, 150), (238, 242, 246)], 321))


def digital():
    """Camo in square pixels: the blobs sampled on a grid of 16 x 16 blocks."""
    block = SIZE // 16
    blocks = _blotches([(92, 104, 78), (60, 72, 52), (130, 132, 108), (40, 44, 36)], 304, cells=4)[
        block // 2::block, block // 2::block]
    return to_image(np.repeat(np.repeat(blocks, block, axis=0), block, axis=1))


def walnut():
    """Figured walnut: dark wavy grain, no plank seams."""
    u, v = _grid()
    warp = noise(SIZE, 4, 341, 3)
    grain = 0.5 + 0.5 * np.sin((v * 10 + 3.0 * warp + 0.6 * np.sin(u * 2 * math.pi)) * 2 * math.pi)
    t = 0.6 * grain ** 2 + 0.4 * noise(SIZE, 32, 342, 2)
    return to_image(colourise(t, [(0.0, (58, 32, 16)), (0.5, (104, 60, 30)), (1.0, (150, 96, 52))]))


def gold():
    """Brushed gold with an engraved scroll: fine streaks, dark lines along two sine curves."""
    u, v = _grid()
    brushed = 0.7 + 0.3 * noise(SIZE, 64, 351, 1)
    col = colourise(brushed, [(0.7, (190, 140, 40)), (1.0, (246, 204, 92))])
    scroll = np.minimum(np.abs(v - 0.5 - 0.18 * np.sin(u * 4 * math.pi)),
                        np.abs(((v + 0.5) % 1) - 0.5 - 0.18 * np.sin(u * 4 * math.pi + math.pi)))
    col[scroll < 0.012] *= 0.45
    return to_image(col)


def carbon():
    """Carbon fibre twill: 2 x 2 tows of fibre, each with a lit ridge across it."""
    u, v = _grid()
    tows = 8
    cu, cv = np.floor(u * tows), np.floor(v * tows)
    across = ((cu + cv) // 2) % 2 == 0  # twill: the weave steps one tow each row
    f = np.where(across, (v * tows) % 1, (u * tows) % 1)
    ridge = np.sin(f * math.pi) ** 2
    t = np.where(across, 0.35 + 0.55 * ridge, 0.15 + 0.5 * ridge)
    return to_image(colourise(t, [(0.0, (14, 15, 17)), (0.6, (52, 55, 60)), (1.0, (96, 100, 108))]))


def tiger():
    """Black stripes, broken and tapering, over orange."""
    u, v = _grid()
    warp = noise(SIZE, 4, 361, 3)
    s = np.sin((u * 5 + 0.9 * warp + 0.15 * np.sin(v * 2 * math.pi)) * 2 * math.pi)
    width = 0.55 + 0.35 * noise(SIZE, 3, 362, 2)
    col = colourise(noise(SIZE, 16, 363, 2), [(0, (214, 110, 24)), (1, (244, 150, 52))])
    col[s > width] = (22, 18, 14)
    return to_image(col)


FINISHES = {
    "Ring1": woodland, "Ring2": gold, "Ring3": carbon, "Ring4": desert,
    "Ring5": walnut, "Ring6": winter, "Ring7": tiger, "Ring8": digital,
}
