#!/bin/sh
# The village engine fixtures in the real binary, headless at --dt 0.02 --seed 1:
# root motion through the mover (a step, a wall, a ledge, root motion off) and a
# ragdoll that goes dynamic, falls and keeps its joints. Also --check of the fixtures.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
FIX="$HERE/fixtures"

# run NAME SCENE FRAMES [ARGS...]: the state dump in $TMP/NAME.json, stderr in $TMP/NAME.err.
run() {
    name="$1"; scene="$2"; frames="$3"; shift 3
    "$BIN" --headless --assets "$FIX" --scene "$scene" --frames "$frames" --dt 0.02 --seed 1 --dump-state "$@" \
        >"$TMP/$name.json" 2>"$TMP/$name.err"
    ran "$name" $? "$TMP/$name.err"
}

"$BIN" --assets "$FIX" --check >"$TMP/check.out" 2>&1 || { echo "FAIL: --check of the fixtures"; cat "$TMP/check.out"; fail=1; }

# Root motion, mid-way (frame 95: the ledge walker is falling) and at 4 s.
run walk95 RootMotionWalk 95
expect walk95 '
not mover("LedgeWalker")["isGrounded"]
0.3 < mover("LedgeWalker")["position"][1] < 1.9
mover("LedgeWalker")["fallSpeed"] > 1
mover("LedgeWalker")["velocity"][1] < -1
'
run walk200 RootMotionWalk 200
expect walk200 '
abs(mover("StepClimber")["position"][1] - 0.25) < 0.03
abs(mover("StepClimber")["position"][2] - 6.0) < 0.05
mover("StepClimber")["isGrounded"]
mover("WallSlider")["position"][2] < 2.25 - 0.4 + 0.01
mover("WallSlider")["position"][0] > 12.5
abs(mover("WallSlider")["velocity"][2]) < 1e-3 and mover("WallSlider")["velocity"][0] > 0.9
abs(mover("LedgeWalker")["position"][1]) < 0.03
mover("LedgeWalker")["isGrounded"] and mover("LedgeWalker")["fallSpeed"] == 0
mover("LedgeWalker")["position"][2] > 4
mover("Standing")["position"] == [30, 0.02, 0] or max(abs(a - b) for a, b in zip(mover("Standing")["position"], [30, 0.02, 0])) < 1e-6
'

# Ragdoll: kinematic until the press at frame 10, then 200 frames dynamic.
run still RagdollFall 9 --input "$HERE/input/ragdoll_fall.json"
expect still '
body("Figure/Pelvis")["isKinematic"] and body("Figure/Pelvis/Spine/Head")["isKinematic"]
abs(obj("Figure/Pelvis")["position"][1] - 1.5) < 1e-4
'
run fall RagdollFall 210 --input "$HERE/input/ragdoll_fall.json"
python3 - "$TMP/still.json" "$TMP/fall.json" <<'PY' || fail=1
import json, math, sys
def load(p):
    t = open(p).read()
    return json.loads(t[t.index("{"):])
before, after = load(sys.argv[1]), load(sys.argv[2])
ok = True
def bad(msg):
    global ok
    print("FAIL: ragdoll: " + msg)
    ok = False
# No NaN or infinity anywhere: JSON writes them as null, or as words some writers use.
def finite(v, where):
    if isinstance(v, float) and not math.isfinite(v): bad("%s is %r" % (where, v))
    elif isinstance(v, dict):
        for k, x in v.items(): finite(x, where + "." + k)
    elif isinstance(v, list):
        for i, x in enumerate(v): finite(x, "%s[%d]" % (where, i))
finite(after, "dump")
for o in after["objects"]:
    for key in ("position", "rotation"):
        if any(x is None for x in o[key]): bad(o["path"] + " " + key + " is not a number")
# Euler degrees, applied Z, then X, then Y.
def rotate(euler, v, inverse=False):
    x, y, z = (math.radians(a) for a in euler)
    def rz(v, a): return (v[0]*math.cos(a) - v[1]*math.sin(a), v[0]*math.sin(a) + v[1]*math.cos(a), v[2])
    def rx(v, a): return (v[0], v[1]*math.cos(a) - v[2]*math.sin(a), v[1]*math.sin(a) + v[2]*math.cos(a))
    def ry(v, a): return (v[0]*math.cos(a) + v[2]*math.sin(a), v[1], -v[0]*math.sin(a) + v[2]*math.cos(a))
    return rz(rx(ry(v, -y), -x), -z) if inverse else ry(rx(rz(v, z), x), y)
def local_of(state, path):
    objs = {o["path"]: o for o in state["objects"]}
    o, p = objs[path], objs[path.rsplit("/", 1)[0]]
    d = [a - b for a, b in zip(o["position"], p["position"])]
    return rotate(p["rotation"], d, inverse=True)
def parts(state):
    return [o["path"] for o in state["objects"] if any(c["type"] == "RigidBody" for c in o["components"])]
names = parts(after)
if len(names) != 11: bad("%d bodies, not 11" % len(names))
for path in names:
    b = next(c for c in {o["path"]: o for o in after["objects"]}[path]["components"] if c["type"] == "RigidBody")
    if b["fields"]["isKinematic"]: bad(path + " is still kinematic")
    y = {o["path"]: o for o in after["objects"]}[path]["position"][1]
    if not (-0.05 < y < 0.6): bad("%s at height %.3f: did not fall onto the ground" % (path, y))
    if path == "Figure/Pelvis": continue
    gap = math.dist(local_of(before, path), local_of(after, path))
    if gap > 0.05: bad("%s is %.3f m from its joint anchor" % (path, gap))
sys.exit(0 if ok else 1)
PY

# Terrain: a walker dropped onto the hills walks down on the heightfield's surface; the lake has its volume.
run terrain TerrainAndWater 300
python3 - "$TMP/terrain.json" <<'PY' || fail=1
import json, math, sys
t = open(sys.argv[1]).read()
state = json.loads(t[t.index("{"):])
objs = {o["path"]: o for o in state["objects"]}
field = next(c["fields"] for c in objs["Terrain"]["components"] if c["type"] == "Heightfield")
origin = objs["Terrain"]["position"]
def height(x, z):
    gx, gz = (x - origin[0]) / field["cellSize"], (z - origin[2]) / field["cellSize"]
    i, j = int(gx), int(gz)
    fx, fz = gx - i, gz - j
    h = lambda a, b: field["heights"][b * field["columns"] + a]
    if fx + fz <= 1:
        return h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i, j + 1) - h(i, j)) * fz
    return h(i + 1, j + 1) + (h(i, j + 1) - h(i + 1, j + 1)) * (1 - fx) + (h(i + 1, j) - h(i + 1, j + 1)) * (1 - fz)
ok = True
hiker = objs["Hiker"]
mover = next(c["fields"] for c in hiker["components"] if c["type"] == "CharacterMover")
x, y, z = hiker["position"]
if abs(y - height(x, z)) > 0.05:
    print("FAIL: terrain: the hiker at %.3f, the surface at %.3f" % (y, height(x, z))); ok = False
if not mover["isGrounded"] or math.dist((x, z), (-25, -25)) < 5:
    print("FAIL: terrain: the hiker is not walking on the ground: %s" % mover); ok = False
volume = objs.get("Lake/WaterVolume")
if not volume or volume["tag"] != "underWater":
    print("FAIL: terrain: the lake has no underWater volume"); ok = False
sys.exit(0 if ok else 1)
PY

finish fixtures
