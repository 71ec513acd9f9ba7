"""Village buildings: houses with a door node (hinged on its left edge, clips doorOpen and
doorClose), a stone wall segment low enough to vault, the smithy with an anvil and a
grinding stone (node grindstone, clip grind), and the windmill (node sails, clip turn).
Doors face +Z; floors at y = 0."""
import math
import os

from artlib import mesh as M
from artlib.anim import Clip
from artlib.gltf import Node, write_glb

from .materials import BLACK, DARK_WOOD, IRON, PLASTER, ROOF, STONE, WOOD
from .props import door_clip


def _gable_house(name, w, d, h, door_x=0.0, windows=((-1.2, 1.4), (1.2, 1.4)), chimney=True):
    """Walls of plaster on a stone footing, a pitched roof; the door opening is left in the
    front wall and filled by the door node."""
    dw, dh = 1.0, 2.0
    sill = 0.12  # the door stands on the stone footing
    t = 0.2
    front_l = M.box((door_x - dw / 2) + w / 2, h, t, (-w / 2 + door_x - dw / 2) / 2, h / 2, d / 2)
    front_r = M.box(w / 2 - (door_x + dw / 2), h, t, (w / 2 + door_x + dw / 2) / 2, h / 2, d / 2)
    lintel = M.box(dw, h - dh, t, door_x, dh + (h - dh) / 2, d / 2)
    walls = [front_l, front_r, lintel, M.box(w, h, t, 0, h / 2, -d / 2), M.box(t, h, d, -w / 2, h / 2, 0),
             M.box(t, h, d, w / 2, h / 2, 0)]
    gables = [M.extrude([(-w / 2, 0), (w / 2, 0), (0, w * 0.4)], t).moved(0, h, z) for z in (d / 2, -d / 2)]
    footing = [M.box(w + 0.1, 0.12, d + 0.1, 0, 0.06, 0)]
    pitch = math.degrees(math.atan2(w * 0.4, w / 2))
    slope = math.hypot(w / 2, w * 0.4) + 0.35
    roofs = [M.box(slope, 0.12, d + 0.6).rotated(z=pitch * s).moved(-s * w / 4, h + w * 0.2 + 0.08, 0) for s in (1, -1)]
    win = [M.box(0.7, 0.8, 0.05, x, y, d / 2 + 0.1) for x, y in windows if abs(x - door_x) > 0.9]
    frames = [M.box(0.86, 0.96, 0.04, x, y, d / 2 + 0.09) for x, y in windows if abs(x - door_x) > 0.9]
    parts = [(PLASTER, M.merge(walls + gables)), (STONE, M.merge(footing)), (ROOF, M.merge(roofs)),
             (BLACK, M.merge(win)), (DARK_WOOD, M.merge(frames))]
    if chimney:
        parts.append((STONE, M.box(0.5, 1.6, 0.5, w * 0.25, h + w * 0.3, -d * 0.2)))
    root = Node(name, parts=parts)
    root.add(Node("door", translation=(door_x - dw / 2, sill, d / 2), parts=[
        (WOOD, M.box(dw, dh - sill, 0.08, dw / 2, (dh - sill) / 2, 0)), (IRON, M.box(0.06, 0.06, 0.06, dw - 0.12, dh * 0.5, 0.06))]))
    # Doors open inwards (-Z side): a positive turn about Y swings the free edge to -Z.
    return root, [door_clip("doorOpen", "door", 0, 95), door_clip("doorClose", "door", 95, 0)]


def house():
    return _gable_house("House", 5.0, 4.0, 2.8)


def house_large():
    return _gable_house("HouseLarge", 7.0, 5.0, 3.0, door_x=-1.0, windows=((-2.5, 1.5), (1.0, 1.5), (2.6, 1.5)))


def wall(length=3.0, height=1.0):
    """A dry stone wall, 3 m along X, 1 m high: low enough to vault."""
    body = M.box(length, height, 0.5, 0, height / 2, 0)
    cap = M.box(length + 0.05, 0.12, 0.56, 0, height + 0.06, 0)
    return Node("Wall", parts=[(STONE, body), (STONE, cap)]), []


def smithy():
    """An open-fronted forge: roof on posts over a hearth, an anvil, and a grinding stone on
    a frame whose wheel (node grindstone, axle along X) turns in clip grind."""
    # A lean-to roof: high over the open front, low over the back wall, resting on both.
    front_h, back_h = 3.15, 2.6
    posts = [M.box(0.2, h, 0.2, x, h / 2, z) for x in (-2.2, 2.2) for z, h in ((-1.6, back_h), (1.6, front_h))]
    back = M.box(4.6, back_h, 0.25, 0, back_h / 2, -1.7)
    pitch = math.degrees(math.atan2(front_h - back_h, 3.3))
    roof = M.box(5.2, 0.15, 4.1).rotated(x=-pitch).moved(0, (front_h + back_h) / 2 + 0.08, -0.05)
    hearth = M.merge([M.box(1.4, 0.9, 1.0, -1.3, 0.45, -1.1), M.box(0.5, 2.2, 0.5, -1.3, 2.0, -1.3)])
    coals = M.box(1.0, 0.05, 0.6, -1.3, 0.92, -1.0)
    anvil = M.merge([M.box(0.3, 0.5, 0.3, 0.3, 0.25, 0.0), M.box(0.6, 0.18, 0.25, 0.3, 0.59, 0.0),
                     M.cylinder(0.09, 0.25, 6, top_radius=0.0).rotated(z=-90).moved(0.6, 0.59, 0)])
    frame = M.merge([M.box(0.08, 0.9, 0.08, x, 0.45, z) for x in (1.4, 2.0) for z in (0.7, 1.1)] +
                    [M.box(0.7, 0.08, 0.5, 1.7, 0.88, 0.9)])
    trough = M.box(0.6, 0.25, 0.35, 1.7, 0.35, 0.9)
    wheel = M.cylinder(0.38, 0.12, 14, y=-0.06).rotated(z=90)
    axle = M.cylinder(0.03, 0.9, 6, y=-0.45).rotated(z=90)
    root = Node("Smithy", parts=[(DARK_WOOD, M.merge(posts + [frame])), (WOOD, M.merge([back, roof, trough])),
                                 (STONE, hearth), (IRON, anvil), (BLACK, coals)])
    root.add(Node("grindstone", translation=(1.7, 1.0, 0.9), parts=[(STONE, wheel), (IRON, axle)]))
    grind = Clip("grind", 1.0)
    grind.rotate("grindstone", [(0.0, (0, 0, 0)), (1 / 3, (120, 0, 0)), (2 / 3, (240, 0, 0)), (1.0, (360, 0, 0))])
    return root, [grind]


def windmill():
    """A stone tower with a cap; the sails (node sails, on an axle facing +Z) turn in clip turn."""
    tower = M.lathe([(2.0, 0), (1.7, 4.0), (1.4, 8.0)], 12, smooth=False)
    cap = M.lathe([(1.6, 8.0), (1.5, 8.6), (0.8, 9.6), (0.0, 9.9)], 12, smooth=False)
    door = M.box(0.9, 1.8, 0.2, 0, 0.9, 1.93).rotated(x=-4)
    sails = []
    for k in range(4):
        arm = M.box(0.15, 4.2, 0.12, 0, 2.2, 0)
        sail = M.box(0.9, 3.2, 0.04, 0.55, 2.6, 0.05)
        sails.append(M.merge([arm, sail]).rotated(z=90 * k))
    hub = M.cylinder(0.3, 0.5, 8).rotated(x=90)
    root = Node("Windmill", parts=[(STONE, tower), (ROOF, cap), (DARK_WOOD, door)])
    root.add(Node("sails", translation=(0, 8.4, 1.8), parts=[(WOOD, M.merge(sails)), (DARK_WOOD, hub)]))
    turn = Clip("turn", 8.0)
    turn.rotate("sails", [(0.0, (0, 0, 0)), (8 / 3, (0, 0, -120)), (16 / 3, (0, 0, -240)), (8.0, (0, 0, -360))])
    return root, [turn]


BUILDINGS = {"House": house, "HouseLarge": house_large, "Wall": wall, "Smithy": smithy, "Windmill": windmill}


def build(out):
    written = []
    for name, fn in BUILDINGS.items():
        root, clips = fn()
        path = os.path.join(out, name + ".glb")
        write_glb(path, root, clips)
        written.append(path)
    return written
