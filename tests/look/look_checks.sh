#!/bin/sh
# The look's data checks on the committed assets, and the layout check on a fixture that
# holds one of each fault, so a check that stopped finding them fails too.
set -u
HERE="$(cd "$(dirname "$0")" && pwd)"
ASSETS="$HERE/../../assets"
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3
fail=0

"$PY" "$HERE/layout_check.py" "$ASSETS" >"${TMPDIR:-/tmp}/layout.$$" 2>&1 || {
    echo "FAIL: the game's layouts"; cat "${TMPDIR:-/tmp}/layout.$$"; fail=1; }
rm -f "${TMPDIR:-/tmp}/layout.$$"

"$PY" "$HERE/target_size_check.py" "$ASSETS" 24 1280x720 720x1280 >/dev/null || {
    echo "FAIL: targets under 24 px scoped:"; "$PY" "$HERE/target_size_check.py" "$ASSETS" | grep under; fail=1; }

got=$("$PY" "$HERE/layout_check.py" "$HERE/fixture" 1280x720 720x1280 | grep -v '^layout_check:')
want="Faults 1280x720 Canvas/Small: touch target 80x120 px is 7.2 mm across, under 9 mm (281 dpi)
Faults 1280x720 Canvas/Dialog/Spill: (750, 430)-(870, 530) outside its panel Canvas/Dialog (440, 210)-(840, 510)
Faults 1280x720 Canvas/Dialog/Grey: text contrast 2.10:1 under 4.5:1
Faults 1280x720 Canvas/Floating: text contrast 1.00:1 under 4.5:1
Faults 720x1280 Canvas/Small: touch target 80x120 px is 7.2 mm across, under 9 mm (281 dpi)
Faults 720x1280 Canvas/Wide: (-90, 390)-(810, 490) outside the screen (0, 0)-(720, 1280)
Faults 720x1280 Canvas/Dialog/Spill: (470, 710)-(590, 810) outside its panel Canvas/Dialog (160, 490)-(560, 790)
Faults 720x1280 Canvas/Dialog/Grey: text contrast 2.10:1 under 4.5:1
Faults 720x1280 Canvas/Floating: text contrast 1.00:1 under 4.5:1"
[ "$got" = "$want" ] || { echo "FAIL: the fixture's faults"; echo "got:"; echo "$got"; echo "wanted:"; echo "$want"; fail=1; }

# A far target through a weaker scope: the size check must catch it.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scenes"
ln -s "$ASSETS/models" "$tmp/models"
for s in GamePlaySurvival GamePlayChallenge GamePlayArmory; do
    sed 's/"zoomedFactor": [0-9.]*/"zoomedFactor": 0.4/' "$ASSETS/scenes/$s.json" >"$tmp/scenes/$s.json"
done
"$PY" "$HERE/target_size_check.py" "$tmp" >"$tmp/out" 2>&1
grep -q "Level20 1280x720: smallest .* (under 24 px)" "$tmp/out" || { echo "FAIL: a 2.5x scope passed the size check"; cat "$tmp/out"; fail=1; }
exit $fail
