"""Clips for the humanoid skeleton. Angles in degrees on the bind pose (arms hanging, facing
+Z, left at +X): about X negative swings a limb forward, positive bends a knee back; about Z
positive lifts the left arm sideways (negative the right one).

Locomotion clips carry root motion on the "root" joint (its translation moves at the gait's
speed, linearly over the clip); everything else moves below the hips."""
from artlib.anim import STEP, Clip, ease, wave

SIDES = (("L", 1), ("R", -1))


def idle(rest, length=2.4):
    c = Clip("idle", length, rest)
    c.rotate_cycle("spine", lambda p: (wave(p, 1.2), 0, 0))
    c.rotate_cycle("chest", lambda p: (wave(p, 1.5, 0.1), 0, wave(p, 0.8)))
    c.rotate_cycle("head", lambda p: (wave(p, 2, 0.3), wave(p, 6, 0.2), 0))
    c.offset_cycle("hips", lambda p: (wave(p, 0.006), wave(2 * p, 0.004), 0))
    for s, sx in SIDES:
        c.rotate_cycle("upperArm." + s, lambda p, sx=sx: (wave(p, 3, 0.25), 0, sx * (6 + wave(p, 1.5))))
        c.rotate_cycle("lowerArm." + s, lambda p: (-8 + wave(p, 2), 0, 0))
    return c


def scared_idle(rest, length=1.2):
    c = Clip("scaredIdle", length, rest)
    shake = 6  # fast trembling over the slow breathing
    c.offset_cycle("hips", lambda p: (0, -0.05 + wave(shake * p, 0.004), -0.02), keys=24)
    c.rotate_cycle("spine", lambda p: (14 + wave(p, 2), 0, 0), keys=12)
    c.rotate_cycle("chest", lambda p: (10 + wave(shake * p, 1.5), wave(p, 3), 0), keys=24)
    c.rotate_cycle("neck", lambda p: (-10, 0, 0), keys=2)
    c.rotate_cycle("head", lambda p: (-8 + wave(shake * p, 2), wave(p, 18), 0), keys=24)
    for s, sx in SIDES:
        c.rotate_cycle("upperArm." + s, lambda p, sx=sx: (-55 + wave(shake * p, 3), -15 * sx, 22 * sx), keys=24)
        c.rotate_cycle("lowerArm." + s, lambda p: (-105 + wave(shake * p, 4, 0.3), 0, 0), keys=24)
        c.rotate_cycle("hand." + s, lambda p, sx=sx: (-20, 0, -15 * sx), keys=2)
        c.rotate_cycle("upperLeg." + s, lambda p, sx=sx: (-22, 0, 3 * sx), keys=2)
        c.rotate_cycle("lowerLeg." + s, lambda p: (30, 0, 0), keys=2)
        c.rotate_cycle("foot." + s, lambda p: (-8, 0, 0), keys=2)
    return c


def win(rest, length=1.0):
    """The cheer: hops with both arms up and waving."""
    c = Clip("win", length, rest)
    hop = lambda p: abs(wave(p, 1.0, 0.0))  # noqa: E731  two hops per clip
    c.offset_cycle("hips", lambda p: (0, 0.13 * hop(p) - 0.02, 0), keys=16)
    c.rotate_cycle("spine", lambda p: (-6, 0, 0), keys=2)
    c.rotate_cycle("chest", lambda p: (-6 + wave(2 * p, 3), 0, wave(p, 4)), keys=16)
    c.rotate_cycle("head", lambda p: (-18, wave(p, 10), 0), keys=16)
    for s, sx in SIDES:
        c.rotate_cycle("upperArm." + s, lambda p, sx=sx: (-10, 0, sx * (150 + wave(2 * p, 15, 0.25 if sx > 0 else 0.75))), keys=16)
        c.rotate_cycle("lowerArm." + s, lambda p: (-25 + wave(2 * p, 15), 0, 0), keys=16)
        c.rotate_cycle("upperLeg." + s, lambda p: (-30 * (1 - hop(p)) - 5, 0, 0), keys=16)
        c.rotate_cycle("lowerLeg." + s, lambda p: (45 * (1 - hop(p)) + 10, 0, 0), keys=16)
        c.rotate_cycle("foot." + s, lambda p: (-15 * (1 - hop(p)), 0, 0), keys=16)
    return c


def hit(rest, length=0.7):
    """A flinch back that recovers: plays once."""
    c = Clip("hit", length, rest, loop=False)
    jolt = lambda t: (min(t / 0.15, 1.0)) * (1 - ease((t - 0.15) / 0.85)) if t > 0 else 0.0  # noqa: E731
    c.offset_curve("hips", lambda t: (0, -0.03 * jolt(t), -0.07 * jolt(t)), keys=10)
    c.rotate_curve("spine", lambda t: (-14 * jolt(t), 0, 6 * jolt(t)), keys=10)
    c.rotate_curve("chest", lambda t: (-10 * jolt(t), 8 * jolt(t), 0), keys=10)
    c.rotate_curve("head", lambda t: (-25 * jolt(t), -10 * jolt(t), 10 * jolt(t)), keys=10)
    for s, sx in SIDES:
        c.rotate_curve("upperArm." + s, lambda t, sx=sx: (-30 * jolt(t), 0, sx * (6 + 40 * jolt(t))), keys=10)
        c.rotate_curve("lowerArm." + s, lambda t: (-8 - 50 * jolt(t), 0, 0), keys=10)
        c.rotate_curve("upperLeg." + s, lambda t: (-10 * jolt(t), 0, 0), keys=10)
        c.rotate_curve("lowerLeg." + s, lambda t: (20 * jolt(t), 0, 0), keys=10)
    return c


def fall(rest, length=1.4):
    """Knees give, then the body falls on its back and stays there: plays once, ends lying."""
    c = Clip("fall", length, rest, loop=False)
    hy = rest["hips"][1]
    c.offset("hips", [(0, (0, 0, 0)), (0.3, (0, 0.78 - hy, -0.05)), (0.8, (0, 0.4 - hy, -0.35)),
                      (1.1, (0, 0.13 - hy, -0.55)), (1.25, (0, 0.16 - hy, -0.56)), (1.4, (0, 0.13 - hy, -0.56))])
    c.rotate("hips", [(0, (0, 0, 0)), (0.3, (-8, 0, 0)), (0.8, (-60, 0, 5)), (1.1, (-90, 0, 3)), (1.4, (-90, 0, 3))])
    c.rotate("spine", [(0, (0, 0, 0)), (0.3, (15, 0, 0)), (0.8, (10, 0, 0)), (1.1, (0, 0, 0)), (1.4, (0, 0, 0))])
    c.rotate("head", [(0, (0, 0, 0)), (0.5, (20, 0, 0)), (1.1, (25, 0, 0)), (1.25, (-5, 0, 0)), (1.4, (0, 25, 0))])
    for s, sx in SIDES:
        c.rotate("upperArm." + s, [(0, (0, 0, 6 * sx)), (0.3, (-40, 0, 30 * sx)), (0.8, (-20, 0, 70 * sx)),
                                   (1.1, (0, 0, 80 * sx)), (1.4, (0, 0, 75 * sx))])
        c.rotate("lowerArm." + s, [(0, (-8, 0, 0)), (0.5, (-40, 0, 0)), (1.1, (-20, 0, 0)), (1.4, (-15, 0, 0))])
        c.rotate("upperLeg." + s, [(0, (0, 0, 0)), (0.3, (-40, 0, 0)), (0.8, (-50, 0, 4 * sx)), (1.1, (-15, 0, 8 * sx)), (1.4, (-5, 0, 8 * sx))])
        c.rotate("lowerLeg." + s, [(0, (0, 0, 0)), (0.3, (70, 0, 0)), (0.8, (60, 0, 0)), (1.1, (20, 0, 0)), (1.4, (10, 0, 0))])
    return c


def locomotion(name, rest, length, speed, stride, knee, arm, lean=0.0, direction=(0, 0, 1), bounce=0.02, elbow=-15):
    """A gait cycle: legs swing by `stride` degrees, opposite arms by `arm`; the root moves
    `speed` m/s along `direction` (root motion)."""
    c = Clip(name, length, rest)
    dx, _, dz = direction
    d = speed * length
    c.offset("root", [(0, (0, 0, 0)), (length, (dx * d, 0, dz * d))])
    sideways = abs(dx) > 0
    c.offset_cycle("hips", lambda p: (0, -bounce * abs(wave(p, 1, 0.25)), 0), keys=16)
    c.rotate_cycle("hips", lambda p: (0, wave(p, 0 if sideways else 6), wave(p, 3)), keys=16)
    c.rotate_cycle("spine", lambda p: (lean, wave(p, 0 if sideways else -5), 0), keys=16)
    c.rotate_cycle("head", lambda p: (-lean * 0.6, 0, 0), keys=2)
    for s, sx in SIDES:
        ph = 0.0 if sx > 0 else 0.5
        if sideways:
            c.rotate_cycle("upperLeg." + s, lambda p, ph=ph: (0, 0, dx * wave(p + ph, stride) + 2 * sx), keys=16)
        else:
            c.rotate_cycle("upperLeg." + s, lambda p, ph=ph: (-wave(p + ph, stride) - lean * 0.5, 0, 0), keys=16)
        c.rotate_cycle("lowerLeg." + s, lambda p, ph=ph: (knee * max(0.0, wave(p + ph, 1, -0.25)) + 5, 0, 0), keys=16)
        c.rotate_cycle("foot." + s, lambda p, ph=ph: (-0.35 * wave(p + ph, stride), 0, 0), keys=16)
        c.rotate_cycle("upperArm." + s, lambda p, ph=ph, sx=sx: (wave(p + ph, arm), 0, 7 * sx), keys=16)
        c.rotate_cycle("lowerArm." + s, lambda p, ph=ph: (elbow - abs(wave(p + ph, 10)), 0, 0), keys=16)
    return c


def walk(rest):
    return locomotion("walk", rest, 1.0, 1.4, 24, 40, 20)


def run(rest):
    return locomotion("run", rest, 0.66, 4.0, 42, 90, 40, lean=12, bounce=0.05, elbow=-75)


def strafe(rest, name, sx):
    return locomotion(name, rest, 0.8, 1.3, 16, 25, 6, direction=(sx, 0, 0), bounce=0.015)


def jump(rest, length=0.9):
    """A jump on the spot: crouch, up 0.45 m (root), land."""
    c = Clip("jump", length, rest, loop=False)
    c.offset("root", [(0, (0, 0, 0)), (0.2, (0, 0, 0)), (0.45, (0, 0.45, 0)), (0.7, (0, 0, 0)), (0.9, (0, 0, 0))])
    c.offset("hips", [(0, (0, 0, 0)), (0.2, (0, -0.15, 0)), (0.35, (0, 0, 0)), (0.7, (0, -0.12, 0)), (0.9, (0, 0, 0))])
    for s, sx in SIDES:
        c.rotate("upperLeg." + s, [(0, (0, 0, 0)), (0.2, (-45, 0, 0)), (0.35, (5, 0, 0)), (0.5, (-40, 0, 0)), (0.7, (-40, 0, 0)), (0.9, (0, 0, 0))])
        c.rotate("lowerLeg." + s, [(0, (0, 0, 0)), (0.2, (80, 0, 0)), (0.35, (5, 0, 0)), (0.5, (60, 0, 0)), (0.7, (70, 0, 0)), (0.9, (0, 0, 0))])
        c.rotate("foot." + s, [(0, (0, 0, 0)), (0.2, (-35, 0, 0)), (0.35, (30, 0, 0)), (0.7, (-25, 0, 0)), (0.9, (0, 0, 0))])
        c.rotate("upperArm." + s, [(0, (0, 0, 6 * sx)), (0.2, (40, 0, 10 * sx)), (0.45, (-140, 0, 20 * sx)), (0.7, (-40, 0, 30 * sx)), (0.9, (0, 0, 6 * sx))])
    return c


def vault(rest, length=1.0):
    """Over a waist-high wall: the root rises 0.95 m and moves 1.6 m forward; the left hand
    pushes off the top, legs swing over to the right."""
    c = Clip("vault", length, rest, loop=False)
    c.offset("root", [(0, (0, 0, 0)), (0.25, (0, 0.35, 0.45)), (0.5, (0, 0.95, 0.9)), (0.75, (0, 0.45, 1.35)), (1.0, (0, 0, 1.6))])
    c.rotate("hips", [(0, (0, 0, 0)), (0.25, (20, 0, 0)), (0.5, (35, 0, -35)), (0.75, (10, 0, -10)), (1.0, (0, 0, 0))])
    c.rotate("spine", [(0, (0, 0, 0)), (0.5, (15, 0, 10)), (1.0, (0, 0, 0))])
    c.rotate("upperArm.L", [(0, (0, 0, 6)), (0.25, (-90, 0, 0)), (0.5, (-45, 0, 5)), (0.75, (-30, 0, 30)), (1.0, (0, 0, 6))])
    c.rotate("lowerArm.L", [(0, (-8, 0, 0)), (0.25, (-10, 0, 0)), (0.5, (0, 0, 0)), (1.0, (-8, 0, 0))])
    c.rotate("upperArm.R", [(0, (0, 0, -6)), (0.25, (-60, 0, -20)), (0.5, (-20, 0, -70)), (0.75, (-10, 0, -40)), (1.0, (0, 0, -6))])
    for s, _ in SIDES:
        c.rotate("upperLeg." + s, [(0, (0, 0, 0)), (0.25, (-50, 0, 0)), (0.5, (-80, 0, -20)), (0.75, (-30, 0, -10)), (1.0, (0, 0, 0))])
        c.rotate("lowerLeg." + s, [(0, (0, 0, 0)), (0.25, (70, 0, 0)), (0.5, (30, 0, 0)), (0.75, (40, 0, 0)), (1.0, (0, 0, 0))])
    return c


def swim(rest, length=1.4):
    """Breaststroke, body level in the water, 0.9 m/s root motion; the hips sit at the root so
    the root rides on the water surface."""
    c = Clip("swim", length, rest)
    hy = rest["hips"][1]
    c.offset("root", [(0, (0, 0, 0)), (length, (0, 0, 0.9 * length))])
    c.offset_cycle("hips", lambda p: (0, -hy - 0.05 + wave(p, 0.03), 0), keys=12)
    c.rotate_cycle("hips", lambda p: (80 + wave(p, 4), 0, 0), keys=12)
    c.rotate_cycle("neck", lambda p: (-35, 0, 0), keys=2)
    c.rotate_cycle("head", lambda p: (-30 + wave(p, 8), 0, 0), keys=12)
    for s, sx in SIDES:
        c.rotate("upperArm." + s, [(0, (-170, 0, 5 * sx)), (0.35, (-110, 0, 70 * sx)), (0.6, (-60, 0, 30 * sx)),
                                   (0.85, (-120, 0, 10 * sx)), (length, (-170, 0, 5 * sx))])
        c.rotate("lowerArm." + s, [(0, (0, 0, 0)), (0.35, (-30, 0, 0)), (0.6, (-100, 0, 0)), (0.85, (-60, 0, 0)), (length, (0, 0, 0))])
        c.rotate("upperLeg." + s, [(0, (0, 0, 0)), (0.5, (-5, 0, 0)), (0.8, (-45, 0, 25 * sx)), (1.0, (0, 0, 15 * sx)), (length, (0, 0, 0))])
        c.rotate("lowerLeg." + s, [(0, (0, 0, 0)), (0.5, (30, 0, 0)), (0.8, (100, 0, 0)), (1.0, (0, 0, 0)), (length, (0, 0, 0))])
        c.rotate("foot." + s, [(0, (40, 0, 0)), (0.8, (-20, 0, 0)), (length, (40, 0, 0))])
    return c


def ride(rest, length=0.8):
    """Sitting astride: the seat (hips) sits 0.1 m above the root, so the root goes on the
    horse's mount point; a small bob with the horse's gait."""
    c = Clip("ride", length, rest)
    hy = rest["hips"][1]
    c.offset_cycle("hips", lambda p: (0, 0.1 - hy + abs(wave(p, 0.03)), 0), keys=8)
    c.rotate_cycle("spine", lambda p: (8 + wave(2 * p, 3), 0, 0), keys=8)
    c.rotate_cycle("head", lambda p: (-8 - wave(2 * p, 3), 0, 0), keys=8)
    for s, sx in SIDES:
        # Thighs forward and out round the horse's barrel, shins hanging down its sides.
        c.rotate_cycle("upperLeg." + s, lambda p, sx=sx: (-50, 0, 52 * sx), keys=2)
        c.rotate_cycle("lowerLeg." + s, lambda p, sx=sx: (55 + wave(2 * p, 5), 0, -42 * sx), keys=8)
        c.rotate_cycle("foot." + s, lambda p: (-10, 0, 0), keys=2)
        c.rotate_cycle("upperArm." + s, lambda p, sx=sx: (-35 + wave(2 * p, 4), 0, 8 * sx), keys=8)
        c.rotate_cycle("lowerArm." + s, lambda p: (-55, 0, 0), keys=2)
    return c


def call(rest, length=1.6):
    """Right hand at the mouth calling, left arm waving overhead; plays once and ends at rest."""
    c = Clip("call", length, rest, loop=False)
    up = lambda t: ease(t / 0.2) * (1 - ease((t - 0.8) / 0.2))  # noqa: E731
    c.rotate_curve("chest", lambda t: (-8 * up(t), 0, 0), keys=16)
    c.rotate_curve("head", lambda t: (-12 * up(t), 0, 0), keys=16)
    c.rotate_curve("upperArm.R", lambda t: (-70 * up(t), 0, -6 - 20 * up(t)), keys=16)
    c.rotate_curve("lowerArm.R", lambda t: (-8 - 125 * up(t), 0, 0), keys=16)
    c.rotate_curve("upperArm.L", lambda t: (-10 * up(t), 0, 6 + 150 * up(t)), keys=16)
    c.rotate_curve("lowerArm.L", lambda t: (-8, 0, -35 * up(t) * wave(3 * t, 1.0)), keys=16)
    return c


def talk(rest, length=2.0):
    c = Clip("talk", length, rest)
    c.rotate_cycle("head", lambda p: (wave(2 * p, 6), wave(p, 10), 0), keys=16)
    c.rotate_cycle("chest", lambda p: (0, wave(p, 4), 0), keys=8)
    c.rotate_cycle("upperArm.R", lambda p: (-30 + wave(2 * p, 10), 0, -10), keys=16)
    c.rotate_cycle("lowerArm.R", lambda p: (-70 + wave(2 * p, 20, 0.2), 0, 0), keys=16)
    c.rotate_cycle("upperArm.L", lambda p: (-10 + wave(p, 8, 0.5), 0, 8), keys=8)
    c.rotate_cycle("lowerArm.L", lambda p: (-40 + wave(p, 15), 0, 0), keys=8)
    return c


def work_hammer(rest, length=1.0):
    """The smith's strike: right arm up, down on the anvil, a short rest (STEP keeps the impact
    pose for a beat)."""
    c = Clip("workHammer", length, rest)
    c.rotate("upperArm.R", [(0, (-150, 0, -15)), (0.35, (-160, 0, -15)), (0.5, (-45, 0, -10)), (0.8, (-45, 0, -10)), (1.0, (-150, 0, -15))])
    c.rotate("lowerArm.R", [(0, (-60, 0, 0)), (0.35, (-70, 0, 0)), (0.5, (-25, 0, 0)), (0.8, (-25, 0, 0)), (1.0, (-60, 0, 0))])
    c.rotate("spine", [(0, (4, 0, 0)), (0.35, (0, 0, 0)), (0.5, (16, 0, 0)), (0.8, (16, 0, 0)), (1.0, (4, 0, 0))])
    c.rotate("upperArm.L", [(0, (-40, 0, 10)), (1.0, (-40, 0, 10))])
    c.rotate("lowerArm.L", [(0, (-50, 0, 0)), (1.0, (-50, 0, 0))])
    c.rotate("head", [(0, (10, 0, 0)), (0.5, (20, 0, 0)), (1.0, (10, 0, 0))], interpolation=STEP)
    return c


def work_dig(rest, length=1.6):
    """Hoeing the ground: both arms raise the tool and bring it down in front."""
    c = Clip("workDig", length, rest)
    keys = [(0, 0.0), (0.5, 1.0), (0.8, 0.0), (length, 0.0)]
    lift = lambda: [(t, v) for t, v in keys]  # noqa: E731
    c.rotate("spine", [(t, (25 - 20 * v, 0, 0)) for t, v in lift()])
    c.rotate("chest", [(t, (10 - 5 * v, -15, 0)) for t, v in lift()])
    for s, sx in SIDES:
        c.rotate("upperArm." + s, [(t, (-40 - 100 * v, 0, 5 * sx)) for t, v in lift()])
        c.rotate("lowerArm." + s, [(t, (-30 - 20 * v, 0, 0)) for t, v in lift()])
        c.rotate("upperLeg." + s, [(0, (-10, 0, 0)), (length, (-10, 0, 0))])
        c.rotate("lowerLeg." + s, [(0, (15, 0, 0)), (length, (15, 0, 0))])
    return c


def carry(rest):
    """Walking with a load held in front (1.1 m/s root motion)."""
    c = locomotion("carry", rest, 1.1, 1.1, 20, 35, 0, lean=-4)
    c.channels = [ch for ch in c.channels if not ch.node.startswith(("upperArm", "lowerArm"))]
    for s, sx in SIDES:
        c.rotate("upperArm." + s, [(0, (-40, 0, -8 * sx)), (c.length, (-40, 0, -8 * sx))])
        c.rotate("lowerArm." + s, [(0, (-60, 0, 0)), (c.length, (-60, 0, 0))])
    return c


def person_clips(rest):
    return [idle(rest), scared_idle(rest), win(rest), hit(rest), fall(rest)]


def player_clips(rest):
    return [idle(rest), walk(rest), run(rest), strafe(rest, "strafeLeft", 1), strafe(rest, "strafeRight", -1),
            jump(rest), vault(rest), swim(rest), ride(rest), call(rest), hit(rest), fall(rest)]


def villager_clips(rest):
    return [idle(rest), walk(rest), talk(rest), work_hammer(rest), work_dig(rest), carry(rest), scared_idle(rest)]
