"""The animals: horse, dog, cow, sheep (one skinned quadruped builder) and the crow.

Quadruped skeleton (18 joints, 19 with the horse's back): root > hips > chest > neck > head,
hips > tail, and per leg upper/lower/foot: frontLeg.L/R hang from the chest, hindLeg.L/R from
the hips (names: frontUpper.L, frontLower.L, frontFoot.L, hindUpper.L, ...). Facing +Z, left
at +X, hooves at y = 0. Gait clips move the root (root motion) at the listed speeds."""
import math
import os

import numpy as np

from artlib import mesh as M
from artlib.anim import Clip, wave
from artlib.gltf import Material, Node, write_glb
from artlib.image import colourise, noise, png_bytes, to_image
from artlib.skeleton import Skeleton

LEGS = (("front", "L", 1), ("front", "R", -1), ("hind", "L", 1), ("hind", "R", -1))


class Shape:
    def __init__(self, length, height, leg, girth, neck, head, tail, neck_up=0.5, snout=False, broad=False):
        self.length, self.height, self.leg, self.girth = length, height, leg, girth
        self.neck, self.head, self.tail, self.neck_up = neck, head, tail, neck_up
        self.snout, self.broad = snout, broad


def quad_skeleton(s, back=False):
    sk = Skeleton("quadruped")
    hz, cz, y = -s.length * 0.4, s.length * 0.4, s.height
    sk.add("root", None, (0, 0, 0))
    sk.add("hips", "root", (0, y, hz), (0, y, 0))
    sk.add("chest", "hips", (0, y, 0), (0, y, cz))
    neck_base = np.array([0, y + s.girth * 0.3, cz + s.girth * 0.2])
    neck_top = neck_base + s.neck * np.array([0, s.neck_up, math.sqrt(1 - s.neck_up ** 2)])
    sk.add("neck", "chest", neck_base, neck_top)
    sk.add("head", "neck", neck_top, neck_top + (0, -s.head * 0.3, s.head))
    sk.add("tail", "hips", (0, y + s.girth * 0.3, hz - s.girth * 0.5), (0, y - s.tail * 0.7, hz - s.girth * 0.5 - s.tail * 0.5))
    if back:
        sk.add("back", "chest", (0, y + s.girth, -s.length * 0.05))
    for part, side, sx in LEGS:
        z = cz if part == "front" else hz
        parent = "chest" if part == "front" else "hips"
        x = s.girth * 0.6 * sx
        top, knee, ankle = (x, y - s.girth * 0.3, z), (x, s.leg * 0.55, z), (x, s.leg * 0.12, z)
        sk.add(part + "Upper." + side, parent, top, knee)
        sk.add(part + "Lower." + side, part + "Upper." + side, knee, ankle)
        sk.add(part + "Foot." + side, part + "Lower." + side, ankle, (x, 0, z + 0.02))
    return sk


def quad_body(sk, s, coat, dark, hoof, body_mat=None, extra=(), ear_droop=False, muzzle=None):
    parts = []
    hips, chest = sk.joint("hips").head, sk.joint("chest").head
    torso = M.capsule_between(hips + (0, 0, -s.girth * 0.2), chest + (0, 0, s.length * 0.15), s.girth, 12, 8)
    parts.append((body_mat or coat, sk.bind(torso, ["hips", "chest", "tail", "neck", "frontUpper.L", "frontUpper.R",
                                                    "hindUpper.L", "hindUpper.R"], 6)))
    nb, nt = sk.joint("neck").head, sk.joint("neck").tail
    parts.append((coat, sk.bind(M.capsule_between(nb, nt, s.girth * 0.6, 10, 6, s.girth * 0.36), ["chest", "neck", "head"], 6)))
    ht, tip = sk.joint("head").head, sk.joint("head").tail
    d = (tip - ht) / np.linalg.norm(tip - ht)
    if s.snout:  # a round skull and a short muzzle (the dog)
        skull = M.sphere(s.girth * 0.55, 10, 7).scaled(1, 0.9, 1).moved(*(ht + d * s.girth * 0.2))
        snout = M.capsule_between(ht + d * s.girth * 0.5, tip, s.girth * 0.28, 8, 6, s.girth * 0.22)
        parts.append((coat, sk.bind_rigid(M.merge([skull, snout]), "head")))
    elif s.broad:  # a wide, deep head with a big muzzle (the cow)
        parts.append((coat, sk.bind_rigid(M.capsule_between(ht, tip, s.girth * 0.42, 10, 6, s.girth * 0.36).scaled(1.15, 1, 1), "head")))
    else:
        parts.append((coat, sk.bind_rigid(M.capsule_between(ht, tip, s.girth * 0.33, 10, 6, s.girth * 0.24), "head")))
    side = np.array([1.0, 0, 0])
    up = np.array([0.0, 1.0, 0.0])
    for sx in (1, -1):
        if s.snout:
            c, r = ht + d * s.girth * 0.2, s.girth * 0.55
            out = d * 0.75 + side * sx * 0.45 + up * 0.4
            eye = c + out / np.linalg.norm(out) * r * 0.92
            ear = c + side * sx * r * 0.75 + up * r * 0.55
        else:
            eye = ht + d * s.head * 0.35 + side * sx * s.girth * 0.3 + (0, s.girth * 0.12, 0)
            ear = ht + side * sx * s.girth * 0.18 + (0, s.girth * 0.3, -s.girth * 0.05)
        parts.append((dark, sk.bind_rigid(M.sphere(s.girth * 0.07, 6, 4).moved(*eye), "head")))
        tilt = -120 * sx if ear_droop else -20 * sx
        ear_mat = dark if ear_droop else coat
        parts.append((ear_mat, sk.bind_rigid(M.ellipsoid(s.girth * 0.14, s.girth * 0.32, s.girth * 0.06, 6, 4).moved(0, s.girth * 0.25, 0)
                                             .rotated(z=tilt).moved(*ear), "head")))
    nose = s.girth * (0.36 if s.broad else 0.22)
    parts.append((muzzle or dark, sk.bind_rigid(M.sphere(nose, 8, 5).scaled(1.1, 0.9, 0.6).moved(*(tip + d * s.girth * 0.12)), "head")))
    tb, tt = sk.joint("tail").head, sk.joint("tail").tail
    parts.append((dark, sk.bind(M.capsule_between(tb, tt, s.girth * 0.09, 6, 4, s.girth * 0.05), ["hips", "tail"], 6)))
    for part, side, sx in LEGS:
        up, lo, ft = (sk.joint(part + n + "." + side) for n in ("Upper", "Lower", "Foot"))
        chain = [sk.joint("chest" if part == "front" else "hips").name, up.name, lo.name, ft.name]
        thigh = M.capsule_between(up.head + (0, s.girth * 0.1, 0), lo.head, s.girth * 0.32, 8, 4, s.girth * 0.16)
        shin = M.capsule_between(lo.head, ft.head, s.girth * 0.16, 6, 4, s.girth * 0.13)
        parts.append((coat, sk.bind(M.merge([thigh, shin]), chain, 8)))
        parts.append((hoof, sk.bind_rigid(M.cylinder(s.girth * 0.14, ft.head[1], 7, top_radius=s.girth * 0.12).moved(ft.head[0], 0, ft.head[2]), ft.name)))
    for mat, mesh, joints in extra:
        parts.append((mat, sk.bind(mesh, joints, 8) if len(joints) > 1 else sk.bind_rigid(mesh, joints[0])))
    return parts


def gait(name, sk, length, speed, phases, swing, knee, pitch=0.0, bob=0.02, head=4.0):
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    c = Clip(name, length, rest)
    c.offset("root", [(0, (0, 0, 0)), (length, (0, 0, speed * length))])
    c.offset_cycle("hips", lambda p: (0, -bob * abs(wave(p, 1, 0.1)), 0), keys=16)
    c.rotate_cycle("hips", lambda p: (wave(p, pitch), 0, 0), keys=16)
    c.rotate_cycle("neck", lambda p: (wave(p, head, 0.2), 0, 0), keys=16)
    c.rotate_cycle("tail", lambda p: (10 + wave(p, 6), wave(p, 8, 0.3), 0), keys=16)
    for part, side, sx in LEGS:
        ph = phases[part + side]
        c.rotate_cycle(part + "Upper." + side, lambda p, ph=ph: (-wave(p + ph, swing), 0, 0), keys=16)
        c.rotate_cycle(part + "Lower." + side, lambda p, ph=ph: (knee * max(0.0, wave(p + ph, 1, -0.25)), 0, 0), keys=16)
    return c


WALK = {"hindL": 0.0, "frontL": 0.25, "hindR": 0.5, "frontR": 0.75}
TROT = {"frontL": 0.0, "hindR": 0.0, "frontR": 0.5, "hindL": 0.5}
GALLOP = {"hindL": 0.0, "hindR": 0.1, "frontL": 0.5, "frontR": 0.6}


def idle(sk, length=3.0):
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    c = Clip("idle", length, rest)
    c.rotate_cycle("chest", lambda p: (wave(p, 1.0), 0, 0), keys=8)
    c.rotate_cycle("neck", lambda p: (wave(p, 4), wave(p, 8, 0.3), 0), keys=8)
    c.rotate_cycle("head", lambda p: (wave(2 * p, 5), 0, 0), keys=8)
    c.rotate_cycle("tail", lambda p: (10, wave(2 * p, 25), 0), keys=12)
    return c


def eat(sk, length=2.0):
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    c = Clip("eat", length, rest)
    c.rotate_cycle("neck", lambda p: (75 + wave(p, 3), wave(p, 5), 0), keys=8)
    c.rotate_cycle("head", lambda p: (20 + wave(4 * p, 6), 0, 0), keys=16)
    c.rotate_cycle("chest", lambda p: (6, 0, 0), keys=2)
    for side in ("L", "R"):
        c.rotate_cycle("frontUpper." + side, lambda p: (-8, 0, 0), keys=2)
    c.rotate_cycle("tail", lambda p: (10, wave(p, 20), 0), keys=8)
    return c


def sit(sk, length=2.0):
    """The dog sits: hips lower, hind legs fold forward, front legs straight."""
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    hy = rest["hips"][1]
    c = Clip("sit", length, rest)
    c.offset_cycle("hips", lambda p: (0, -hy * 0.55, 0.05), keys=2)
    c.rotate_cycle("hips", lambda p: (-35 + wave(p, 1), 0, 0), keys=8)
    c.rotate_cycle("chest", lambda p: (5, 0, 0), keys=2)
    c.rotate_cycle("neck", lambda p: (-15 + wave(p, 3), wave(p, 10), 0), keys=8)
    for side in ("L", "R"):
        c.rotate_cycle("hindUpper." + side, lambda p: (-55, 0, 0), keys=2)
        c.rotate_cycle("hindLower." + side, lambda p: (110, 0, 0), keys=2)
        c.rotate_cycle("hindFoot." + side, lambda p: (-20, 0, 0), keys=2)
        c.rotate_cycle("frontUpper." + side, lambda p: (35, 0, 0), keys=2)
    c.rotate_cycle("tail", lambda p: (60, wave(2 * p, 30), 0), keys=12)
    return c


def _coat_texture(kind):
    size = 64
    n = noise(size, 4, 301 if kind == "cow" else 302, 3)
    if kind == "cow":
        spots = n > 0.55
        col = np.zeros((size, size, 3)) + 240
        col[spots] = (30, 28, 26)
        return png_bytes(to_image(col))
    return png_bytes(to_image(colourise(noise(size, 16, 303, 2), [(0, (215, 210, 195)), (1, (250, 248, 240))])))


def horse():
    s = Shape(1.5, 1.3, 1.3, 0.38, 0.75, 0.6, 0.7, neck_up=0.75)
    sk = quad_skeleton(s, back=True)
    coat = Material("HorseCoat", (0.45, 0.27, 0.14), roughness=0.7)
    dark = Material("HorseMane", (0.12, 0.08, 0.06), roughness=0.8)
    hoof = Material("Hoof", (0.15, 0.13, 0.12))
    nb, nt = sk.joint("neck").head, sk.joint("neck").tail
    up = np.array([0, 1.0, -0.35]) * s.girth * 0.5
    a, b = nb + up, nt + up * 0.7
    crest = (0, 0.1, -0.05)
    # The mane stands on the neck's top line: outline in (z, y), turned so its x runs along Z.
    mane = M.extrude([(a[2], a[1]), (b[2], b[1]), (b[2] + crest[2], b[1] + crest[1]), (a[2] + crest[2] * 2, a[1] + crest[1] * 1.5)],
                     0.05).rotated(y=-90)
    parts = quad_body(sk, s, coat, dark, hoof, extra=[(dark, mane, ["neck", "chest"])])
    root = Node("Horse")
    root.add(sk.nodes())
    root.add(Node("body", parts=parts, skin=sk))
    back = sk.node("back")
    leather = Material("Saddle", (0.3, 0.15, 0.07), roughness=0.6)
    saddle = M.merge([M.box(0.5, 0.08, 0.6, 0, 0.0, 0), M.box(0.3, 0.12, 0.1, 0, 0.06, -0.25), M.box(0.12, 0.12, 0.08, 0, 0.06, 0.26),
                      M.box(0.7, 0.3, 0.03, 0, -0.2, 0).rotated(x=90).moved(0, -0.02, 0)])
    back.add(Node("saddle", translation=(0, 0.02, 0), parts=[(leather, saddle)]))
    back.add(Node("horseMountPoint", translation=(0, 0.06, -0.02)))
    clips = [idle(sk), gait("walk", sk, 1.2, 1.6, WALK, 20, 45), gait("trot", sk, 0.6, 3.5, TROT, 28, 70, bob=0.05),
             gait("gallop", sk, 0.5, 8.0, GALLOP, 40, 80, pitch=6, bob=0.08, head=8)]
    return root, clips


def dog():
    s = Shape(0.6, 0.45, 0.45, 0.165, 0.18, 0.16, 0.3, neck_up=0.85, snout=True)
    sk = quad_skeleton(s)
    coat = Material("DogCoat", (0.7, 0.48, 0.25), roughness=0.85)
    dark = Material("DogDark", (0.15, 0.1, 0.07), roughness=0.7)
    parts = quad_body(sk, s, coat, dark, dark, ear_droop=True)
    root = Node("Dog")
    root.add(sk.nodes())
    root.add(Node("body", parts=parts, skin=sk))
    clips = [idle(sk, 2.0), sit(sk), gait("walk", sk, 0.8, 1.2, WALK, 22, 40),
             gait("run", sk, 0.4, 5.0, GALLOP, 40, 70, pitch=10, bob=0.04, head=6)]
    for c in clips:
        if c.name != "sit":  # a dog's tail is up
            c.channels = [ch for ch in c.channels if ch.node != "tail"]
            c.rotate_cycle("tail", lambda p: (-40, wave(3 * p, 25), 0), keys=12)
    return root, clips


def cow():
    s = Shape(1.5, 1.05, 1.05, 0.42, 0.32, 0.42, 0.7, neck_up=0.25, broad=True)
    sk = quad_skeleton(s)
    coat = Material("CowCoat", (1, 1, 1), roughness=0.85, texture=_coat_texture("cow"))
    head_coat = Material("CowHead", (0.92, 0.9, 0.88), roughness=0.85)
    dark = Material("CowDark", (0.1, 0.08, 0.07), roughness=0.7)
    horn = Material("Horn", (0.9, 0.85, 0.7), roughness=0.5)
    pink = Material("Udder", (0.9, 0.6, 0.6), roughness=0.7)
    ht = sk.joint("head").head
    horns = M.merge([M.tube_between(ht + (0.1 * sx, 0.1, 0.02), ht + (0.22 * sx, 0.2, 0.05), 0.025, 6, 0.008) for sx in (1, -1)])
    udder = M.sphere(0.12, 8, 5).moved(0, s.height - s.girth * 0.9, -0.3)
    parts = quad_body(sk, s, head_coat, dark, dark, body_mat=coat, extra=[(horn, horns, ["head"]), (pink, udder, ["hips"])],
                      muzzle=pink)
    root = Node("Cow")
    root.add(sk.nodes())
    root.add(Node("body", parts=parts, skin=sk))
    return root, [idle(sk), eat(sk), gait("walk", sk, 1.4, 0.9, WALK, 16, 35)]


def sheep():
    s = Shape(0.8, 0.7, 0.6, 0.3, 0.2, 0.17, 0.15, neck_up=0.55)
    sk = quad_skeleton(s)
    wool = Material("Wool", (1, 1, 1), roughness=1.0, texture=_coat_texture("sheep"))
    face = Material("SheepFace", (0.15, 0.12, 0.1), roughness=0.8)
    parts = quad_body(sk, s, face, face, face)
    hips, chest = sk.joint("hips").head, sk.joint("chest").head
    fleece = M.jitter(M.capsule_between(hips + (0, 0.02, -0.1), chest + (0, 0.02, 0.12), s.girth * 1.2, 10, 6), 0.03, 41).flat()
    parts[0] = (wool, sk.bind(fleece, ["hips", "chest", "neck", "tail"], 6))
    root = Node("Sheep")
    root.add(sk.nodes())
    root.add(Node("body", parts=parts, skin=sk))
    return root, [idle(sk), eat(sk), gait("walk", sk, 0.9, 0.8, WALK, 18, 35)]


def crow():
    sk = Skeleton("crow")
    sk.add("root", None, (0, 0, 0))
    sk.add("body", "root", (0, 0.16, 0), (0, 0.16, 0.12))
    sk.add("head", "body", (0, 0.22, 0.1), (0, 0.23, 0.2))
    sk.add("tail", "body", (0, 0.16, -0.1), (0, 0.14, -0.25))
    for side, sx in (("L", 1), ("R", -1)):
        sk.add("wing." + side, "body", (0.06 * sx, 0.19, 0.02), (0.22 * sx, 0.19, -0.02))
        sk.add("wingTip." + side, "wing." + side, (0.22 * sx, 0.19, -0.02), (0.4 * sx, 0.19, -0.08))
        sk.add("leg." + side, "body", (0.03 * sx, 0.1, 0.0), (0.03 * sx, 0.0, 0.02))
    black = Material("Feathers", (0.06, 0.06, 0.08), roughness=0.5)
    beak = Material("Beak", (0.2, 0.18, 0.15), roughness=0.4)
    eye = Material("CrowEye", (0.7, 0.6, 0.2), roughness=0.2)
    parts = [(black, sk.bind(M.ellipsoid(0.07, 0.075, 0.14, 10, 6).moved(0, 0.16, 0), ["body", "tail"], 8)),
             (black, sk.bind_rigid(M.sphere(0.055, 8, 6).moved(0, 0.23, 0.12), "head")),
             (beak, sk.bind_rigid(M.cylinder(0.02, 0.07, 6, top_radius=0.0).rotated(x=90).moved(0, 0.225, 0.16), "head")),
             (black, sk.bind_rigid(M.extrude([(-0.05, 0), (0.05, 0), (0.07, -0.17), (-0.07, -0.17)], 0.01).rotated(x=-90 + 10).moved(0, 0.16, -0.1), "tail"))]
    for side, sx in (("L", 1), ("R", -1)):
        parts.append((eye, sk.bind_rigid(M.sphere(0.012, 5, 4).moved(0.04 * sx, 0.245, 0.15), "head")))
        inner = M.extrude([(0.0, 0.06), (0.17, 0.04), (0.17, -0.08), (0.0, -0.06)], 0.012).rotated(x=90)
        outer = M.extrude([(0.0, 0.04), (0.18, -0.02), (0.16, -0.08), (0.0, -0.08)], 0.01).rotated(x=90)
        if sx < 0:
            inner, outer = inner.scaled(-1, 1, 1), outer.scaled(-1, 1, 1)
        parts.append((black, sk.bind_rigid(inner.moved(0.05 * sx, 0.19, 0.0), "wing." + side)))
        parts.append((black, sk.bind_rigid(outer.moved(0.22 * sx, 0.19, -0.02), "wingTip." + side)))
        parts.append((beak, sk.bind_rigid(M.tube_between((0.03 * sx, 0.1, 0), (0.03 * sx, 0.0, 0.01), 0.006, 4), "leg." + side)))
    root = Node("Crow")
    root.add(sk.nodes())
    root.add(Node("body_mesh", parts=parts, skin=sk))
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    fly = Clip("fly", 0.4, rest)
    fly.offset_cycle("body", lambda p: (0, wave(p, 0.03, 0.5), 0), keys=8)
    fly.rotate_cycle("body", lambda p: (-5 + wave(p, 3), 0, 0), keys=8)
    for side, sx in (("L", 1), ("R", -1)):
        fly.rotate_cycle("wing." + side, lambda p, sx=sx: (0, 0, sx * wave(p, 45, 0.25)), keys=8)
        fly.rotate_cycle("wingTip." + side, lambda p, sx=sx: (0, 0, sx * wave(p, 25, 0.1)), keys=8)
        fly.rotate_cycle("leg." + side, lambda p: (60, 0, 0), keys=2)
    idle_c = Clip("idle", 2.0, rest)
    idle_c.rotate("head", [(0, (0, 0, 0)), (0.5, (0, 40, 0)), (1.0, (20, 40, 0)), (1.5, (0, -30, 0)), (2.0, (0, 0, 0))])
    for side, sx in (("L", 1), ("R", -1)):
        idle_c.rotate_cycle("wing." + side, lambda p, sx=sx: (0, sx * 60, sx * -10), keys=2)
    # Folded: wings along the body when idle.
    return root, [fly, idle_c]


ANIMALS = {"Horse": horse, "Dog": dog, "Cow": cow, "Sheep": sheep, "Crow": crow}


def build(out):
    written = []
    for name, fn in ANIMALS.items():
        root, clips = fn()
        path = os.path.join(out, name + ".glb")
        write_glb(path, root, clips)
        written.append(path)
    return written
