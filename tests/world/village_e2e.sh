#!/bin/sh
# The "Village" scene through the binary: --check is clean, 3,000 frames headless
# at --dt 0.02 with tests/world/input/village_walk.json exit 0 with no error line,
# and the state dump holds what the village's Parts rely on. With "window" as the
# second argument: a 1280x720 screenshot at frame 60 under a virtual X server, checked
# for sky, ground and a roof (QUORVEL_TEST_SHOTS=DIR keeps the PNG).
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
MODE="${2:-headless}"

if [ "$MODE" = window ]; then
    shots_dir
    if ! in_window "$BIN" --scene Village --prefs "$TMP/p.sqlite" \
        --screenshot "$OUT/village.png" --at-frame 60 >"$TMP/w.out" 2>"$TMP/w.err"; then
        echo "FAIL: village window run"; tail -5 "$TMP/w.err"; exit 1
    fi
    no_error_lines "village window" "$TMP/w.err"
    # x0 y0 x1 y1 r g b tolerance share: sky above the hills, grass before the houses, the
    # big house's roof (positions of tools/make_village_scene.py seen from its camera).
    python3 "$TESTS/window/png_regions.py" "$OUT/village.png" distinct 1000 \
        "0 0 1280 100 184 204 224 24 0.8" \
        "300 390 940 560 94 130 52 30 0.7" \
        "360 200 500 260 181 75 46 45 0.4" || { echo "FAIL: village window: regions"; fail=1; }
    finish "village window"
fi

"$BIN" --check >"$TMP/check.out" 2>&1 || { echo "FAIL: --check"; cat "$TMP/check.out"; fail=1; }
"$BIN" --headless --scene Village --frames 3000 --dt 0.02 --seed 1 --prefs "$TMP/p.sqlite" \
    --input "$HERE/input/village_walk.json" --dump-state >"$TMP/v.json" 2>"$TMP/v.log"
ran "village run" $? "$TMP/v.log"
python3 - "$TMP/v.json" <<'PY' || fail=1
import json, sys
t = open(sys.argv[1]).read()
state = json.loads(t[t.index("{"):])
objs = state["objects"]
by_path = {o["path"]: o for o in objs}
ok = True
def want(cond, what):
    global ok
    if not cond:
        print("FAIL: village: " + what); ok = False
def comps(o, kind): return [c for c in o["components"] if c["type"] == kind]
def below(path): return [p for p in by_path if p.startswith(path + "/")]
want(state["scene"] == "Village" and state["frame"] == 3000, "the Village ran 3000 frames")
want(sum(o["tag"] == "Player" for o in objs) == 1, "exactly one object tagged Player")
horses = [o for o in objs if o["name"] == "horse"]
want(len(horses) == 2, "two objects named horse")
for h in horses:
    kids = [by_path[p]["name"] for p in below(h["path"])]
    want("horseMountPoint" in kids and "back" in kids and "saddle" in kids, h["path"] + ": mount point, back bone and saddle")
want(sum(o["name"] == "dog" for o in objs) == 1, "one dog")
want(sum(o["tag"] == "wall" for o in objs) == 6, "six wall fences")
doorways = [o for o in objs if o["tag"] == "doorway"]
want(sum(o["path"].startswith("House") for o in doorways) == 2, "two houses with doorways")
want(all(comps(o, "BoxShape") and comps(o, "BoxShape")[0]["fields"]["isTrigger"] for o in doorways), "doorways are triggers")
want(sum(o["name"].startswith(("Cow", "Sheep")) and "/" not in o["path"] for o in objs) == 6, "six grazers")
villagers = [o for o in objs if "/" not in o["path"] and o["name"].startswith("Villager") and o["name"][8:].isdigit()]
want(len(villagers) == 5, "five villagers")
for v in villagers:
    n = len([p for p in below(v["path"] + "Workplaces") if p.count("/") == 1])
    want(2 <= n <= 4, v["path"] + ": 2 to 4 workplaces, has %d" % n)
creatures = [o for o in objs if "/" not in o["path"] and o["name"].startswith("Creature") and o["name"][8:].isdigit()]
want(len(creatures) == 3, "three creatures")
for c in creatures:
    route = [by_path[p]["name"] for p in below(c["path"] + "Route")]
    want(sum(n.startswith("Waypoint") for n in route) >= 2 and "RestPoint" in route, c["path"] + ": waypoints and a rest point")
    want(len(comps(c, "Ragdoll")) == 1 and comps(c, "Ragdoll")[0]["fields"]["parts"] == 8, c["path"] + ": a built ragdoll")
want(sum(o["name"].startswith("Chest") and "/" not in o["path"] for o in objs) == 3, "three chests")
want(sum(o["name"].startswith("Crow") and "/" not in o["path"] for o in objs) >= 3, "crows")
# The lake's volume holds the swimming heights 8 and 7.2 (box centre and size in the lake's space).
volume = by_path.get("Lake/WaterVolume")
want(volume is not None and volume["tag"] == "underWater", "the lake's underWater volume")
if volume:
    box = comps(volume, "BoxShape")[0]["fields"]
    y0 = volume["position"][1] + box["center"][1] - box["size"][1] / 2
    y1 = y0 + box["size"][1]
    want(y0 < 7.2 and 8 < y1, "heights 7.2 and 8 inside the volume (%.2f to %.2f)" % (y0, y1))
ground = comps(by_path["Terrain"], "Heightfield")[0]["fields"]
want(ground["columns"] * ground["cellSize"] >= 140 and ground["rows"] * ground["cellSize"] >= 140, "about 150 m of ground")
touch = [by_path[p]["components"][-1]["type"] for p in below("TouchControls")]
want(touch.count("TouchButton") == 4 and "TouchStick" in touch and "TouchLookArea" in touch, "stick, look area and four buttons")
keys = sorted(c["fields"]["button"] for p in below("TouchControls") for c in comps(by_path[p], "TouchButton"))
want(keys == ["E", "F", "Jump", "LeftShift"], "buttons for Jump, E, F and LeftShift: %s" % keys)
player = [o for o in objs if o["tag"] == "Player"][0]
want(comps(player, "CharacterMover") and comps(player, "CharacterMover")[0]["fields"]["velocity"] is not None, "the player's mover")
sys.exit(0 if ok else 1)
PY
finish village
