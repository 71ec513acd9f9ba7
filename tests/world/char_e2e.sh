#!/bin/sh
# The village player, the horse, the orbit camera and the creatures in the real binary, headless
# at --dt 0.02 --seed 1 on the fixtures of make_char_fixtures.py and the scripts in input/:
# walking, doorways, vaults, swimming, riding, orbiting, sight, attacks, hits and deaths; then
# the data --check refuses (fixtures/char_rejects) and the scripts over the Village itself.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
FIX="$HERE/fixtures"
IN="$HERE/input"

# Walk: the dog called on frame 11 (E went down on frame 10 outside a doorway: that frame skips
# the probe), the camera turned 90 degrees right, the heading followed it, walking 2 s then running 2 s.
run_scene walk95 CharWalk 95 1 --input "$IN/walk.json"
expect walk95 '
comp("dog", "DogControl")["state"] == "Follow"
any(t.startswith("sound dog") for f, t in trace)
flat(comp("Player", "LocomotionPlayer")["position"], [0, 0, 0]) < 0.05
'
run_scene walk199 CharWalk 199 1 --input "$IN/walk.json"
expect walk199 '
{"mouseX", "Speed", "Strafe", "Run", "JumpOverObstcle", "OnHorse", "holding", "SwingCount", "swimming"} <= set(comp("Player", "AnimationController")["runtime"]["parameters"])
abs(comp("Player", "AnimationController")["runtime"]["parameters"]["mouseX"]) < 0.01
abs((comp("Player", "LocomotionPlayer")["rotation"][1] - comp("Main Camera", "MouseOrbitImproved")["x"] + 180) % 360 - 180) < 3
abs(comp("Main Camera", "MouseOrbitImproved")["x"]) > 60
comp("Player", "AnimationController")["runtime"]["parameters"]["Speed"] == 1
comp("Player", "LocomotionPlayer")["_speed"] == 1
not comp("Player", "LocomotionPlayer")["_run"]
'
run_scene walk299 CharWalk 299 1 --input "$IN/walk.json"
expect walk299 '
comp("Player", "LocomotionPlayer")["_run"]
comp("Player", "AnimationController")["runtime"]["parameters"]["Run"]
8 < flat(comp("Player", "LocomotionPlayer")["position"], [0, 0, 0]) < 12
abs(comp("Player", "LocomotionPlayer")["position"][1]) < 0.05
'

# Door: into the doorway, E teleports to (30, 0, 30) facing back with the door's lighting; the
# second press outside a doorway does nothing.
run_scene door85 CharDoor 85 1 --input "$IN/door.json"
expect door85 '
dist(comp("Player", "LocomotionPlayer")["position"], [30, 0, 30]) < 0.05
abs(state["settings"]["ambientIntensity"] - 0.45) < 1e-6 and abs(state["settings"]["reflectionIntensity"] - 0.3) < 1e-6
comp("Player", "LocomotionPlayer")["currentDoor"] is None
'
run_scene door120 CharDoor 120 1 --input "$IN/door.json"
expect door120 '
dist(comp("Player", "LocomotionPlayer")["position"], [30, 0, 30]) < 0.05
not comp("Player", "LocomotionPlayer")["atDoor"]
'

# Vault: Jump before the fence raises the flag for one frame; the vault carries the player over
# with its collider off and back on.
run_scene vault45 CharVault 45 1 --input "$IN/vault.json"
expect vault45 '
comp("Player", "LocomotionPlayer")["_jumpOverObstcle"]
'
run_scene vault47 CharVault 47 1 --input "$IN/vault.json"
expect vault47 '
not comp("Player", "LocomotionPlayer")["_jumpOverObstcle"]
not comp("Player", "CharacterMover")["enabled"]
'
run_scene vault150 CharVault 150 1 --input "$IN/vault.json"
expect vault150 '
comp("Player", "LocomotionPlayer")["position"][2] > 1.8
abs(comp("Player", "LocomotionPlayer")["position"][1]) < 0.1
comp("Player", "CharacterMover")["enabled"] and comp("Player", "LocomotionPlayer")["canRotate"]
'

# Swim: in the water root motion is off; below 7.2 the fog is 5 to 15, holding Jump rises to 8
# and above 7.2 the fog is 40 to 180.
run_scene swim55 CharSwim 55 1 --input "$IN/swim.json"
expect swim55 '
comp("Player", "LocomotionPlayer")["swimming"]
not comp("Player", "AnimationController")["applyRootMotion"]
state["settings"]["fog"]["start"] == 5 and state["settings"]["fog"]["end"] == 15
'
run_scene swim250 CharSwim 250 1 --input "$IN/swim.json"
expect swim250 '
7.9 < comp("Player", "LocomotionPlayer")["position"][1] <= 8
state["settings"]["fog"]["start"] == 40 and state["settings"]["fog"]["end"] == 180
'

# Horse: E on frame 5 is skipped, the mount comes on frame 6 and the seat 1.6 s later (frame 86);
# 3 units/s, then 8 with Shift, turning 60 degrees a second; F dismounts.
run_scene horse85 CharHorse 85 1 --input "$IN/horse.json"
expect horse85 '
comp("Player", "LocomotionPlayer")["ridingHorse"] and not comp("horse", "HorseControl")["canControll"]
'
run_scene horse87 CharHorse 87 1 --input "$IN/horse.json"
expect horse87 '
comp("horse", "HorseControl")["canControll"]
"horse/back/Player" in objs
'
run_scene horse150 CharHorse 150 1 --input "$IN/horse.json"
run_scene horse200 CharHorse 200 1 --input "$IN/horse.json"
run_scene horse250 CharHorse 250 1 --input "$IN/horse.json"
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
run_scene horse262 CharHorse 262 1 --input "$IN/horse.json"
expect horse262 '
not comp("Player", "LocomotionPlayer")["ridingHorse"] and not comp("horse", "HorseControl")["canControll"]
"Player" in objs
'
run_scene horse350 CharHorse 350 1 --input "$IN/horse.json"
expect horse350 '
comp("Player", "CharacterMover")["enabled"]
abs(comp("horse", "HorseControl")["moveDirection"][1]) < 1
'

# Orbit: Mouse Y holds the pitch at -20, then at 80; Mouse X turns the yaw; with nothing in
# between the camera eases out to 15 units from the target.
run_scene orbit55 CharWalk 55 1 --input "$IN/orbit.json"
expect orbit55 '
comp("Main Camera", "MouseOrbitImproved")["y"] == -20
'
run_scene orbit145 CharWalk 145 1 --input "$IN/orbit.json"
expect orbit145 '
comp("Main Camera", "MouseOrbitImproved")["y"] == 80
'
run_scene orbit300 CharWalk 300 1 --input "$IN/orbit.json"
expect orbit300 '
abs(comp("Main Camera", "MouseOrbitImproved")["distance"] - 15) < 0.1
comp("Main Camera", "MouseOrbitImproved")["x"] > 30
'

# Creatures: the one facing the player sees it ("I SEE U!!!"), roars and attacks, hurting the
# player within 1.7; the one facing away never sees it; a bullet on a body part takes 20 and
# "Hited" (the creature, 36 units off, goes back to Idle); one on the head kills at the next step.
run_scene wounded CharCreatures 100 1 --input "$IN/creature_sight.json"
expect wounded '
comp("Wounded", "Enemy")["health"] == 80 and comp("Wounded", "Enemy")["state"] == "Idle"
'
run_scene creatures CharCreatures 600 1 --input "$IN/creature_sight.json"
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
        --trace "$TMP/$name.trace" --dump-state --input "$IN/$script.json" >"$TMP/$name.json" 2>"$TMP/$name.err"
    ran "$name" $? "$TMP/$name.err"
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
check_refusals "$FIX/char_rejects" \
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
    "Main Camera: MouseOrbitImproved: yMinLimit: 30 is above yMaxLimit 10"

# A village scene's one "Player", and the parameters components write on their controllers:
# the loader refuses these scenes as --check does.
check_refusals "$FIX/village_rejects" \
    'scenes/TwoPlayers.json: Player: LocomotionPlayer: name "Player": the scene has 2 objects of that name (Player, Paddock/Player)' \
    'scenes/Parameters.json: horse: AnimationController: controller: "anim:Horse" declares "Strafe" as int, but HorseControl writes it as a float' \
    'scenes/Parameters.json: horse: AnimationController: controller: "anim:Horse" has no parameter "Running", which HorseControl writes as a bool'
"$BIN" --assets "$FIX/village_rejects" --scene TwoPlayers --headless --frames 2 >"$TMP/two_players.log" 2>&1 &&
    { echo "FAIL: a scene with two players loaded"; fail=1; }
grep -qF 'error: scenes/TwoPlayers.json: Player: LocomotionPlayer: name "Player"' "$TMP/two_players.log" ||
    { echo "FAIL: the load of two players did not say why"; cat "$TMP/two_players.log"; fail=1; }

finish "village player, horse, camera and creatures"
