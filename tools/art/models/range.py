"""The farmyard range's distance cues: boards with the distance painted on (Sign10, Sign25,
Sign50, Sign100: metres, digits built as geometry so they stay sharp at any size), a fruit
stand (a post with a plate at 1.2 m, node top marks where the fruit sits) and a flag on a
pole (node flag, clip wave) whose known size shows how far away it is."""
import os

from artlib import mesh as M
from artlib.anim import Clip
from artlib.gltf import Material, Node, write_glb

from .materials import DARK_WOOD, WOOD

PAINT = Material("SignPaint", (0.95, 0.93, 0.86), roughness=0.8)
INK = Material("SignInk", (0.1, 0.1, 0.1), roughness=0.7)
RED = Material("FlagRed", (0.85, 0.12, 0.1), roughness=0.9, double_sided=True)

# Seven segments: a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle).
SEGMENTS = {"0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc",
            "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def digit(ch, w, h, t):
    """Segments of one character, w x h, stroke t, centred on the origin in XY."""
    hw, hh = w / 2, h / 2
    spots = {"a": (0, hh, w, t), "d": (0, -hh, w, t), "g": (0, 0, w, t),
             "b": (hw, hh / 2, t, hh), "c": (hw, -hh / 2, t, hh), "e": (-hw, -hh / 2, t, hh), "f": (-hw, hh / 2, t, hh)}
    return [M.box(sw + t * 0.01, sh + t, 0.01, x, y, 0) for x, y, sw, sh in (spots[s] for s in SEGMENTS[ch])]


def sign(metres):
    text = str(metres)
    board_w = 0.35 + 0.3 * len(text)
    board = M.box(board_w, 0.6, 0.05, 0, 1.3, 0)
    posts = [M.box(0.08, 1.6, 0.08, x, 0.8, -0.05) for x in (-board_w / 2 + 0.1, board_w / 2 - 0.1)]
    ink = []
    x0 = -0.3 * (len(text) - 1) / 2 - 0.08
    for k, ch in enumerate(text):
        ink += [m.moved(x0 + 0.3 * k, 1.32, 0.03) for m in digit(ch, 0.18, 0.34, 0.05)]
    # A small "m" after the digits: two arches made of three posts and a bar.
    mx = x0 + 0.3 * len(text) - 0.05
    ink += [M.box(0.03, 0.16, 0.01, mx + dx, 1.23, 0.03) for dx in (0.0, 0.06, 0.12)] + [M.box(0.15, 0.03, 0.01, mx + 0.06, 1.3, 0.03)]
    back = [m.rotated(y=180) for m in ink]  # readable from behind too
    return Node("Sign%d" % metres, parts=[(PAINT, board), (DARK_WOOD, M.merge(posts)), (INK, M.merge(ink + back))])


def fruit_stand():
    post = M.box(0.12, 1.1, 0.12, 0, 0.55, 0)
    plate = M.cylinder(0.2, 0.04, 12, y=1.1)
    feet = [M.box(0.5, 0.06, 0.08).rotated(y=a).moved(0, 0.03, 0) for a in (0, 90)]
    root = Node("FruitStand", parts=[(DARK_WOOD, M.merge([post] + feet)), (WOOD, plate)])
    root.add(Node("top", translation=(0, 1.14, 0)))
    return root


def flag():
    pole = M.cylinder(0.03, 3.0, 6)
    cloth = M.extrude([(0, 0), (0.8, 0.0), (0.8, 0.5), (0, 0.5)], 0.01)
    root = Node("Flag", parts=[(Material("Pole", (0.9, 0.9, 0.9), roughness=0.6), pole)])
    root.add(Node("flag", translation=(0.03, 2.45, 0), parts=[(RED, cloth)]))
    wave = Clip("wave", 1.2)
    wave.rotate("flag", [(0, (0, 0, 0)), (0.3, (0, 12, 0)), (0.6, (0, -4, 0)), (0.9, (0, 10, 0)), (1.2, (0, 0, 0))])
    wave.scale("flag", [(0, (1, 1, 1)), (0.3, (0.96, 1, 1)), (0.6, (1, 0.98, 1)), (0.9, (0.95, 1, 1)), (1.2, (1, 1, 1))])
    return root, [wave]


def build(out):
    written = []
    for metres in (10, 25, 50, 100):
        path = os.path.join(out, "Sign%d.glb" % metres)
        write_glb(path, sign(metres))
        written.append(path)
    path = os.path.join(out, "FruitStand.glb")
    write_glb(path, fruit_stand())
    written.append(path)
    root, clips = flag()
    path = os.path.join(out, "Flag.glb")
    write_glb(path, root, clips)
    written.append(path)
    return written
