#!/bin/sh
# The village's characters in a window under a virtual X server, with their models: the
# game's assets plus the close-up scene of tests/world/fixtures/closeup, shot at frames 40
# and 160 (into $QUORVEL_TEST_SHOTS when set). Both shots show the models over sky and
# grass, and the characters have moved between them (walking, grazing, working).
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
shots_dir
cp -r "$HERE/../../assets" "$TMP/assets"
cp "$HERE/fixtures/closeup/scenes/Characters.json" "$TMP/assets/scenes/"
for f in 40 160; do
    if ! in_window "$BIN" --assets "$TMP/assets" --scene Characters --prefs "$TMP/p.sqlite" \
        --screenshot "$OUT/characters_$f.png" --at-frame $f >"$TMP/w$f.out" 2>"$TMP/w$f.err"; then
        echo "FAIL: characters window run ($f)"; tail -5 "$TMP/w$f.err"; exit 1
    fi
    no_error_lines "characters window" "$TMP/w$f.err"
    # Sky at the top, grass (textured) at the bottom, and the models' colours between.
    python3 "$TESTS/window/png_regions.py" "$OUT/characters_$f.png" distinct 600 \
        "0 0 1280 150 132 176 222 30 0.9" \
        "0 560 1280 720 92 148 80 60 0.8" || { echo "FAIL: characters window: regions ($f)"; fail=1; }
done
python3 - "$OUT/characters_40.png" "$OUT/characters_160.png" "$TESTS/window" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[3])
from png_regions import read_png
w, h, a = read_png(sys.argv[1])
_, _, b = read_png(sys.argv[2])
# Where the characters stand: the band between the horizon and the foreground.
changed = total = 0
for y in range(180, 520, 2):
    for x in range(0, w * 4, 8):
        total += 1
        changed += sum(abs(a[y][x + i] - b[y][x + i]) for i in range(3)) > 30
share = changed / total
if share < 0.01:
    print("FAIL: characters window: nothing moved between frames 40 and 160 (%.4f changed)" % share)
    sys.exit(1)
PY
finish "characters window"
