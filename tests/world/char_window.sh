#!/bin/sh
# A rider on a horse in a window under a virtual X server, with the models of the art pipeline:
# the game's assets plus the close-up of tests/world/fixtures/ride, E pressed by script, shot at
# frame 150 (into $QUORVEL_TEST_SHOTS when set). The same scene headless seats the player on the
# horse's back bone; in the shot the rider's red shirt sits on the horse's brown back.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
shots_dir
cp -r "$HERE/../../assets" "$TMP/assets"
cp "$HERE/fixtures/ride/scenes/Ride.json" "$TMP/assets/scenes/"
"$BIN" --headless --assets "$TMP/assets" --scene Ride --frames 130 --dt 0.02 --seed 1 \
    --prefs "$TMP/p.sqlite" --dump-state --input "$HERE/input/ride_window.json" >"$TMP/ride.json" 2>"$TMP/ride.err" \
    || { echo "FAIL: ride headless"; tail -5 "$TMP/ride.err"; fail=1; }
grep -q '"path": *"horse/Horse/root/hips/chest/back/Player"' "$TMP/ride.json" \
    || { echo "FAIL: ride: the player is not seated on the horse's back bone"; fail=1; }
if ! in_window "$BIN" --assets "$TMP/assets" --scene Ride --prefs "$TMP/p.sqlite" \
    --input "$HERE/input/ride_window.json" --screenshot "$OUT/ride.png" --at-frame 150 >"$TMP/w.out" 2>"$TMP/w.err"; then
    echo "FAIL: ride window run"; tail -5 "$TMP/w.err"; exit 1
fi
no_error_lines "ride window" "$TMP/w.err"
python3 - "$OUT/ride.png" "$TESTS/window" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[2])
from png_regions import read_png
w, h, a = read_png(sys.argv[1])
shirt, coat = [], []
for y in range(h):
    row = a[y]
    for x in range(w):
        r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
        if r > 140 and g < 70 and b < 70:
            shirt.append((x, y))
        elif 120 < r < 220 and 60 < g < 130 and b < 80 and r > g + 40:
            coat.append((x, y))
def mean(ps, i): return sum(p[i] for p in ps) / len(ps)
ok = len(shirt) > 150 and len(coat) > 2000
if ok:
    xs = sorted(p[0] for p in coat)
    ok = mean(shirt, 1) < mean(coat, 1) - 40 and xs[len(xs) // 20] < mean(shirt, 0) < xs[-len(xs) // 20]
if not ok:
    print("FAIL: ride window: no rider above the horse (shirt %d px, coat %d px)" % (len(shirt), len(coat)))
sys.exit(0 if ok else 1)
PY
finish "ride window"
