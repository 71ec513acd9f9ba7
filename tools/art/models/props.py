"""Props for the farmyard range and the village: static meshes, one node each unless a part
moves (then it is its own node with its pivot at the hinge or axle)."""
import math
import os

import numpy as np

from artlib import mesh as M
from artlib.anim import Clip
from artlib.gltf import Node, write_glb

from .materials import BARK, BUSH, DARK_WOOD, FLAME, HAY, IRON, LEAVES, PINE_LEAVES, ROCK, WOOD


def table():
    top = M.box(1.2, 0.06, 0.7, 0, 0.75, 0)
    legs = [M.box(0.07, 0.72, 0.07, x, 0.36, z) for x in (-0.54, 0.54) for z in (-0.29, 0.29)]
    rails = [M.box(1.0, 0.08, 0.03, 0, 0.66, z) for z in (-0.3, 0.3)]
    return Node("Table", parts=[(WOOD, M.merge([top] + rails)), (DARK_WOOD, M.merge(legs))])


def stool():
    seat = M.cylinder(0.18, 0.05, 12, y=0.45)
    legs = [M.tube_between((0.1 * math.cos(a), 0.45, 0.1 * math.sin(a)), (0.16 * math.cos(a), 0, 0.16 * math.sin(a)), 0.022, 6)
            for a in np.radians([90, 210, 330])]
    return Node("Stool", parts=[(WOOD, seat), (DARK_WOOD, M.merge(legs))])


def crate(name="Crate", s=0.6):
    body = M.box(s * 0.96, s * 0.96, s * 0.96, 0, s / 2, 0)
    # The twelve edge battens: along each axis, one at every pair of (+-, +-) on the other two.
    frame = []
    for axis in range(3):
        for a in (-1, 1):
            for b in (-1, 1):
                size = [s * 0.1] * 3
                size[axis] = s
                centre = np.roll([a * s * 0.45, b * s * 0.45, 0.0], axis - 2)  # the 0 lands on `axis`
                frame.append(M.box(*size, centre[0], centre[1] + s / 2, centre[2]))
    diag = M.box(s * 0.08, s * 1.25, s * 0.04).rotated(z=45).moved(0, s / 2, s * 0.49)
    diag2 = diag.rotated(y=180)
    return Node(name, parts=[(WOOD, body), (DARK_WOOD, M.merge(frame + [diag, diag2]))])


def barrel():
    prof = [(0.24, 0.0), (0.28, 0.2), (0.3, 0.45), (0.28, 0.7), (0.24, 0.9)]
    body = M.lathe(prof, 14)
    hoops = [M.lathe([(r + 0.008, y - 0.03), (r + 0.008, y + 0.03)], 14, cap_bottom=False, cap_top=False)
             for r, y in ((0.25, 0.08), (0.296, 0.32), (0.296, 0.58), (0.25, 0.82))]
    return Node("Barrel", parts=[(WOOD, body), (IRON, M.merge(hoops))])


def fence(name="Fence", length=2.0, height=1.0):
    """One segment, 2 m along X, posts at both ends; segments join end to end."""
    posts = [M.box(0.1, height + 0.1, 0.1, x, (height + 0.1) / 2, 0) for x in (-length / 2, length / 2)]
    rails = [M.box(length, 0.1, 0.04, 0, y, 0.06) for y in (height * 0.35, height * 0.8)]
    return Node(name, parts=[(DARK_WOOD, M.merge(posts)), (WOOD, M.merge(rails))])


def hay_bale():
    bale = M.box(1.0, 0.5, 0.6, 0, 0.25, 0)
    ties = [M.box(0.03, 0.52, 0.62, x, 0.25, 0) for x in (-0.25, 0.25)]
    return Node("HayBale", parts=[(HAY, bale), (DARK_WOOD, M.merge(ties))])


def tree_oak(name="Tree", seed=1, scale=1.0, detail=0):
    """detail 0 is the full tree; 1 and 2 are its lower-detail stand-ins for distance bands
    (fewer sides, then one crown), the same size and colours so a switch hardly shows."""
    sides = (8, 6, 4)[detail]
    trunk = M.lathe([(0.28, 0), (0.2, 0.4), (0.16, 1.6), (0.12, 2.4)], sides, cap_bottom=False)
    branch = M.tube_between((0, 1.6, 0), (0.7, 2.4, 0.2), 0.08, 6, 0.05)
    blobs = []
    rng = np.random.default_rng(seed)
    crown = ((0, 3.0, 0, 1.3), (0.8, 2.6, 0.3, 0.9), (-0.7, 2.7, -0.2, 0.95), (0.1, 3.7, -0.3, 0.8))
    if detail == 2:
        crown = ((0.05, 3.05, -0.05, 1.75),)
    for k, (x, y, z, r) in enumerate(crown):
        blob = M.sphere(r, *((9, 6), (6, 4), (6, 4))[detail])
        blobs.append(M.jitter(blob, r * 0.12, seed * 10 + k).flat().moved(x + rng.uniform(-0.1, 0.1), y, z))
    wood = [trunk, branch] if detail == 0 else [trunk]
    parts = [(BARK, M.merge(wood)), (LEAVES, M.merge(blobs))]
    return Node(name, scale=(scale,) * 3, parts=parts)


def tree_pine(name="PineTree", seed=2, detail=0):
    """detail as for tree_oak: 1 has fewer sides, 2 one cone."""
    sides = (9, 6, 5)[detail]
    trunk = M.cylinder(0.16, 1.2, (7, 5, 4)[detail], top_radius=0.1)
    tiers = ((1.3, 1.8, 0.9), (1.0, 1.6, 1.9), (0.7, 1.4, 2.9)) if detail < 2 else ((1.3, 3.4, 0.9),)
    cones = [M.jitter(M.cylinder(r, h, sides, y=y, top_radius=0.0), 0.05, seed + k).flat()
             for k, (r, h, y) in enumerate(tiers)]
    return Node(name, parts=[(BARK, trunk), (PINE_LEAVES, M.merge(cones))])


def bush(name="Bush", seed=3):
    blobs = [M.jitter(M.sphere(r, 8, 5), r * 0.15, seed + k).flat().moved(x, r * 0.75, z)
             for k, (x, z, r) in enumerate(((0, 0, 0.55), (0.45, 0.1, 0.4), (-0.4, -0.1, 0.42), (0.05, 0.35, 0.35)))]
    return Node(name, parts=[(BUSH, M.merge(blobs))])


def rock(name="Rock", seed=4, size=(0.9, 0.6, 0.7)):
    r = M.jitter(M.sphere(0.5, 8, 5), 0.12, seed).scaled(*size).flat()
    r = r.moved(0, size[1] * 0.35, 0)
    return Node(name, parts=[(ROCK, r)])


def shed():
    """A small wooden shed, 3 x 2.5 m, door on the +Z side (node door, hinge on its left)."""
    w, d, h = 3.0, 2.5, 2.2
    walls = [M.box(w, h, 0.1, 0, h / 2, -d / 2), M.box(0.1, h, d, -w / 2, h / 2, 0), M.box(0.1, h, d, w / 2, h / 2, 0),
             M.box(1.0, h, 0.1, -1.0, h / 2, d / 2), M.box(1.0, h, 0.1, 1.0, h / 2, d / 2), M.box(1.0, 0.2, 0.1, 0, h - 0.1, d / 2)]
    gable = M.extrude([(-w / 2, 0), (w / 2, 0), (0, 0.9)], d - 0.02).moved(0, h, 0)
    roof_l = M.box(w / 2 * 1.25, 0.08, d + 0.4).rotated(z=31).moved(-w / 4, h + 0.47, 0)
    roof_r = M.box(w / 2 * 1.25, 0.08, d + 0.4).rotated(z=-31).moved(w / 4, h + 0.47, 0)
    door = Node("door", translation=(-0.5, 0, d / 2), parts=[(DARK_WOOD, M.box(1.0, h - 0.2, 0.06, 0.5, (h - 0.2) / 2, 0))])
    root = Node("Shed", parts=[(WOOD, M.merge(walls + [gable])), (DARK_WOOD, M.merge([roof_l, roof_r]))])
    root.add(door)
    return root, [door_clip("doorOpen", "door", 0, -100), door_clip("doorClose", "door", -100, 0)]


def door_clip(name, node, a, b, length=0.8):
    return Clip(name, length, loop=False).rotate(node, [(0, (0, a, 0)), (length, (0, b, 0))])


def torch():
    """A wall or ground torch: a stick with a flame node that flickers (clip flicker)."""
    stick = M.cylinder(0.035, 0.9, 6, top_radius=0.045)
    head = M.cylinder(0.06, 0.12, 8, y=0.88)
    flame = Node("flame", translation=(0, 1.02, 0), parts=[(FLAME, M.merge([M.cylinder(0.07, 0.22, 7, top_radius=0.0),
                                                                             M.sphere(0.07, 7, 5).moved(0, 0.03, 0)]))])
    root = Node("Torch", parts=[(WOOD, stick), (IRON, head)])
    root.add(flame)
    c = Clip("flicker", 0.6)
    c.scale("flame", [(0.0, (1, 1, 1)), (0.15, (1.1, 0.85, 1.1)), (0.3, (0.95, 1.2, 0.95)), (0.45, (1.05, 0.9, 1.0)),
                      (0.6, (1, 1, 1))])
    c.rotate("flame", [(0.0, (0, 0, 0)), (0.2, (4, 0, -5)), (0.4, (-3, 0, 4)), (0.6, (0, 0, 0))])
    return root, [c]


def chest():
    """A chest with a lid node hinged at the back (clips open, close)."""
    body = M.box(0.9, 0.45, 0.55, 0, 0.225, 0)
    bands = [M.box(0.06, 0.47, 0.57, x, 0.225, 0) for x in (-0.3, 0.3)]
    lid_body = M.lathe([(0.275, 0), (0.275, 0.9)], 10, arc=180).rotated(z=90).moved(0.45, 0, 0).scaled(1, 0.6, 1)
    lid = Node("lid", translation=(0, 0.45, -0.275), parts=[
        (WOOD, lid_body.moved(0, 0, 0.275)), (IRON, M.merge([M.box(0.06, 0.2, 0.59, x, 0.07, 0.275) for x in (-0.3, 0.3)] +
                                                             [M.box(0.1, 0.12, 0.03, 0, 0.0, 0.56)]))])
    root = Node("Chest", parts=[(WOOD, body), (IRON, M.merge(bands))])
    root.add(lid)
    return root, [Clip("open", 0.6, loop=False).rotate("lid", [(0, (0, 0, 0)), (0.6, (-105, 0, 0))]),
                  Clip("close", 0.5, loop=False).rotate("lid", [(0, (-105, 0, 0)), (0.5, (0, 0, 0))])]


def water_wheel():
    """A paddle wheel 3.2 m across with its axle along X through the origin, so a scene turns
    the whole model about its own X (nothing below the top node moves)."""
    r, width, n = 1.6, 0.8, 16
    chord = 2 * r * math.sin(math.pi / n) + 0.02
    rims = [M.box(0.08, 0.1, chord, x, r - 0.05, 0).rotated(x=360 / n * k) for k in range(n) for x in (-width / 2, width / 2)]
    spokes = [M.box(0.06, r * 2 - 0.1, 0.06, x, 0, 0).rotated(x=45 * k) for k in range(4) for x in (-width / 2, width / 2)]
    paddles = [M.box(width + 0.1, 0.5, 0.05, 0, r - 0.3, 0).rotated(x=45 * k) for k in range(8)]
    hub = M.cylinder(0.14, width + 0.4, 10, y=-(width + 0.4) / 2).rotated(z=90)
    return Node("WaterWheel", parts=[(WOOD, M.merge(paddles)), (DARK_WOOD, M.merge(spokes + [hub])), (IRON, M.merge(rims))])


PROPS = {
    "Table": table, "Stool": stool, "Crate": crate, "CrateSmall": lambda: crate("CrateSmall", 0.4), "Barrel": barrel,
    "Fence": fence, "HayBale": hay_bale, "Tree": tree_oak, "Tree2": lambda: tree_oak("Tree2", 7, 0.8),
    "PineTree": tree_pine, "Bush": bush, "Bush2": lambda: bush("Bush2", 9), "Rock": rock,
    "Rock2": lambda: rock("Rock2", 11, (1.6, 0.9, 1.2)), "Shed": shed, "Torch": torch, "Chest": chest,
    "WaterWheel": water_wheel,
}
# The trees' distance-band stand-ins (the Village's LODcontrol switches to them).
for _detail in (1, 2):
    PROPS["TreeLod%d" % _detail] = lambda d=_detail: tree_oak("TreeLod%d" % d, 1, 1.0, d)
    PROPS["Tree2Lod%d" % _detail] = lambda d=_detail: tree_oak("Tree2Lod%d" % d, 7, 0.8, d)
    PROPS["PineTreeLod%d" % _detail] = lambda d=_detail: tree_pine("PineTreeLod%d" % d, 2, d)


def build(out):
    written = []
    for name, fn in PROPS.items():
        made = fn()
        root, clips = made if isinstance(made, tuple) else (made, [])
        path = os.path.join(out, name + ".glb")
        write_glb(path, root, clips)
        written.append(path)
    return written
