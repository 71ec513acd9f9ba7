#!/bin/sh
# `workloads --all` runs every workload in its own processes and prints one
# well-formed line per workload, in the order of `--list`; bad arguments exit 2.
set -eu
bin=$1
out=$("$bin" --all --frames 3)
echo "$out"
expected=$("$bin" --list)
got=$(echo "$out" | sed -n 's/^workload=\([^ ]*\) frames=3 ms_per_frame=[0-9.]* startup_ms=[0-9.]* .*$/\1/p')
if [ "$got" != "$expected" ]; then
    echo "FAIL: expected one line per workload in order:"
    echo "$expected"
    exit 1
fi
for bad in "--workload no_such" "--frames 0 --workload empty" "--all --workload empty" ""; do
    # shellcheck disable=SC2086
    if "$bin" $bad >/dev/null 2>&1; then rc=0; else rc=$?; fi
    if [ "$rc" != 2 ]; then
        echo "FAIL: '$bad' exited $rc, expected 2"
        exit 1
    fi
done
