#!/bin/sh
# The village player, the horse, the orbit camera and the creatures in the real binary, headless
# at --dt 0.02 --seed 1 on the fixtures of make_char_fixtures.py and the scripts in input/:
# walking, doorways, vaults, swimming, riding, orbiting, sight, attacks, hits and deaths; then
# the data --check refuses (fixtures/char_rejects) and the scripts over the Village itself.
set -u
BIN="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
FIX="$HERE/fixtures"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail=0
export SDL_AUDIODRIVER=dummy

# run NAME SCENE FRAMES SEED [ARGS...]: dump in $TMP/NAME.json, log in NAME.log, trace in NAME.trace.
run() {
    name="$1"; scene="$2"; frames="$3"; seed="$4"; shift 4
    "$BIN" --headless --assets "$FIX" --scene "$scene" --frames "$frames" --dt 0.02 --seed "$seed" \
        --prefs "$TMP/p.sqlite" --log "$TMP/$name.log" --trace "$TMP/$name.trace" --dump-state "$@" \
        >"$TMP/$name.json" 2>"$TMP/$name.err"
    code=$?
    [ "$code" = 0 ] || { echo "FAIL: $name: exit $code"; tail -5 "$TMP/$name.err"; fail=1; }
    if grep -q "error:" "$TMP/$name.err"; then echo "FAIL: $name: error lines"; grep "error:" "$TMP/$name.err" | head; fail=1; fi
}
# expect NAME 'PYTHON CONDITIONS': comp(path, Type) reads a component's fields (with the object's
# position), objs the objects, log the log lines as (frame, text), trace the trace lines likewise.
expect() {
    python3 - "$TMP" "$1" "$2" <<'PY' || fail=1
import json, math, sys
tmp, name = sys.argv[1], sys.argv[2]
text = open("%s/%s.json" % (tmp, name)).read()
state = json.loads(text[text.index("{"):])
objs = {o["path"]: o for o in state["objects"]}
def lines(kind):
    out = []
    for l in open("%s/%s.%s" % (tmp, name, kind)).read().splitlines():
        frame, _, rest = l.partition(" ")
        out.append((int(frame), rest))
    return out
log, trace = lines("log"), lines("trace")
def comp(path, kind):
    for c in objs[path]["components"]:
        if c["type"] == kind:
            return dict(c["fields"], enabled=c.get("enabled"), position=objs[path]["position"], rotation=objs[path]["rotation"])
    raise KeyError(path + " has no " + kind)
def playing(path):
    return [p["clip"] for p in comp(path, "Animation")["playing"]]
def dist(a, b): return math.dist(a, b)
def flat(a, b): return math.hypot(a[0] - b[0], a[2] - b[2])
roots = [o for o in state["objects"] if "/" not in o["path"]]
ok = True
for line in sys.argv[3].strip().splitlines():
    line = line.strip()
    if line and not eval(line):
        print("FAIL: %s: %s" % (name, line))
        ok = False
sys.exit(0 if ok else 1)
PY
}
IN="$HERE/input"

# Walk: the dog called on frame 11 (E went down on frame 10 outside a doorway: that frame skips
# the probe), the camera turned 90 degrees right, the heading followed it, walking 2 s then running 2 s.
run walk95 CharWalk 95 1 --input "$IN/walk.json"
expect walk95 '
comp("dog", "DogControl")["state"] == "Follow"
any(t.startswith("sound dog") for f, t in trace)
flat(comp("Player", "LocomotionPlayer")["position"], [0, 0, 0]) < 0.05
'
run walk199 CharWalk 199 1 --input "$IN/walk.json"
expect walk199 '
{"mouseX", "Speed", "Strafe", "Run", "JumpOverObstcle", "OnHorse", "holding", "SwingCount", "swimming"} <= set(comp("Player", "AnimationController")["runtime"]["parameters"])
abs(comp("Player", "AnimationController")["runtime"]["parameters"]["mouseX"]) < 0.01
abs((comp("Player", "LocomotionPlayer")["rotation"][1] - comp("Main Camera", "MouseOrbitImproved")["x"] + 180) % 360 - 180) < 3
abs(comp("Main Camera", "MouseOrbitImproved")["x"]) > 60
comp("Player", "AnimationController")["runtime"]["parameters"]["Speed"] == 1
comp("Player", "LocomotionPlayer")["_speed"] == 1
not comp("Player", "LocomotionPlayer")["_run"]
'
run walk299 CharWalk 299 1 --input "$IN/walk.json"
expect walk299 '
comp("Player", "LocomotionPlayer")["_run"]
comp("Player", "AnimationController")["runtime"]["parameters"]["Run"]
8 < flat(comp("Player", "LocomotionPlayer")["position"], [0, 0, 0]) < 12
abs(comp("Player", "LocomotionPlayer")["position"][1]) < 0.05
'

# Door: into the doorway, E teleports to (30, 0, 30) facing back with the door's lighting; the
# second press outside a doorway does nothing.
run door85 CharDoor 85 1 --input "$IN/door.json"
expect door85 '
dist(comp("Player", "LocomotionPlayer")["position"], [30, 0, 30]) < 0.05
abs(state["settings"]["ambientIntensity"] - 0.45) < 1e-6 and abs(state["settings"]["reflectionIntensity"] - 0.3) < 1e-6
comp("Player", "LocomotionPlayer")["currentDoor"] is None
'
run door120 CharDoor 120 1 --input "$IN/door.json"
expect door120 '
dist(comp("Player", "LocomotionPlayer")["position"], [30, 0, 30]) < 0.05
not comp("Player", "LocomotionPlayer")["atDoor"]
'

# Vault: Jump before the fence raises the flag for one frame; the vault carries the player over
# with its collider off and back on.
run vault45 CharVault 45 1 --input "$IN/vault.json"
expect vault45 '
comp("Player", "LocomotionPlayer")["_jumpOverObstcle"]
'
run vault47 CharVault 47 1 --input "$IN/vault.json"
expect vault47 '
not comp("Player", "LocomotionPlayer")["_jumpOverObstcle"]
not comp("Player", "CharacterMover")["enabled"]
'
run vault150 CharVault 150 1 --input "$IN/vault.json"
expect vault150 '
comp("Player", "LocomotionPlayer")["position"][2] > 1.8
abs(comp("Player", "LocomotionPlayer")["position"][1]) < 0.1
comp("Player", "CharacterMover")["enabled"] and comp("Player", "LocomotionPlayer")["canRotate"]
'

# Swim: in the water root motion is off; below 7.2 the fog is 5 to 15, holding Jump rises to 8
# and above 7.2 the fog is 40 to 180.
run swim55 CharSwim 55 1 --input "$IN/swim.json"
expect swim55 '
comp("Player", "LocomotionPlayer")["swimming"]
not comp("Player", "AnimationController")["applyRootMotion"]
state["settings"]["fog"]["start"] == 5 and state["settings"]["fog"]["end"] == 15
'
run swim250 CharSwim 250 1 --input "$IN/swim.json"
expect swim250 '
7.9 < comp("Player", "LocomotionPlayer")["position"][1] <= 8
state["settings"]["fog"]["start"] == 40 and state["settings"]["fog"]["end"] == 180
'

# Horse: E on frame 5 is skipped, the mount comes on frame 6 and the seat 1.6 s later (frame 86);
# 3 units/s, then 8 with Shift, turning 60 degrees a second; F dismounts.
run horse85 CharHorse 85 1 --input "$IN/horse.json"
expect horse85 '
comp("Player", "LocomotionPlayer")["ridingHorse"] and not comp("horse", "HorseControl")["canControll"]
'
run horse87 CharHorse 87 1 --input "$IN/horse.json"
expect horse87 '
comp("horse", "HorseControl")["canControll"]
"horse/back/Player" in objs
'
run horse150 CharHorse 150 1 --input "$IN/horse.json"
run horse200 CharHorse 200 1 --input "$IN/horse.json"
run horse250 CharHorse 250 1 --input "$IN/horse.json"
python3 - "$TMP" <<'PY' || fail=1
import json, math, sys
def horse(f):
    t = open("%s/horse%d.json" % (sys.argv[1], f)).read()
    s = json.loads(t[t.index("{"):])
    o = [o for o in s["objects"] if o["path"] == "horse"][0]
    return o
a, b, c = horse(150), horse(200), horse(250)
walked = math.dist(a["position"], [0, 0, 1.6])
ran = math.dist(b["position"], a["position"])
ok = abs(walked - 3 * 50 * 0.02) < 0.1 and abs(ran - (3 * 0.02 + 8 * 49 * 0.02)) < 0.15
turn = (c["rotation"][1] - b["rotation"][1]) % 360
ok = ok and abs(turn - 60) < 2
if not ok:
    print("FAIL: horse speeds/turn", walked, ran, turn)
sys.exit(0 if ok else 1)
PY
run horse262 CharHorse 262 1 --input "$IN/horse.json"
expect horse262 '
not comp("Player", "LocomotionPlayer")["ridingHorse"] and not comp("horse", "HorseControl")["canControll"]
"Player" in objs
'
run horse350 CharHorse 350 1 --input "$IN/horse.json"
expect horse350 '
comp("Player", "CharacterMover")["enabled"]
abs(comp("horse", "HorseControl")["moveDirection"][1]) < 1
'

# Orbit: Mouse Y holds the pitch at -20, then at 80; Mouse X turns the yaw; with nothing in
# between the camera eases out to 15 units from the target.
run orbit55 CharWalk 55 1 --input "$IN/orbit.json"
expect orbit55 '
comp("Main Camera", "MouseOrbitImproved")["y"] == -20
'
run orbit145 CharWalk 145 1 --input "$IN/orbit.json"
expect orbit145 '
comp("Main Camera", "MouseOrbitImproved")["y"] == 80
'
run orbit300 CharWalk 300 1 --input "$IN/orbit.json"
expect orbit300 '
abs(comp("Main Camera", "MouseOrbitImproved")["distance"] - 15) < 0.1
comp("Main Camera", "MouseOrbitImproved")["x"] > 30
'

# Creatures: the one facing the player sees it ("I SEE U!!!"), roars and attacks, hurting the
# player within 1.7; the one facing away never sees it; a bullet on a body part takes 20 and
# "Hited" (the creature, 36 units off, goes back to Idle); one on the head kills at the next step.
run wounded CharCreatures 100 1 --input "$IN/creature_sight.json"
expect wounded '
comp("Wounded", "Enemy")["health"] == 80 and comp("Wounded", "Enemy")["state"] == "Idle"
'
run creatures CharCreatures 600 1 --input "$IN/creature_sight.json"
expect creatures '
any(t == "I SEE U!!!" for f, t in log)
comp("Seer", "Enemy")["state"] == "Attack" and comp("Seer", "EnemySences")["playerInSight"]
comp("Seer", "Enemy")["attackID"] in (1, 2)
comp("Player", "LocomotionPlayer")["health"] < 100
not comp("Blind", "EnemySences")["playerInSight"] and comp("Blind", "Enemy")["state"] in ("Patrol", "Idle", "Rest")
comp("Wounded", "Enemy")["health"] == 80 and comp("Wounded", "Enemy")["alive"]
any(t == "anim Wounded trigger Hited" for f, t in trace)
not any("Slain trigger Hited" in t for f, t in trace)
comp("Slain", "Enemy")["health"] <= 0 and not comp("Slain", "Enemy")["alive"]
not comp("Slain", "AnimationController")["enabled"]
not comp("Slain/torso", "RigidBody")["isKinematic"] and not comp("Slain/head", "RigidBody")["isKinematic"]
comp("Slain/torso", "CapsuleShape")["enabled"]
comp("Slain", "NavAgent")["runtime"]["stopped"] if "runtime" in comp("Slain", "NavAgent") else True
'

# The same scripts over the Village itself: every run ends cleanly; walking there moves the
# player on its terrain, the camera follows the script's pitch.
for script in walk door vault swim horse orbit creature_sight; do
    name="village_$script"
    "$BIN" --headless --scene Village --frames 400 --dt 0.02 --seed 1 --prefs "$TMP/p.sqlite" --log "$TMP/$name.log" \
        --trace "$TMP/$name.trace" --dump-state --input "$IN/$script.json" >"$TMP/$name.json" 2>"$TMP/$name.err" \
        || { echo "FAIL: $name: exit $?"; tail -5 "$TMP/$name.err"; fail=1; }
    if grep -q "error:" "$TMP/$name.err"; then echo "FAIL: $name: error lines"; grep "error:" "$TMP/$name.err" | head; fail=1; fi
done
expect village_walk '
8 < flat(comp("Player", "LocomotionPlayer")["position"], [0, 0, -30]) < 14
abs(comp("Player", "LocomotionPlayer")["position"][1] - 10) < 1
comp("Creature1", "Enemy")["alive"] and comp("Creature1", "Enemy")["state"] in ("Patrol", "Idle", "Rest")
'
expect village_orbit '
comp("Main Camera", "MouseOrbitImproved")["y"] == 80
'

# The data --check refuses, one line each with file, object path, type and field.
"$BIN" --assets "$FIX" --check >"$TMP/check.out" 2>&1 || { echo "FAIL: --check of the fixtures"; cat "$TMP/check.out"; fail=1; }
"$BIN" --assets "$FIX/char_rejects" --check >"$TMP/rejects.out" 2>&1 && { echo "FAIL: --check passed the rejects"; fail=1; }
for want in \
    "Player: LocomotionPlayer: m_FootstepSoundsGround: empty" \
    "LocomotionPlayer: horse 'horse': no HorseControl" \
    "horse[2]: HorseControl: no child \"horseMountPoint\"" \
    "horse[3]: HorseControl: backBone: not set" \
    "horse[3]: HorseControl: horseSaddle: not set" \
    "Lone: Enemy: the object has no EnemySences" \
    "Lone: Enemy: the object has no sphere trigger" \
    "Lone: Enemy: the object has no NavAgent" \
    "Lone: Enemy: currentWaypoint: -1 is negative" \
    "Lone: Enemy: restPoint: not set while canRest is on" \
    "Lone: Enemy: part 'Lone/arm': HitDetector without a RigidBody" \
    "Main Camera: MouseOrbitImproved: yMinLimit: 30 is above yMaxLimit 10"; do
    grep -qF "$want" "$TMP/rejects.out" || { echo "FAIL: --check did not say: $want"; fail=1; }
done

[ "$fail" = 0 ] && echo "village player, horse, camera and creatures: all passed"
exit "$fail"
