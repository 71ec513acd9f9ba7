#!/bin/sh
# The village's characters and props in the real binary, headless at --dt 0.02 --seed N,
# on the fixtures of tests/world/fixtures (make_village_fixtures.py): the chest, the grinding
# stone, grazers over 120 s, the waiting dog, villagers with two and three workplaces, the
# calls' timing in the trace, and the data --check refuses (tests/world/fixtures/rejects).
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
FIX="$HERE/fixtures"

# The chest: E at 2.5 m does nothing; E at 1.5 m opens it with 1-9 copies of the loot within
# 4 m at its height; at 2.5 m it stays open, at 3.5 m it closes; opening again spawns nothing.
CHEST="--input $HERE/input/chest_open.json"
run_scene chest40 ChestOpen 40 3 $CHEST
expect chest40 '
not comp("Chest", "Chest")["chestOpened"] and not comp("Chest", "Chest")["empty"]
not any(o["name"] == "Gold" for o in roots)
"chestIdle" in playing("Chest")
'
run_scene chest120 ChestOpen 120 3 $CHEST
expect chest120 '
comp("Chest", "Chest")["chestOpened"] and comp("Chest", "Chest")["empty"]
1 <= comp("Chest", "Chest")["goldCount"] <= 9
sum(o["name"] == "Gold" for o in roots) == comp("Chest", "Chest")["goldCount"]
all(abs(o["position"][1] - 0.5) < 1e-5 and flat(o["position"], [0, 0.5, 0]) <= 4.0001 for o in roots if o["name"] == "Gold")
playing("Chest")[-1] == "chestOpen"
'
run_scene chest175 ChestOpen 175 3 $CHEST
expect chest175 '
comp("Chest", "Chest")["chestOpened"]
'
run_scene chest240 ChestOpen 240 3 $CHEST
expect chest240 '
not comp("Chest", "Chest")["chestOpened"]
playing("Chest")[-1] == "chestClose"
'
run_scene chest330 ChestOpen 330 3 $CHEST
run_scene chest120b ChestOpen 120 3 $CHEST
expect chest330 '
comp("Chest", "Chest")["chestOpened"]
playing("Chest")[-1] == "chestOpen"
sum(o["name"] == "Gold" for o in roots) == comp("Chest", "Chest")["goldCount"]
'
# The same seed spills the same loot; reopening never adds any.
cmp -s "$TMP/chest120.json" "$TMP/chest120b.json" || { echo "FAIL: chest: the same seed gave another run"; fail=1; }
n120=$(grep -o '"name": *"Gold"' "$TMP/chest120.json" | wc -l)
n330=$(grep -o '"name": *"Gold"' "$TMP/chest330.json" | wc -l)
[ "$n120" = "$n330" ] || { echo "FAIL: chest: reopening spawned loot ($n120 then $n330)"; fail=1; }

# The grinding stone, from bound buttons: a grinding run (sound, sparks, the stone's clip) with
# a strike during it that only flashes the sparks, then a strike on the quiet source.
GRIND="--input $HERE/input/grind.json"
run_scene grind20 GrindingStone 20 1 $GRIND
expect grind20 '
comp("Smithy/Sparks", "ParticleSystem")["emissionRate"] == 40
playing("Smithy/Grindstone") == ["grindingIdle"]
comp("Smithy", "AudioSource")["playing"] and comp("Smithy", "AudioSource")["clip"] == "clip:grind"
comp("Smithy", "AudioSource")["loop"]
(10, "sound Smithy play grind") in trace
'
run_scene grind65 GrindingStone 65 1 $GRIND
expect grind65 '
comp("Smithy/Sparks", "ParticleSystem")["emissionRate"] == 40
comp("Smithy", "AudioSource")["clip"] == "clip:grind"
not any("strike" in t for f, t in trace)
'
run_scene grind100 GrindingStone 100 1 $GRIND
expect grind100 '
comp("Smithy/Sparks", "ParticleSystem")["emissionRate"] == 0
comp("Smithy", "AudioSource")["playing"]
'
run_scene grind305 GrindingStone 305 1 $GRIND
expect grind305 '
playing("Smithy/Grindstone") == ["NoGrinding"]
[f for f, t in trace if t.startswith("sound Smithy play strike")] == [300]
comp("Smithy", "AudioSource")["playing"] and not comp("Smithy", "AudioSource")["loop"]
comp("Smithy/Sparks", "ParticleSystem")["emissionRate"] == 40
'
run_scene grind400 GrindingStone 400 1 $GRIND
expect grind400 '
playing("Smithy/Grindstone") == ["NoGrinding"]
comp("Smithy/Sparks", "ParticleSystem")["emissionRate"] == 0
not comp("Smithy", "AudioSource")["playing"]
'

# Grazers over 120 s: they leave home, walk and graze, stay near home and on the ground; their
# calls start on frame 1 and come 3 to 6 s apart.
for seed in 1 2; do
run_scene grazers$seed Grazers 6000 $seed
expect grazers$seed '
all(flat(comp(p, "FSM")["position"], comp(p, "FSM")["homePosition"]) < 20 for p in ("Cow", "Sheep", "Sheep[2]"))
all(abs(comp(p, "FSM")["position"][1]) < 0.3 for p in ("Cow", "Sheep", "Sheep[2]"))
all(comp(p, "FSM")["state"] in ("Idle", "Search", "BackHome") for p in ("Cow", "Sheep", "Sheep[2]"))
all(comp(p, "FSM")["speed"] in (0, 2) for p in ("Cow", "Sheep", "Sheep[2]"))
any(flat(comp(p, "FSM")["position"], comp(p, "FSM")["homePosition"]) > 1 for p in ("Cow", "Sheep", "Sheep[2]"))
[p["speed"] for p in comp("Cow", "Animation")["playing"] if p["clip"] == "walk"] in ([], [2.0])
all(p["speed"] == 1 for s in ("Sheep", "Sheep[2]") for p in comp(s, "Animation")["playing"])
'
python3 - "$TMP/grazers$seed.trace" <<'PY' || fail=1
import sys
calls = {}
for l in open(sys.argv[1]):
    f, _, rest = l.strip().partition(" ")
    if rest.startswith("sound "):
        calls.setdefault(rest.split()[1], []).append(int(f))
ok = len(calls) == 3
for who, frames in calls.items():
    gaps = [(b - a) * 0.02 for a, b in zip(frames, frames[1:])]
    ok = ok and frames[0] == 1 and len(frames) > 15 and all(3 - 1e-6 <= g <= 6 + 0.02 + 1e-6 for g in gaps)
    if not ok:
        print("FAIL: grazer calls of", who, frames[:5], [round(g, 2) for g in gaps][:10])
        break
sys.exit(0 if ok else 1)
PY
done

# The dog waits where it stands until it is called (not at the world origin).
run_scene dog DogWaits 300 1
expect dog '
comp("dog", "DogControl")["state"] == "Idle" and comp("dog", "DogControl")["idling"]
flat(comp("dog", "DogControl")["position"], [12, 0, -12]) < 0.3
comp("dog", "DogControl")["speed"] == 0
comp("dog", "AnimationController")["runtime"]["parameters"]["Speed"] == 0
'

# Villagers: "ACTION!" on each arrival, snapped onto the workplace, never the same one twice.
run_scene two VillagerTwoPlaces 4500 1
expect two '
sum(t == "ACTION!" for f, t in log) >= 6
comp("Villager", "NPC")["state"] in ("Idle", "Follow", "DoAction")
comp("Villager", "NPC")["occupationCurrent"] in ("WorkC", "WorkA")
'
run_scene three VillagerThreePlaces 4500 2
expect three '
sum(t == "ACTION!" for f, t in log) >= 6
'
# Each arrival of the three-place villager, frame by frame: where it stood after DoAction.
for f in 300 900 1500; do
    run_scene three$f VillagerThreePlaces $f 2
done
expect three1500 '
comp("Villager", "NPC")["prevOccupation"] in ("WorkC", "WorkA", "WorkB")
'
python3 - "$TMP" <<'PY' || fail=1
import json, sys
# An arrival snaps exactly: whenever the dump shows DoAction or a fresh Idle, the villager
# stands where its workplace stands.
ok = True
for f in (300, 900, 1500):
    t = open("%s/three%d.json" % (sys.argv[1], f)).read()
    s = json.loads(t[t.index("{"):])
    objs = {o["path"]: o for o in s["objects"]}
    v = objs["Villager"]
    npc = [c for c in v["components"] if c["type"] == "NPC"][0]["fields"]
    if npc["state"] == "Idle" and npc["idling"] and npc["prevOccupation"] == npc["occupationCurrent"]:
        place = objs[npc["prevOccupation"]]
        if max(abs(a - b) for a, b in zip(place["position"], v["position"])) > 0.02:
            print("FAIL: villager at frame %d is not on %s" % (f, npc["prevOccupation"])); ok = False
    root = [c for c in v["components"] if c["type"] == "AnimationController"][0]["fields"]["applyRootMotion"]
    if root != (npc["state"] == "Idle" and npc["doingActionB"]):
        print("FAIL: villager at frame %d: root motion %s outside B's work" % (f, root)); ok = False
sys.exit(0 if ok else 1)
PY

# The Village over 6,000 frames: no error line; grazers on the ground near home, the dog
# waiting, villagers at work ("ACTION!"), every animal calling from frame 1.
"$BIN" --headless --scene Village --frames 6000 --dt 0.02 --seed 5 --prefs "$TMP/p.sqlite" --log "$TMP/village.log" \
    --trace "$TMP/village.trace" --dump-state >"$TMP/village.json" 2>"$TMP/village.err"
ran Village $? "$TMP/village.err"
python3 - "$TMP" <<'PY' || fail=1
import json, math, sys
tmp = sys.argv[1]
t = open(tmp + "/village.json").read()
state = json.loads(t[t.index("{"):])
objs = {o["path"]: o for o in state["objects"]}
def fields(path, kind):
    return [c for c in objs[path]["components"] if c["type"] == kind][0]["fields"]
hf = fields("Terrain", "Heightfield")
x0, _, z0 = objs["Terrain"]["position"]
def ground(x, z):
    cols, cell, hs = hf["columns"], hf["cellSize"], hf["heights"]
    gx, gz = (x - x0) / cell, (z - z0) / cell
    i, j = min(int(gx), cols - 2), min(int(gz), hf["rows"] - 2)
    fx, fz = gx - i, gz - j
    h = lambda a, b: hs[b * cols + a]
    if fx + fz <= 1:
        return h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i, j + 1) - h(i, j)) * fz
    return h(i + 1, j + 1) + (h(i, j + 1) - h(i + 1, j + 1)) * (1 - fx) + (h(i + 1, j) - h(i + 1, j + 1)) * (1 - fz)
ok = True
def want(cond, what):
    global ok
    if not cond:
        print("FAIL: Village: " + what); ok = False
grazers = [p for p in objs if "/" not in p and any(c["type"] == "FSM" for c in objs[p]["components"])]
want(len(grazers) == 6, "six grazers with FSM")
for p in grazers:
    f, at = fields(p, "FSM"), objs[p]["position"]
    # The navigation mesh follows the terrain within its own height tolerance.
    want(abs(at[1] - ground(at[0], at[2])) < 0.75, "%s on the ground (%.2f over %.2f)" % (p, at[1], ground(at[0], at[2])))
    want(math.hypot(at[0] - f["homePosition"][0], at[2] - f["homePosition"][2]) < 22, p + " near home")
want(fields("dog", "DogControl")["state"] == "Idle", "the dog waits until it is called")
log = [l.split(" ", 1)[1] for l in open(tmp + "/village.log").read().splitlines()]
want(log.count("ACTION!") >= 10, "villagers at work (%d ACTION! lines)" % log.count("ACTION!"))
first = {}
for l in open(tmp + "/village.trace"):
    f, _, rest = l.strip().partition(" ")
    if rest.startswith("sound "):
        first.setdefault(rest.split()[1], int(f))
callers = [p for p in objs if "/" not in p and any(c["type"] == "AnimalSounds" for c in objs[p]["components"])]
want(callers and all(first.get(p) == 1 for p in callers), "every animal calls on frame 1")
sys.exit(0 if ok else 1)
PY

# The data --check refuses, one line each with file, object path, type and field.
check_refusals "$FIX/rejects" \
    "scenes/Rejects.json: ShortCalls: AnimalSounds: sounds:" \
    "scenes/Rejects.json: ShortCalls: AnimalSounds: minTime:" \
    "scenes/Rejects.json: StillCrow: Crow: speed:" \
    "scenes/Rejects.json: BareChest: Chest: loot:" \
    "scenes/Rejects.json: BareChest: Chest: Animation: clips: no \"chestOpen\"" \
    "scenes/Rejects.json: BareChest: Chest: Animation: clips: no \"chestClose\"" \
    "scenes/Rejects.json: NowhereDoor: DoorControl: teleportTo:" \
    "scenes/Rejects.json: LoopDoor: DoorControl: teleportTo: 'LoopDoor/Inside' lies inside" \
    "scenes/Rejects.json: OnePlace: NPC: occupationArr:" \
    "scenes/Rejects.json: OnePlace: NPC: timeForWorkMin:" \
    "scenes/Rejects.json: Grazer: FSM: Animation: clips: no \"eat\""
[ "$(grep -c '^error: ' "$TMP/rejects.out")" = 11 ] || { echo "FAIL: --check of the rejects:"; cat "$TMP/rejects.out"; fail=1; }

finish "village characters"
