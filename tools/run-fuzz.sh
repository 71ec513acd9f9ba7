#!/bin/sh
# Builds the libFuzzer targets with clang-14 in build-fuzz/ and runs each for N
# seconds (default 60) on its own corpus:
#   scene_loader_fuzz    scene files (seeded from the real scenes and templates)
#   store_file_fuzz      the preference store's database and write-ahead files
#                        (seeded with files the store itself writes, whole and cut)
#   scripted_input_fuzz  --input timelines (seeded from tests/fuzz/seeds/input)
#   model_import_fuzz    model files (seeded with a few small shipped models)
# Targets run side by side, FUZZ_JOBS at a time (default: the number of cores, at
# most the number of targets), so the wall time is N x ceil(targets / jobs): on a
# 2-core CI machine 60 s each takes 2 minutes. Findings (crash-*, timeout-*, leak-*)
# land in build-fuzz/findings/<target>/; any of them fails the run.
# Usage: tools/run-fuzz.sh [SECONDS] [TARGET...]
set -eu
SECONDS_TO_RUN="${1:-60}"
[ $# -gt 0 ] && shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
TARGETS="${*:-scene_loader_fuzz store_file_fuzz scripted_input_fuzz model_import_fuzz}"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
    -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j"${BUILD_JOBS:-$(nproc)}" --target $TARGETS

corpus() {  # corpus TARGET: fills and prints the corpus folder of TARGET
    dir="$BUILD/corpus/$1"
    mkdir -p "$dir"
    case "$1" in
        scene_loader_fuzz)
            cp "$ROOT"/assets/scenes/*.json "$dir"/ 2>/dev/null || true
            cp "$ROOT"/assets/templates/*.json "$dir"/ 2>/dev/null || true
            cp "$ROOT"/tests/fuzz/seeds/*.json "$dir"/ ;;
        store_file_fuzz)
            QUORVEL_FUZZ_STORE_SEEDS="$dir" "$BUILD/tests/fuzz/store_file_fuzz" ;;
        scripted_input_fuzz)
            cp "$ROOT"/tests/fuzz/seeds/input/*.json "$dir"/ ;;
        model_import_fuzz)
            # The small models: a fruit, a prop, a skinned animal.
            for m in Apple Crate Crow; do cp "$ROOT/assets/models/$m.glb" "$dir"/; done ;;
    esac
    echo "$dir"
}

max_len() {
    case "$1" in
        store_file_fuzz|model_import_fuzz) echo 131072 ;;
        *) echo 65536 ;;
    esac
}

run_one() {  # run_one TARGET: fuzzes TARGET, its output in build-fuzz/TARGET.log
    findings="$BUILD/findings/$1"
    mkdir -p "$findings"
    dir=$(corpus "$1")
    (cd "$findings" && "$BUILD/tests/fuzz/$1" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$(max_len "$1")" -print_final_stats=1 -artifact_prefix="$findings/" "$dir") \
        >"$BUILD/$1.log" 2>&1
}

count=0
for t in $TARGETS; do count=$((count + 1)); done
JOBS="${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}"
[ "$JOBS" -gt "$count" ] && JOBS=$count
[ "$JOBS" -lt 1 ] && JOBS=1
echo "fuzzing $count target(s) for $SECONDS_TO_RUN s each, $JOBS at a time"

status=0
batch=""
finish_batch() {
    for entry in $batch; do
        pid=${entry%%:*}; name=${entry#*:}
        if wait "$pid"; then
            echo "$name: $(grep -E '^stat::number_of_executed_units' "$BUILD/$name.log" | tr -s ' ' | cut -d' ' -f2) runs, no finding"
        else
            echo "FAIL: $name found a problem (build-fuzz/$name.log, build-fuzz/findings/$name/):"
            tail -40 "$BUILD/$name.log"
            status=1
        fi
    done
    batch=""
}
running=0
for t in $TARGETS; do
    run_one "$t" &
    batch="$batch $!:$t"
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
        finish_batch
        running=0
    fi
done
finish_batch
exit $status
