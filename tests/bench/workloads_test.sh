#!/bin/sh
# Runs one standard workload for a few frames and checks its result line:
#   workloads_test.sh BINARY WORKLOAD FRAMES [CHECK...]
# A CHECK is KEY>N, KEY>=N, KEY<N or KEY=N on a field of the line. Timings are only
# checked to be numbers, never compared.
set -eu
bin=$1 name=$2 frames=$3
shift 3
line=$("$bin" --workload "$name" --frames "$frames" --seed 1)
echo "$line"
num='[0-9][0-9]*\(\.[0-9][0-9]*\)\{0,1\}'
if ! echo "$line" | grep -q "^workload=$name frames=$frames ms_per_frame=$num startup_ms=$num\( \|$\)"; then
    echo "FAIL: the line does not start with the workload, frames and timing fields"
    exit 1
fi
field() { echo "$line" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
status=0
for check in "$@"; do
    case $check in
        *'>='*) key=${check%%>=*} op=ge want=${check#*>=} ;;
        *'>'*) key=${check%%>*} op=gt want=${check#*>} ;;
        *'<'*) key=${check%%<*} op=lt want=${check#*<} ;;
        *'='*) key=${check%%=*} op=eq want=${check#*=} ;;
        *) echo "FAIL: bad check '$check'"; exit 1 ;;
    esac
    got=$(field "$key")
    if [ -z "$got" ]; then
        echo "FAIL: no field $key"
        status=1
    elif ! awk -v g="$got" -v w="$want" -v op="$op" \
        'BEGIN { exit !((op == "gt" && g + 0 > w + 0) || (op == "ge" && g + 0 >= w + 0) || (op == "lt" && g + 0 < w + 0) || (op == "eq" && g + 0 == w + 0)) }'; then
        echo "FAIL: $key=$got, expected $check"
        status=1
    fi
done
exit $status
