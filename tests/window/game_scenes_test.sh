#!/bin/sh
# The game's own splash and main menu drawn by the binary in a window (its own
# virtual X server, silent audio), each screenshot checked where the scene's
# layout puts the title, the buttons and their labels (tests/window/ui_regions.py
# works the rectangles out from the scene file). QUORVEL_TEST_SHOTS=DIR keeps the PNGs.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"
SCENES="$TESTS/../assets/scenes"
shots_dir

ORANGE="242 158 31"   # the accent of tools/ui_look.py: titles and main button faces
INK="26 20 13"        # labels on accent buttons
WHITE="255 255 255"   # subtitles, labels on secondary buttons
SLATE="52 64 86"      # secondary button faces
CARD="13 20 31"       # the splash's background card

shot() {  # shot NAME FRAME ARGS...: a fresh store, the PNG of that frame
    name="$1"; frame="$2"; shift 2
    if ! in_window "$BIN" --prefs "$TMP/$name.sqlite" --screenshot "$OUT/$name.png" \
        --at-frame "$frame" "$@" >"$TMP/$name.out" 2>"$TMP/$name.err"; then
        echo "FAIL: $name: the run failed"; tail -5 "$TMP/$name.err"; fail=1; return 1
    fi
}
check() {  # check NAME SCENE [distinct N] REGION...
    name="$1"; scene="$2"; shift 2
    python3 "$HERE/ui_regions.py" "$OUT/$name.png" "$SCENES/$scene.json" "$@" || { echo "FAIL: $name: regions"; fail=1; }
}

# The splash as the first scene (no --scene). Frame 10 is still the splash on any machine: the
# world caps a step at 1/3 s, so frame 10 is at most 1/60 + 9/3 = 3.02 s of game time, and the
# splash only starts loading the menu at 3.5 s.
if shot splash 10; then
    check splash Splash distinct 4 \
        "Canvas/Background $CARD 10 0.9" \
        "Canvas/Background/Title $ORANGE 40 0.045" \
        "Canvas/Background/Bar $ORANGE 40 0.9" \
        "Canvas/Background/Subtitle $WHITE 40 0.03"
fi

# The main menu, landscape and phone-shaped portrait: the canvas follows the short side, so the
# same elements land elsewhere, and the rectangles follow. Text covers a small part of its box
# (measured about 8% for the title, 2-5% for a label): half of that is required, and a label or
# title that is not drawn gives none at all. A rounded face with its lip and rim fills about 80%
# of its rectangle in its colour.
menu_regions() {
    regions="Canvas/MainMenuPanel/Title $ORANGE 40 0.04|Canvas/MainMenuPanel/Subtitle $WHITE 40 0.03"
    for b in Play Shop; do
        regions="$regions|Canvas/MainMenuPanel/$b $ORANGE 40 0.65|Canvas/MainMenuPanel/$b/Label $INK 40 0.01"
    done
    for b in Rate More Share Exit; do
        regions="$regions|Canvas/MainMenuPanel/$b $SLATE 30 0.65|Canvas/MainMenuPanel/$b/Label $WHITE 40 0.01"
    done
    echo "$regions"
}
for size in 1280x720 720x1280; do
    if QUORVEL_WINDOW_SIZE=$size shot "menu_$size" 30 --scene MainMenu; then
        IFS='|'
        # shellcheck disable=SC2046 # split on | only: one argument per region
        check "menu_$size" MainMenu distinct 6 $(menu_regions)
        unset IFS
    fi
done
exit $fail
