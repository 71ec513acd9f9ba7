#!/bin/sh
# The ad objects of the splash scene in the real binary, headless, with
# scripted answers of the offline networks: the log lines and the trace.
TESTS="$(cd "$(dirname "$0")/../.." && pwd)"
. "$TESTS/support/e2e.sh"

run() {  # run NAME FRAMES [ARGS...]: log in $TMP/NAME.log, trace in $TMP/NAME.trace
    name="$1"; frames="$2"; shift 2
    "$BIN" --headless --scene Splash --frames "$frames" --seed 1 --prefs "$TMP/$name.sqlite" \
        --trace "$TMP/$name.trace" "$@" 2>"$TMP/$name.log" >"$TMP/$name.out"
    code=$?
    [ "$code" = 0 ] || { echo "FAIL: $name: exit $code"; cat "$TMP/$name.log"; fail=1; }
    if grep -q "^error: " "$TMP/$name.log"; then echo "FAIL: $name: error lines"; grep "^error: " "$TMP/$name.log"; fail=1; fi
}
once() {  # once NAME LINE: the log holds LINE exactly once
    n=$(grep -cxF -- "$2" "$TMP/$1.log")
    [ "$n" = 1 ] || { echo "FAIL: $1: '$2' logged $n times"; fail=1; }
}
traced() {  # traced NAME PATTERN: a trace line (after its frame number) matches
    grep -qE "^[0-9]+ $2\$" "$TMP/$1.trace" || { echo "FAIL: $1: no trace line '$2'"; cat "$TMP/$1.trace"; fail=1; }
}

# Cold start: the video network initialised, the three locations cached, the
# banner network's rewarded video and interstitial loaded, no banner yet.
run cold 100
once cold "Initilaised"
once cold "HandleRewardBasedVideoLoaded event received"
once cold "HandleInterstitialLoaded event received."
for at in "Main Menu" GameLoopEnd Static; do once cold "[InterstitialNet] didCacheInterstitial: $at"; done
traced cold "ads video.initialize gameId=quorvel-video-test-1 testMode=True"
traced cold "ads rewarded.load unit=quorvel-rewarded-test-1"
traced cold "ads interstitial.load id=1"
traced cold 'ads interstitialnet.cache location="Main Menu"'
traced cold "ads interstitialnet.cache location=Static"
if grep -q " banner create" "$TMP/cold.trace"; then echo "FAIL: cold: a banner before any request"; fail=1; fi

# Failed loads are logged with the network's message and not retried.
printf '{ "events": [ { "frame": 1, "services": { "rewarded.fill": false, "rewarded.error": "No fill" } } ] }' >"$TMP/nofill.json"
run nofill 100 --input "$TMP/nofill.json"
once nofill "HandleRewardBasedVideoFailedToLoad event received with message: No fill"

# All 25 listener events, each with its exact line, once.
run events 60 --input "$HERE/all_events.json"
while IFS= read -r line; do once events "$line"; done <"$HERE/all_events.expected"

# Close brings a bottom banner, display hides it, click and close bring a new one.
run cycle 50 --input "$HERE/display_cycle.json"
traced cycle "banner create id=2 unit=quorvel-banner-test-1 size=SmartBanner position=BottomCenter"
traced cycle "banner destroy id=2"
traced cycle "banner create id=3 unit=quorvel-banner-test-1 size=SmartBanner position=BottomCenter"
traced cycle "banner destroy id=3"
traced cycle "banner create id=4 unit=quorvel-banner-test-1 size=SmartBanner position=BottomCenter"
[ "$(grep -c ' banner create' "$TMP/cycle.trace")" = 3 ] || { echo "FAIL: cycle: banner count"; fail=1; }

# The closer (over the top-right corner of the splash): a tap beside it does nothing, a tap on it
# destroys the banner and the closer.
run closer 200 --input "$HERE/closer_tap.json" --dump-state
traced closer "banner create id=2 unit=quorvel-banner-test-1 size=SmartBanner position=BottomCenter"
[ "$(grep -E '^1[0-5][0-9] banner destroy' "$TMP/closer.trace")" = "" ] || { echo "FAIL: closer: closed by a tap beside it"; fail=1; }
traced closer "banner destroy id=2"
if grep -q '"path": "BannerCloser"' "$TMP/closer.out"; then echo "FAIL: closer: still there after its tap"; fail=1; fi
grep -qE '^16[0-9] banner destroy id=2$' "$TMP/closer.trace" || { echo "FAIL: closer: not closed by the tap on it"; fail=1; }

# A level that runs out of time: the second, fourth... time-over offers the
# rewarded video (the network is not initialised outside the splash, so the
# offer reports not ready); the first and third offer nothing.
for before in 0 1 2; do
    "$BIN" --headless --scene GamePlaySurvival --dt 0.25 --frames 400 --seed 1 --prefs "$TMP/level$before.sqlite" \
        --set-pref LevelSurvival=1 --set-pref timeover=$before --dump-prefs 2>"$TMP/level$before.log" >"$TMP/level$before.out"
    grep -qx "timeover=$((before + 1))" "$TMP/level$before.out" || { echo "FAIL: level $before: no time-over"; fail=1; }
    want=0; [ $(((before + 1) % 2)) = 0 ] && want=1
    got=$(grep -cxF " Rewarded Sprru No Add" "$TMP/level$before.log")
    [ "$got" = "$want" ] || { echo "FAIL: level $before: $got rewarded offers, wanted $want"; cat "$TMP/level$before.log"; fail=1; }
done

# The bot wins level 1: the second, fourth... completion brings the video ad
# (not ready outside the splash's initialisation, so its not-ready line).
for before in 0 1 3; do
    "$BIN" --headless --scene GamePlaySurvival --bot win --frames 900 --seed 1 --prefs "$TMP/win$before.sqlite" \
        --set-pref LevelSurvival=1 --set-pref wincount=$before --dump-prefs 2>"$TMP/win$before.log" >"$TMP/win$before.out"
    grep -qx "wincount=$((before + 1))" "$TMP/win$before.out" || { echo "FAIL: win $before: no completion"; cat "$TMP/win$before.log"; fail=1; }
    want=0; [ $(((before + 1) % 2)) = 0 ] && want=1
    got=$(grep -cxF " videonet No Add" "$TMP/win$before.log")
    [ "$got" = "$want" ] || { echo "FAIL: win $before: $got video ads, wanted $want"; cat "$TMP/win$before.log"; fail=1; }
done

[ "$fail" = 0 ] && echo "ads e2e: all passed"
exit "$fail"
