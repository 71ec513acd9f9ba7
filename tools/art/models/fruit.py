"""The fruit, whole and broken. Modelled at the game's size (an apple about 0.34 m across, as
the 0.35 m spheres it replaces) and centred on the origin like those spheres, so a fruit
placed on a head or a post sits where the sphere did.

Whole fruit: one node named after the fruit. Broken fruit: <Fruit>Broken.glb with nodes
piece0, piece1 (the halves, cut faces showing the flesh) and piece2.. (small chunks), each
its own node so the game can throw them apart."""
import math
import os

import numpy as np

import textures
from artlib import mesh as M
from artlib.anim import quat
from artlib.gltf import Material, Node, write_glb


def _mat(name, colour, tex=None, rough=0.5, double=False):
    return Material(name, colour, roughness=rough, texture=textures.png(tex) if tex else None, double_sided=double)


def _cut_face(profile, flesh_uv_scale=1.0):
    """The flat face a lathe half leaves at x = 0 (normal -X), filled row by row."""
    prof = np.asarray(profile, float)
    pos, uv, tri = [], [], []
    r_max = max(prof[:, 0].max(), 1e-6)
    y_lo, y_hi = prof[:, 1].min(), prof[:, 1].max()
    cy = (y_lo + y_hi) / 2
    span = max(r_max, (y_hi - y_lo) / 2)
    for r, y in prof:
        for z in (r, -r):
            pos.append((0.0, y, z))
            uv.append((0.5 + 0.5 * z / span * flesh_uv_scale, 0.5 + 0.5 * (y - cy) / span * flesh_uv_scale))
    for i in range(len(prof) - 1):
        a, b, c, d = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        tri += [(a, c, b), (b, c, d)]
    m = M.Mesh(pos, [(-1, 0, 0)] * len(pos), uv, tri)
    # Every triangle must face -X; rows of a dimpled profile run backwards, so fix each one.
    p = m.pos
    n = np.cross(p[m.tri[:, 1]] - p[m.tri[:, 0]], p[m.tri[:, 2]] - p[m.tri[:, 0]])
    flip = n[:, 0] > 0
    m.tri[flip] = m.tri[flip][:, ::-1]
    return m


def _half(profile, segments, skin, flesh, extra=()):
    """A lathe half (x >= 0) with its cut face, as parts."""
    shell = M.lathe(profile, segments // 2, arc=180.0, cap_bottom=False, cap_top=False)
    return [(skin, shell), (flesh, _cut_face(profile))] + list(extra)


def _leaf(length, width):
    side = [(width * math.sin(math.pi * t), length * t) for t in np.linspace(0.1, 0.9, 5)]
    pts = [(0.0, 0.0)] + side + [(0.0, length)] + [(-x, y) for x, y in side[::-1]]
    return M.extrude(pts, 0.006)


APPLE = [(0.0, -0.15), (0.05, -0.165), (0.11, -0.15), (0.16, -0.08), (0.172, 0.0), (0.165, 0.07), (0.14, 0.13),
         (0.09, 0.16), (0.04, 0.15), (0.0, 0.12)]
ORANGE = [(0.17 * math.sin(math.pi * i / 10), -0.16 * math.cos(math.pi * i / 10)) for i in range(11)]
PEAR = [(0.0, -0.16), (0.08, -0.17), (0.14, -0.13), (0.155, -0.06), (0.13, 0.02), (0.09, 0.08), (0.075, 0.14),
        (0.06, 0.19), (0.03, 0.215), (0.0, 0.215)]
MELON = [(0.26 * math.sin(math.pi * i / 12), -0.33 * math.cos(math.pi * i / 12)) for i in range(13)]
PINE = [(0.0, -0.2), (0.09, -0.195), (0.14, -0.14), (0.155, -0.03), (0.15, 0.08), (0.12, 0.16), (0.07, 0.19), (0.0, 0.195)]


def _stem(top_y, length=0.07, radius=0.012, tilt=12):
    return M.cylinder(radius, length, 6, y=0, top_radius=radius * 0.7).rotated(z=tilt).moved(0, top_y, 0)


def apple():
    skin = _mat("AppleSkin", (1, 1, 1), "AppleSkin", 0.35)
    stem = _mat("Stem", (0.35, 0.22, 0.1), rough=0.9)
    leaf = _mat("Leaf", (0.25, 0.6, 0.18), rough=0.7, double=True)
    flesh = _mat("AppleFlesh", (0.98, 0.93, 0.72), rough=0.8)
    seed = _mat("Seed", (0.25, 0.13, 0.05), rough=0.5)
    whole = [(skin, M.lathe(APPLE, 16, cap_bottom=False, cap_top=False)), (stem, _stem(0.11)),
             (leaf, _leaf(0.11, 0.035).rotated(x=-60, y=30).moved(0.01, 0.16, 0))]
    seeds = [(seed, M.ellipsoid(0.004, 0.016, 0.009, 6, 4).moved(-0.003, y, z)) for y, z in ((0.01, 0.025), (0.01, -0.025), (-0.03, 0.0))]
    core = [(_mat("AppleCore", (0.92, 0.85, 0.6)), M.ellipsoid(0.002, 0.07, 0.045, 8, 6).moved(-0.001, -0.005, 0))]
    half = _half(APPLE, 16, skin, flesh, core + seeds)
    return whole, half, flesh, None


def orange():
    skin = _mat("OrangeSkin", (1, 1, 1), "OrangeSkin", 0.55)
    flesh = _mat("OrangeFlesh", (1, 1, 1), "OrangeFlesh", 0.6)
    nub = _mat("Stem", (0.3, 0.45, 0.15), rough=0.8)
    whole = [(skin, M.lathe(ORANGE, 16, cap_bottom=False, cap_top=False)), (nub, M.cylinder(0.018, 0.012, 6, y=0.155))]
    return whole, _half(ORANGE, 16, skin, flesh), flesh, None


def pear():
    skin = _mat("PearSkin", (1, 1, 1), "PearSkin", 0.45)
    flesh = _mat("PearFlesh", (0.97, 0.95, 0.8), rough=0.8)
    stem = _mat("Stem", (0.35, 0.22, 0.1), rough=0.9)
    whole = [(skin, M.lathe(PEAR, 14, cap_bottom=False, cap_top=False)), (stem, _stem(0.2, 0.06, 0.01, -15))]
    return whole, _half(PEAR, 14, skin, flesh), flesh, None


def watermelon():
    """Lies on its side, long axis along X."""
    skin = _mat("WatermelonSkin", (1, 1, 1), "WatermelonSkin", 0.4)
    rind = _mat("Rind", (0.85, 0.95, 0.7), rough=0.7)
    flesh = _mat("MelonFlesh", (0.92, 0.2, 0.25), rough=0.7)
    seed = _mat("Seed", (0.08, 0.06, 0.05), rough=0.4)
    whole = [(skin, M.lathe(MELON, 16, cap_bottom=False, cap_top=False))]
    inner = [(r * 0.86, y * 0.9) for r, y in MELON]
    red = _cut_face(inner).moved(-0.002, 0, 0)
    rng = np.random.default_rng(5)
    seeds = [(seed, M.ellipsoid(0.003, 0.014, 0.008, 5, 3).moved(-0.004, float(y), float(z)))
             for y, z in zip(rng.uniform(-0.2, 0.2, 10), rng.uniform(-0.14, 0.14, 10))]
    half = _half(MELON, 16, skin, rind, [(flesh, red)] + seeds)
    return whole, half, flesh, (0, 0, 90)


def banana():
    """A curved, five-sided banana, about 0.42 m tip to tip, lying along X."""
    skin = _mat("BananaSkin", (1, 1, 1), "BananaSkin", 0.5)
    tip = _mat("Stem", (0.3, 0.22, 0.1), rough=0.9)
    flesh = _mat("BananaFlesh", (0.98, 0.95, 0.78), rough=0.8)
    return _banana_parts(0.0, 1.0, skin, tip), None, flesh, None


def _banana_curve(t):
    a = math.radians(-55 + 110 * t)
    R = 0.32
    return np.array([R * math.sin(a), -R * math.cos(a) + R * 0.85, 0.0])


def _banana_radius(t):
    return 0.055 * math.sin(math.pi * min(max(t, 0.03), 0.97)) ** 0.5 + 0.006


def _banana_parts(t0, t1, skin, tip, caps=(True, True), flesh=None):
    rings, sides = 12, 5
    ts = np.linspace(t0, t1, rings + 1)
    pos, uv, tri = [], [], []
    for i, t in enumerate(ts):
        c = _banana_curve(t)
        d = _banana_curve(min(t + 0.01, 1)) - _banana_curve(max(t - 0.01, 0))
        d /= np.linalg.norm(d)
        side = np.array([0.0, 0.0, 1.0])
        up = np.cross(side, d)
        r = _banana_radius(t)
        for k in range(sides + 1):
            a = 2 * math.pi * k / sides
            pos.append(c + r * (math.cos(a) * up + math.sin(a) * side))
            uv.append((k / sides, t))
    for i in range(rings):
        for k in range(sides):
            a, b = i * (sides + 1) + k, i * (sides + 1) + k + 1
            c, d = a + sides + 1, b + sides + 1
            tri += [(a, c, b), (b, c, d)]
    m = M.Mesh(pos, np.zeros((len(pos), 3)), uv, tri)
    m.nrm = M.face_normals_smooth(m.pos, m.tri, np.tile([0, 1, 0], (len(pos), 1)))
    parts = [(skin, m.flat())]
    if t0 == 0.0:
        parts.append((tip, M.capsule_between(_banana_curve(0.0), _banana_curve(0.0) + (-0.03, 0.03, 0), 0.012, 5, 4)))
    if t1 == 1.0:
        parts.append((tip, M.sphere(0.012, 5, 4).moved(*_banana_curve(1.0))))
    if flesh is not None:
        for t, on in ((t0, caps[0]), (t1, caps[1])):
            if on:
                c = _banana_curve(t)
                d = _banana_curve(min(t + 0.01, 1)) - _banana_curve(max(t - 0.01, 0))
                disc = M.disc(_banana_radius(t) * 0.92, 8, 0.0, up=True).transformed(M._align_y_to(d if t == t1 else -d))
                parts.append((flesh, disc.moved(*c)))
    return parts


def pineapple():
    skin = _mat("PineappleSkin", (1, 1, 1), "PineappleSkin", 0.6)
    leaf = _mat("PineLeaf", (0.2, 0.5, 0.2), rough=0.7, double=True)
    flesh = _mat("PineappleFlesh", (0.98, 0.85, 0.3), rough=0.7)
    body = M.lathe(PINE, 12, cap_bottom=False, cap_top=False).flat()
    crown = []
    for ring, (n, tilt, length) in enumerate(((7, 25, 0.2), (5, 45, 0.16), (6, 65, 0.12))):
        for k in range(n):
            blade = M.extrude([(-0.02, 0.0), (0.02, 0.0), (0.0, length)], 0.006)
            crown.append(blade.rotated(x=tilt).rotated(y=360 * k / n + ring * 20).moved(0, 0.17, 0))
    whole = [(skin, body), (leaf, M.merge(crown))]
    core = [(_mat("PineCore", (0.95, 0.8, 0.45)), M.box(0.002, 0.3, 0.05).moved(-0.001, 0, 0))]
    half = _half(PINE, 12, skin, flesh, core)
    return whole, half, flesh, None


FRUIT = {"Apple": apple, "Orange": orange, "Pear": pear, "Watermelon": watermelon, "Banana": banana,
         "Pineapple": pineapple}


def _chunks(flesh, count, size, seed):
    rng = np.random.default_rng(seed)
    out = []
    for k in range(count):
        s = size * rng.uniform(0.6, 1.0)
        m = M.jitter(M.box(s, s * 0.7, s * 0.9), s * 0.15, seed + k).flat()
        out.append([(flesh, m)])
    return out


def build(out):
    written = []
    for name, fn in FRUIT.items():
        whole, half, flesh, turn = fn()
        if turn:
            whole = [(m, g.rotated(*turn)) for m, g in whole]
        write_glb(os.path.join(out, name + ".glb"), Node(name, parts=whole))
        written.append(os.path.join(out, name + ".glb"))
        broken = Node(name + "Broken")
        if name == "Banana":
            skin, tip = whole[0][0], whole[1][0]
            pieces = [_banana_parts(0.0, 0.5, skin, tip, (False, True), flesh),
                      _banana_parts(0.5, 1.0, skin, tip, (True, False), flesh)]
            offsets = [(-0.05, -0.01, 0), (0.05, 0.02, 0)]
            rots = [quat(z=-10), quat(z=15)]
        else:
            pieces = [half, [(m, g.rotated(y=180)) for m, g in half]]
            # The halves fall open so their cut faces show.
            offsets = [(0.13, 0, 0), (-0.13, 0, 0)]
            rots = [quat(z=-60), quat(z=60)]
            if turn:  # the melon splits lengthwise: both halves lie cut face up
                pieces = [[(m, g.rotated(*turn)) for m, g in p] for p in pieces]
                offsets = [(0, 0, 0.2), (0, 0, -0.2)]
                rots = [quat(x=180), quat()]
        for k, parts in enumerate(pieces):
            broken.add(Node("piece%d" % k, translation=offsets[k], rotation=rots[k], parts=parts))
        for k, parts in enumerate(_chunks(flesh, 3, 0.06, 17)):
            a = 2 * math.pi * k / 3
            broken.add(Node("piece%d" % (k + 2), translation=(0.2 * math.cos(a), -0.12, 0.2 * math.sin(a)), parts=parts))
        path = os.path.join(out, name + "Broken.glb")
        write_glb(path, broken)
        written.append(path)
    return written
