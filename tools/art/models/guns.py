"""The rifle and the second gun. Both point along +Z with the origin at the grip (where the
hand holds them); "muzzle" is an empty node at the barrel's end for the shot ray and flash.
Clips never move the top node (the game places that); recoil and reload move "pivot" below it.

Rifle nodes: Rifle > pivot > stock, barrel > muzzle, scope, bolt (on the bore axis), round.
Gun nodes: Gun > pivot > body, barrel > muzzle, bolt (the charging handle), magazine.
Clips on both: recoil, bolt, reload."""
import os

from artlib import mesh as M
from artlib.anim import STEP, Clip
from artlib.gltf import Material, Node, write_glb


BLUED = Material("GunMetal", (0.12, 0.12, 0.14), metallic=0.9, roughness=0.35)
STEEL = Material("Steel", (0.55, 0.56, 0.58), metallic=1.0, roughness=0.3)
LENS = Material("Lens", (0.2, 0.35, 0.5, 0.6), metallic=0.2, roughness=0.05, alpha="BLEND")
BRASS = Material("Brass", (0.85, 0.65, 0.25), metallic=1.0, roughness=0.35)
POLYMER = Material("Polymer", (0.18, 0.2, 0.16), roughness=0.7)
WALNUT = Material("Walnut", (0.42, 0.22, 0.09), roughness=0.45)  # an oiled stock, no plank seams
BORE_Y = 0.06  # the bore axis above the grip


def _along_z(m):
    return m.rotated(x=90)


def rifle():
    # Stock profile in (length, height), turned to run along Z.
    stock = M.extrude([(-0.42, -0.05), (-0.38, -0.14), (-0.05, -0.09), (0.02, -0.02), (0.46, 0.0), (0.46, 0.035),
                       (0.05, 0.045), (-0.1, 0.045), (-0.42, 0.04)], 0.05).rotated(y=-90).moved(0, 0.03, 0)
    receiver = M.box(0.045, 0.05, 0.26, 0, BORE_Y, 0.12)
    barrel = _along_z(M.cylinder(0.012, 0.55, 10, top_radius=0.01)).moved(0, BORE_Y, 0.25)
    trigger_guard = M.lathe([(0.03, 0), (0.03, 0.006)], 10, arc=180, cap_bottom=False, cap_top=False).rotated(z=90).moved(0, 0.02, 0.03)
    scope_tube = _along_z(M.lathe([(0.022, -0.02), (0.022, 0.0), (0.015, 0.04), (0.015, 0.2), (0.024, 0.25), (0.024, 0.28)], 12,
                                  cap_bottom=True, cap_top=True)).moved(0, 0, 0)
    mounts = [M.box(0.02, 0.045, 0.02, 0, -0.04, z) for z in (0.06, 0.19)]
    lens_front = _along_z(M.disc(0.021, 12, 0.0, up=True)).moved(0, 0, 0.281)
    lens_back = _along_z(M.disc(0.019, 12, 0.0, up=False)).moved(0, 0, -0.021)
    bolt_body = _along_z(M.cylinder(0.014, 0.12, 8))
    bolt_handle = M.tube_between((0, 0, 0.02), (-0.06, -0.02, 0.0), 0.006, 6)
    bolt_knob = M.sphere(0.012, 8, 5).moved(-0.062, -0.022, 0.0)
    round_ = _along_z(M.merge([M.cylinder(0.005, 0.04, 6), M.cylinder(0.003, 0.012, 6, y=0.04, top_radius=0.001)]))
    top = Node("Rifle")
    root = top.add(Node("pivot"))
    root.add(Node("stock", parts=[(WALNUT, stock)]))
    bn = root.add(Node("barrel", parts=[(BLUED, M.merge([receiver, barrel])), (STEEL, trigger_guard)]))
    bn.add(Node("muzzle", translation=(0, BORE_Y, 0.8)))
    root.add(Node("scope", translation=(0, BORE_Y + 0.07, 0.05), parts=[(BLUED, M.merge([scope_tube] + mounts)),
                                                                        (LENS, M.merge([lens_front, lens_back]))]))
    root.add(Node("bolt", translation=(0, BORE_Y, 0.02), parts=[(STEEL, M.merge([bolt_body, bolt_handle])), (BLUED, bolt_knob)]))
    root.add(Node("round", translation=(0, BORE_Y, 0.1), scale=(0.001, 0.001, 0.001), parts=[(BRASS, round_)]))
    rest = {"pivot": (0, 0, 0), "bolt": (0, BORE_Y, 0.02), "round": (0, BORE_Y, 0.1)}
    return top, _rifle_clips(rest)


def _recoil(rest, root):
    c = Clip("recoil", 0.35, rest, loop=False)
    c.offset(root, [(0, (0, 0, 0)), (0.04, (0, 0.01, -0.06)), (0.15, (0, 0.004, -0.02)), (0.35, (0, 0, 0))])
    c.rotate(root, [(0, (0, 0, 0)), (0.04, (-7, 0, 0)), (0.15, (-2, 0, 0)), (0.35, (0, 0, 0))])
    return c


def _rifle_clips(rest):
    bolt = Clip("bolt", 0.9, rest, loop=False)  # lift, pull back, push forward, turn down
    bolt.rotate("bolt", [(0, (0, 0, 0)), (0.15, (0, 0, -70)), (0.6, (0, 0, -70)), (0.75, (0, 0, 0)), (0.9, (0, 0, 0))])
    bolt.offset("bolt", [(0, (0, 0, 0)), (0.15, (0, 0, 0)), (0.35, (0, 0, -0.09)), (0.6, (0, 0, 0)), (0.9, (0, 0, 0))])
    reload = Clip("reload", 1.8, rest, loop=False)  # bolt open, a round pushed in, bolt closed
    reload.rotate("bolt", [(0, (0, 0, 0)), (0.2, (0, 0, -70)), (1.4, (0, 0, -70)), (1.6, (0, 0, 0)), (1.8, (0, 0, 0))])
    reload.offset("bolt", [(0, (0, 0, 0)), (0.2, (0, 0, 0)), (0.4, (0, 0, -0.09)), (1.2, (0, 0, -0.09)), (1.4, (0, 0, 0)), (1.8, (0, 0, 0))])
    reload.scale("round", [(0, (0.001,) * 3), (0.5, (1, 1, 1)), (1.2, (0.001,) * 3)], interpolation=STEP)
    reload.offset("round", [(0, (-0.08, 0.05, -0.05)), (0.5, (-0.08, 0.05, -0.05)), (0.8, (0, 0.02, -0.04)),
                            (1.1, (0, 0, 0)), (1.8, (0, 0, 0))])
    return [_recoil(rest, "pivot"), bolt, reload]


def gun():
    body = M.merge([M.box(0.05, 0.08, 0.36, 0, BORE_Y - 0.005, 0.1),
                    M.extrude([(-0.035, 0.02), (0.0, 0.02), (0.03, -0.12), (-0.005, -0.12)], 0.04).rotated(y=-90).moved(0, 0.0, 0.0),
                    M.box(0.04, 0.07, 0.28, 0, 0.04, -0.22)])
    grip = M.extrude([(-0.02, 0.03), (0.02, 0.03), (0.0, -0.1), (-0.04, -0.1)], 0.035).rotated(y=-90)
    hand_guard = _along_z(M.cylinder(0.028, 0.2, 8)).moved(0, BORE_Y, 0.28)
    barrel = _along_z(M.cylinder(0.01, 0.2, 8)).moved(0, BORE_Y, 0.46)
    sight = M.box(0.012, 0.035, 0.03, 0, BORE_Y + 0.045, 0.36)
    rail = M.box(0.03, 0.02, 0.2, 0, BORE_Y + 0.045, 0.05)
    handle = M.box(0.03, 0.015, 0.03, 0, 0, 0)
    mag = M.extrude([(-0.02, 0.0), (0.02, 0.0), (0.035, -0.16), (-0.005, -0.17)], 0.03).rotated(y=-90)
    top = Node("Gun")
    root = top.add(Node("pivot"))
    root.add(Node("body", parts=[(POLYMER, M.merge([body, grip, hand_guard])), (BLUED, M.merge([sight, rail]))]))
    bn = root.add(Node("barrel", parts=[(BLUED, barrel)]))
    bn.add(Node("muzzle", translation=(0, BORE_Y, 0.66)))
    root.add(Node("bolt", translation=(0.03, BORE_Y + 0.01, 0.12), parts=[(STEEL, handle)]))
    root.add(Node("magazine", translation=(0, 0.02, 0.14), parts=[(BLUED, mag)]))
    rest = {"pivot": (0, 0, 0), "bolt": (0.03, BORE_Y + 0.01, 0.12), "magazine": (0, 0.02, 0.14)}
    bolt = Clip("bolt", 0.5, rest, loop=False)
    bolt.offset("bolt", [(0, (0, 0, 0)), (0.2, (0, 0, -0.1)), (0.3, (0, 0, -0.1)), (0.4, (0, 0, 0)), (0.5, (0, 0, 0))])
    reload = Clip("reload", 1.6, rest, loop=False)
    reload.offset("magazine", [(0, (0, 0, 0)), (0.3, (0, -0.25, 0.02)), (0.9, (0, -0.25, 0.02)), (1.1, (0, 0, 0)), (1.6, (0, 0, 0))])
    reload.rotate("pivot", [(0, (0, 0, 0)), (0.3, (0, 0, 20)), (1.1, (0, 0, 20)), (1.4, (0, 0, 0)), (1.6, (0, 0, 0))])
    reload.offset("bolt", [(0, (0, 0, 0)), (1.2, (0, 0, 0)), (1.35, (0, 0, -0.1)), (1.45, (0, 0, 0)), (1.6, (0, 0, 0))])
    rec = _recoil(rest, "pivot")
    rec.offset("bolt", [(0, (0, 0, 0)), (0.03, (0, 0, -0.08)), (0.08, (0, 0, 0)), (0.35, (0, 0, 0))])
    return top, [rec, bolt, reload]


def build(out):
    written = []
    for name, fn in (("Rifle", rifle), ("Gun", gun)):
        root, clips = fn()
        path = os.path.join(out, name + ".glb")
        write_glb(path, root, clips)
        written.append(path)
    return written
