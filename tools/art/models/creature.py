"""The hostile creature: a hunched, horned brute built from rigid body parts, each its own node
with its own mesh so a hit can tell which part it struck (head, torso, arm.L/R, forearm.L/R,
leg.L/R). Hierarchy: Creature > root > torso > head, arm.X > forearm.X; root > leg.X.
Clips: walk (root motion 1.1 m/s), attack, rest, die (once, ends lying)."""
import os

from artlib import mesh as M
from artlib.anim import Clip, wave
from artlib.gltf import Material, Node, write_glb

HIDE = Material("CreatureHide", (0.32, 0.42, 0.25), roughness=0.8)
BELLY = Material("CreatureBelly", (0.55, 0.55, 0.35), roughness=0.8)
HORN = Material("CreatureHorn", (0.85, 0.8, 0.65), roughness=0.5)
EYE = Material("CreatureEye", (1.0, 0.35, 0.05), roughness=0.3, emissive=(1.0, 0.3, 0.0))
CLAW = Material("CreatureClaw", (0.15, 0.12, 0.1), roughness=0.5)
TOOTH = Material("CreatureTooth", (0.95, 0.92, 0.8), roughness=0.4)


def creature():
    root = Node("Creature")
    base = root.add(Node("root"))
    torso = base.add(Node("torso", translation=(0, 1.0, 0), parts=[
        (HIDE, M.jitter(M.ellipsoid(0.36, 0.42, 0.3, 10, 7), 0.02, 3).moved(0, 0.3, 0.02).flat()),
        (BELLY, M.ellipsoid(0.26, 0.3, 0.1, 8, 5).moved(0, 0.22, 0.22))]))
    head = torso.add(Node("head", translation=(0, 0.72, 0.16), parts=[
        (HIDE, M.jitter(M.ellipsoid(0.2, 0.18, 0.2, 10, 6), 0.015, 5).flat()),
        (EYE, M.merge([M.sphere(0.035, 6, 4).moved(0.08 * sx, 0.04, 0.17) for sx in (1, -1)])),
        (HORN, M.merge([M.tube_between((0.12 * sx, 0.1, 0), (0.26 * sx, 0.3, -0.08), 0.04, 6, 0.005) for sx in (1, -1)])),
        (TOOTH, M.merge([M.cylinder(0.015, 0.05, 4, y=-0.1, top_radius=0.0).moved(0.06 * sx, 0, 0.16) for sx in (1, -1)])),
        (CLAW, M.box(0.16, 0.03, 0.04, 0, -0.07, 0.17))]))
    del head
    for side, sx in (("L", 1), ("R", -1)):
        arm = torso.add(Node("arm." + side, translation=(0.38 * sx, 0.52, 0), parts=[
            (HIDE, M.capsule_between((0, 0, 0), (0.05 * sx, -0.42, 0.02), 0.11, 8, 4, 0.085))]))
        arm.add(Node("forearm." + side, translation=(0.05 * sx, -0.42, 0.02), parts=[
            (HIDE, M.capsule_between((0, 0, 0), (0, -0.4, 0.05), 0.08, 8, 4, 0.1)),
            (CLAW, M.merge([M.cylinder(0.02, 0.1, 4, top_radius=0.0).rotated(x=180).moved(dx, -0.48, 0.08) for dx in (-0.05, 0, 0.05)]))]))
        base.add(Node("leg." + side, translation=(0.18 * sx, 1.0, 0), parts=[
            (HIDE, M.capsule_between((0, 0, 0), (0.02 * sx, -0.55, 0.05), 0.13, 8, 4, 0.09)),
            (HIDE, M.capsule_between((0.02 * sx, -0.55, 0.05), (0.02 * sx, -0.92, -0.02), 0.09, 8, 4, 0.07)),
            (CLAW, M.ellipsoid(0.09, 0.06, 0.16, 8, 4).moved(0.02 * sx, -0.95, 0.06))]))
    rest = {"root": (0, 0, 0), "torso": (0, 1.0, 0), "head": (0, 0.72, 0.16), "arm.L": (0.38, 0.52, 0),
            "arm.R": (-0.38, 0.52, 0), "leg.L": (0.18, 1.0, 0), "leg.R": (-0.18, 1.0, 0),
            "forearm.L": (0.05, -0.42, 0.02), "forearm.R": (-0.05, -0.42, 0.02)}
    return root, _clips(rest)


def _clips(rest):
    walk = Clip("walk", 1.2, rest)
    walk.offset("root", [(0, (0, 0, 0)), (1.2, (0, 0, 1.1 * 1.2))])
    walk.offset_cycle("torso", lambda p: (0, -abs(wave(p, 0.04, 0.25)), 0), keys=12)
    walk.rotate_cycle("torso", lambda p: (25, wave(p, 8), wave(p, 6)), keys=12)
    walk.rotate_cycle("head", lambda p: (-20, wave(p, -6), 0), keys=12)
    for side, ph in (("L", 0.0), ("R", 0.5)):
        walk.rotate_cycle("leg." + side, lambda p, ph=ph: (-wave(p + ph, 28), 0, 0), keys=12)
        walk.rotate_cycle("arm." + side, lambda p, ph=ph: (wave(p + ph, 25) - 20, 0, 0), keys=12)
        walk.rotate_cycle("forearm." + side, lambda p, ph=ph: (-25 + wave(p + ph, 10), 0, 0), keys=12)
    attack = Clip("attack", 1.0, rest, loop=False)
    attack.rotate("torso", [(0, (25, 0, 0)), (0.35, (5, -30, 0)), (0.55, (40, 25, 0)), (1.0, (25, 0, 0))])
    attack.rotate("arm.R", [(0, (-20, 0, 0)), (0.35, (-160, 0, -30)), (0.55, (-40, 0, 10)), (1.0, (-20, 0, 0))])
    attack.rotate("forearm.R", [(0, (-25, 0, 0)), (0.35, (-60, 0, 0)), (0.55, (-5, 0, 0)), (1.0, (-25, 0, 0))])
    attack.rotate("arm.L", [(0, (-20, 0, 0)), (0.35, (10, 0, 20)), (0.55, (-30, 0, 10)), (1.0, (-20, 0, 0))])
    attack.rotate("head", [(0, (-20, 0, 0)), (0.35, (-35, 0, 0)), (0.55, (-5, 0, 0)), (1.0, (-20, 0, 0))])
    rest_c = Clip("rest", 3.0, rest)  # squatting, breathing slowly
    rest_c.offset_cycle("torso", lambda p: (0, -0.45 + wave(p, 0.015), 0), keys=8)
    rest_c.rotate_cycle("torso", lambda p: (30 + wave(p, 3), 0, 0), keys=8)
    rest_c.rotate_cycle("head", lambda p: (-10 + wave(p, 4, 0.2), wave(p, 15), 0), keys=8)
    for side, sx in (("L", 1), ("R", -1)):
        rest_c.offset_cycle("leg." + side, lambda p: (0, -0.45, 0), keys=2)
        rest_c.rotate_cycle("leg." + side, lambda p, sx=sx: (-80, 0, 10 * sx), keys=2)
        rest_c.rotate_cycle("arm." + side, lambda p: (-50, 0, 0), keys=2)
        rest_c.rotate_cycle("forearm." + side, lambda p: (-40, 0, 0), keys=2)
    die = Clip("die", 1.5, rest, loop=False)  # staggers, falls forward, lies still
    die.offset("root", [(0, (0, 0, 0)), (0.4, (0, 0, 0.05)), (1.1, (0, 0, 0.3)), (1.5, (0, 0, 0.3))])
    die.offset("torso", [(0, (0, 0, 0)), (0.4, (0, -0.1, 0)), (1.1, (0, -0.75, 0.4)), (1.5, (0, -0.78, 0.4))])
    die.rotate("torso", [(0, (25, 0, 0)), (0.4, (-15, 10, 0)), (1.1, (85, 0, 10)), (1.5, (88, 0, 10))])
    die.rotate("head", [(0, (-20, 0, 0)), (0.4, (-40, 0, 0)), (1.1, (-30, 30, 0)), (1.5, (-30, 35, 0))])
    for side, sx in (("L", 1), ("R", -1)):
        die.offset("leg." + side, [(0, (0, 0, 0)), (0.4, (0, -0.1, 0)), (1.1, (0, -0.75, 0.0)), (1.5, (0, -0.78, 0.0))])
        die.rotate("leg." + side, [(0, (0, 0, 0)), (0.4, (-30, 0, 0)), (1.1, (80, 0, 10 * sx)), (1.5, (85, 0, 10 * sx))])
        die.rotate("arm." + side, [(0, (-20, 0, 0)), (0.6, (-100, 0, 40 * sx)), (1.1, (-150, 0, 60 * sx)), (1.5, (-150, 0, 60 * sx))])
    return [walk, attack, rest_c, die]


def build(out):
    root, clips = creature()
    path = os.path.join(out, "Creature.glb")
    write_glb(path, root, clips)
    return [path]
