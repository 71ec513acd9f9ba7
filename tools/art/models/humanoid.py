"""The humanoid every person shares: one skeleton (18 joints), a body built from an outfit, and
the mesh skinned to it. The person on the range, the village player and the villagers are all
this body in different outfits with different clip sets.

Bind pose: standing, arms hanging, feet at y = 0, facing +Z; the character's left is +X."""
import math

import numpy as np

from artlib import mesh as M
from artlib.gltf import Material, Node
from artlib.skeleton import Skeleton

HIPS_Y = 0.95
HEAD_SCALE = 1.12


def skeleton():
    s = Skeleton("humanoid")
    s.add("root", None, (0, 0, 0))
    s.add("hips", "root", (0, HIPS_Y, 0), (0, 1.08, 0))
    s.add("spine", "hips", (0, 1.08, 0), (0, 1.26, 0))
    s.add("chest", "spine", (0, 1.26, 0), (0, 1.46, 0))
    s.add("neck", "chest", (0, 1.46, 0), (0, 1.55, 0))
    s.add("head", "neck", (0, 1.55, 0), (0, 1.78, 0))
    for side, sx in (("L", 1), ("R", -1)):
        s.add("upperArm." + side, "chest", (0.19 * sx, 1.42, 0), (0.215 * sx, 1.15, 0))
        s.add("lowerArm." + side, "upperArm." + side, (0.215 * sx, 1.15, 0), (0.23 * sx, 0.9, 0.01))
        s.add("hand." + side, "lowerArm." + side, (0.23 * sx, 0.9, 0.01), (0.235 * sx, 0.78, 0.02))
    for side, sx in (("L", 1), ("R", -1)):
        s.add("upperLeg." + side, "hips", (0.095 * sx, 0.9, 0), (0.095 * sx, 0.5, 0.005))
        s.add("lowerLeg." + side, "upperLeg." + side, (0.095 * sx, 0.5, 0.005), (0.095 * sx, 0.09, -0.01))
        s.add("foot." + side, "lowerLeg." + side, (0.095 * sx, 0.09, -0.01), (0.095 * sx, 0.03, 0.14))
    return s


class Outfit:
    """What a humanoid wears and looks like; colours are linear RGB base colours."""

    def __init__(self, skin, hair, shirt, trousers, shoes, hair_style="short", sleeves="short",
                 legwear="trousers", hat=None, apron=None, build=1.0):
        self.skin, self.hair, self.shirt, self.trousers, self.shoes = skin, hair, shirt, trousers, shoes
        self.hair_style, self.sleeves, self.legwear = hair_style, sleeves, legwear
        self.hat, self.apron, self.build = hat, apron, build


SKIN_TONES = {  # named so docs and scenes can refer to them
    "light": (0.93, 0.74, 0.62), "medium": (0.80, 0.58, 0.42), "tan": (0.66, 0.45, 0.30),
    "brown": (0.47, 0.30, 0.19), "dark": (0.30, 0.19, 0.12),
}


def _materials(o):
    return {
        "Skin": Material("Skin", o.skin, roughness=0.7),
        "Hair": Material("Hair", o.hair, roughness=0.9),
        "Shirt": Material("Shirt", o.shirt, roughness=0.9),
        "Trousers": Material("Trousers", o.trousers, roughness=0.9),
        "Shoes": Material("Shoes", o.shoes, roughness=0.6),
        "Eyes": Material("Eyes", (0.05, 0.04, 0.04), roughness=0.3),
        "EyeWhite": Material("EyeWhite", (0.95, 0.95, 0.92), roughness=0.4),
        "Mouth": Material("Mouth", (0.55, 0.16, 0.14), roughness=0.6),
    }


def body(sk, o, extra_materials=None):
    """The outfit's parts, skinned: a list of (Material, Mesh)."""
    mats = _materials(o)
    mats.update(extra_materials or {})
    b = o.build
    parts = []

    head_pivot = sk.joint("head").head

    def add(matname, m, joints=None, rigid=None, sharp=8.0):
        if rigid == "head":  # a slightly big head reads better at a distance and through the scope
            m = m.transformed(M.translation(head_pivot) @ np.diag([HEAD_SCALE] * 3 + [1.0]) @ M.translation(-head_pivot))
        if rigid:
            parts.append((mats[matname], sk.bind_rigid(m, rigid)))
        else:
            parts.append((mats[matname], sk.bind(m, joints, sharp)))

    # Head and face (rigid to the head joint).
    head_c = np.array([0, 1.655, 0.0])
    add("Skin", M.ellipsoid(0.112, 0.132, 0.12, 14, 10).moved(*head_c), rigid="head")
    for sx in (1, -1):
        add("Skin", M.ellipsoid(0.022, 0.035, 0.015, 6, 4).moved(0.112 * sx, 1.65, -0.005), rigid="head")  # ears
        add("EyeWhite", M.ellipsoid(0.021, 0.024, 0.01, 8, 5).moved(0.041 * sx, 1.668, 0.104), rigid="head")
        add("Eyes", M.ellipsoid(0.012, 0.016, 0.008, 6, 4).moved(0.041 * sx, 1.666, 0.112), rigid="head")
        brow = M.box(0.036, 0.009, 0.012).rotated(z=-8 * sx).moved(0.042 * sx, 1.702, 0.106)
        add("Hair", brow, rigid="head")
    add("Skin", M.ellipsoid(0.016, 0.026, 0.02, 6, 4).moved(0, 1.64, 0.118), rigid="head")  # nose
    add("Mouth", M.ellipsoid(0.032, 0.009, 0.01, 8, 4).moved(0, 1.596, 0.106), rigid="head")
    _hair(add, o)
    if o.hat == "straw":
        hat = M.merge([M.cylinder(0.2, 0.012, 16, y=1.74), M.cylinder(0.1, 0.09, 12, y=1.745, top_radius=0.085)])
        add("Hat", hat, rigid="head")
    elif o.hat == "cap":
        cap = M.merge([M.lathe([(0.118, 1.70), (0.12, 1.74), (0.09, 1.8), (0.0, 1.815)], 12, cap_bottom=False),
                       M.box(0.16, 0.012, 0.09, 0, 1.71, 0.13)])
        add("Hat", cap, rigid="head")

    # Neck and torso.
    add("Skin", M.cylinder(0.045, 0.14, 8, y=1.43), ["chest", "neck", "head"])
    torso = M.lathe([(0.145 * b, 0.86), (0.155 * b, 0.95), (0.145 * b, 1.06), (0.16 * b, 1.2), (0.175 * b, 1.33),
                     (0.165 * b, 1.42), (0.11, 1.47), (0.05, 1.49)], 12, cap_bottom=False, cap_top=True).scaled(1, 1, 0.68)
    add("Shirt", torso, ["hips", "spine", "chest", "neck", "upperArm.L", "upperArm.R"], sharp=10)
    if o.apron:
        apron = M.extrude([(-0.14, 0.45), (0.14, 0.45), (0.15, 1.3), (-0.15, 1.3)], 0.01).moved(0, 0, 0.115)
        add("Apron", apron, ["hips", "spine", "chest", "upperLeg.L", "upperLeg.R"], sharp=6)

    # Arms: shirt sleeve over the upper arm, then skin or sleeve, then the hand.
    for side, sx in (("L", 1), ("R", -1)):
        sh, el, wr = sk.joint("upperArm." + side).head, sk.joint("lowerArm." + side).head, sk.joint("hand." + side).head
        arm = ["chest", "upperArm." + side, "lowerArm." + side]
        fore = M.capsule_between(el, wr, 0.044, 8, 6, 0.036)
        forearm = ["upperArm." + side, "lowerArm." + side, "hand." + side]
        if o.sleeves == "long":
            add("Shirt", M.capsule_between(sh + (0.0, 0.005, 0), el, 0.055 * b, 8, 6, 0.047), arm)
            add("Shirt", fore, forearm)
        else:
            # Skin under a short sleeve: a capped tube ending half way down, a little wider
            # than the arm so the two never cut through each other.
            add("Skin", M.capsule_between(sh + (0.0, -0.03, 0), el, 0.047, 8, 6, 0.045), arm)
            hem = sh + (el - sh) * 0.55
            add("Shirt", M.tube_between(sh + (0.0, 0.03, 0), hem, 0.062 * b, 8, 0.056 * b), arm)
            add("Shirt", M.sphere(0.062 * b, 8, 4).moved(*(sh + (0.0, 0.03, 0))), arm)
            add("Skin", fore, forearm)
        palm = M.ellipsoid(0.03, 0.055, 0.042, 8, 6).moved(wr[0] + 0.004 * sx, wr[1] - 0.055, wr[2] + 0.005)
        thumb = M.capsule_between(wr + (0, -0.02, 0.03), wr + (-0.008 * sx, -0.06, 0.058), 0.012, 6, 4)
        add("Skin", M.merge([palm, thumb]), rigid="hand." + side)

    # Legs: trousers (or shorts/skirt with skin below), then shoes.
    pelvis = M.lathe([(0.0, 0.76), (0.1 * b, 0.78), (0.15 * b, 0.84), (0.152 * b, 0.93)], 12, cap_bottom=False,
                     cap_top=False).scaled(1, 1, 0.68)
    add("Trousers", pelvis, ["hips", "upperLeg.L", "upperLeg.R"], sharp=6)
    for side, sx in (("L", 1), ("R", -1)):
        hip, kn, an = sk.joint("upperLeg." + side).head, sk.joint("lowerLeg." + side).head, sk.joint("foot." + side).head
        leg = ["hips", "upperLeg." + side, "lowerLeg." + side]
        shin = ["upperLeg." + side, "lowerLeg." + side, "foot." + side]
        thigh = M.capsule_between(hip + (0, 0.0, 0), kn, 0.075 * b, 8, 6, 0.058)
        calf = M.capsule_between(kn, an + (0, 0.02, 0), 0.056, 8, 6, 0.042)
        if o.legwear == "shorts":
            add("Trousers", M.capsule_between(hip, hip + (0, -0.26, 0.0), 0.08 * b, 8, 4, 0.072), leg)
            add("Skin", M.capsule_between(hip + (0, -0.2, 0), kn, 0.062, 8, 4, 0.052), leg)
            add("Skin", calf, shin)
        elif o.legwear == "skirt":
            add("Skin", thigh.scaled(0.85, 1, 0.85).moved(hip[0] * 0.15, hip[1] * 0.15, 0), leg)
            add("Skin", calf, shin)
        else:
            add("Trousers", thigh, leg)
            add("Trousers", calf, shin)
        shoe = M.lathe([(0.0, -0.07), (0.04, -0.065), (0.048, 0.0), (0.045, 0.06), (0.035, 0.1), (0.0, 0.105)], 8,
                       cap_bottom=False, cap_top=False).rotated(x=90).scaled(1.05, 0.85, 1.0)
        shoe = shoe.moved(an[0], 0.045, 0.045)
        add("Shoes", shoe, ["lowerLeg." + side, "foot." + side])
    if o.legwear == "skirt":
        skirt = M.lathe([(0.0, 0.9), (0.155 * b, 0.92), (0.2 * b, 0.7), (0.25 * b, 0.45)], 14, cap_bottom=False,
                        cap_top=True).scaled(1, 1, 0.8)
        add("Trousers", skirt, ["hips", "upperLeg.L", "upperLeg.R"], sharp=4)
    return parts


def _hair(add, o):
    style = o.hair_style
    if style == "bald":
        return
    top = M.lathe([(0.0, 0.142)] + [(0.142 * math.sin(math.radians(a)), 0.142 * math.cos(math.radians(a)))
                                    for a in range(15, 106, 15)], 14, cap_bottom=False, cap_top=False)
    top = top.scaled(0.98, 0.98, 1.0).rotated(x=-28).moved(0, 1.665, -0.012)
    add("Hair", top, rigid="head")
    if style == "long":
        back = M.ellipsoid(0.12, 0.16, 0.06, 10, 6).moved(0, 1.56, -0.075)
        add("Hair", back, rigid="head")
    elif style == "bun":
        add("Hair", M.sphere(0.055, 8, 6).moved(0, 1.75, -0.11), rigid="head")
    elif style == "ponytail":
        add("Hair", M.capsule_between((0, 1.7, -0.13), (0, 1.48, -0.17), 0.035, 6, 4, 0.02), rigid="head")


def model(name, outfit, clips_fn, extra_nodes=None):
    """The whole model: a root node with the skeleton and the skinned body; returns (root, clips)."""
    sk = skeleton()
    mats_extra = {}
    if outfit.hat:
        mats_extra["Hat"] = Material("Hat", (0.85, 0.7, 0.35) if outfit.hat == "straw" else outfit.hair, roughness=0.9)
    if outfit.apron:
        mats_extra["Apron"] = Material("Apron", outfit.apron, roughness=0.9)
    parts = body(sk, outfit, mats_extra)
    top = Node(name)
    top.add(sk.nodes())
    top.add(Node("body", parts=parts, skin=sk))
    for joint, node in (extra_nodes or []):
        sk.node(joint).add(node)
    rest = {j.name: sk.rest_translation(j.name) for j in sk.joints}
    return top, clips_fn(rest), sk


def triangle_count(parts):
    return sum(m.triangle_count for _, m in parts)
