#!/bin/sh
# Quitting a window run is exit 0 however it ends: Yes in the main menu's exit
# dialog (a click sound still playing), and a window close request while
# clicks play. Each run gets its own virtual X server.
TESTS="$(cd "$(dirname "$0")/.." && pwd)"
. "$TESTS/support/e2e.sh"

press() { printf '{ "frame": %s, "press": { "op": "%s" } }' "$1" "$2"; }
check() {  # check WHAT GOT
    if [ "$2" != 0 ]; then echo "FAIL: $1: exit $2, wanted 0"; tail -20 "$TMP/err"; fail=1; fi
}

# Escape opens the exit dialog; Yes plays its click and quits.
printf '{ "events": [ { "frame": 20, "key": "Escape", "down": true }, { "frame": 22, "key": "Escape", "down": false }, %s ] }' \
    "$(press 30 ExitDialogYesButton)" >"$TMP/yes.json"
"$HERE/run_under_xvfb.sh" "$BIN" --scene MainMenu --input "$TMP/yes.json" --frames 100000 \
    --prefs "$TMP/yes.sqlite" >"$TMP/out" 2>"$TMP/err"
check "exit dialog Yes" $?

# The dialog opened and closed again every ten frames, each No a click; the window
# is asked to close while the clicks play.
events=""
f=20
while [ $f -lt 20000 ]; do
    events="$events{ \"frame\": $f, \"key\": \"Escape\", \"down\": true }, { \"frame\": $((f + 2)), \"key\": \"Escape\", \"down\": false }, $(press $((f + 5)) ExitDialogNoButton), "
    f=$((f + 10))
done
printf '{ "events": [ %s { "frame": 20001, "key": "R", "down": false } ] }' "$events" >"$TMP/clicks.json"
"$HERE/run_under_xvfb.sh" sh -c '"$1" --scene MainMenu --input "$2" --frames 100000 --prefs "$3" & game=$!
    sleep 3; /usr/bin/python3 "$4" || kill $game; wait $game' sh "$BIN" "$TMP/clicks.json" "$TMP/close.sqlite" \
    "$HERE/close_window.py" >"$TMP/out" 2>"$TMP/err"
check "window close while clicks play" $?

exit $fail
