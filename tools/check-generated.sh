#!/bin/sh
# Regenerates every generated asset with the generators in tools/ into a
# temporary copy of the tree and fails on any difference from the committed
# assets; also fails on two tracked paths that differ only in case (the tree
# must check out on case-insensitive file systems).
set -eu
cd "$(dirname "$0")/.."
PY=python3
[ -x /usr/bin/python3 ] && PY=/usr/bin/python3

dupes=$(git ls-files | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
if [ -n "$dupes" ]; then
    echo "tracked paths that differ only in case:" >&2
    echo "$dupes" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r tools assets docs "$tmp/"
for gen in "$tmp"/tools/make_*.py; do
    (cd "$tmp/tools" && "$PY" "$(basename "$gen")") >/dev/null
done
if [ -f "$tmp/tools/art/build_all.py" ]; then
    (cd "$tmp/tools/art" && "$PY" build_all.py) >/dev/null
fi
if ! diff -r -q assets "$tmp/assets" || ! diff -r -q docs "$tmp/docs"; then
    echo "generated assets differ from the committed ones: rerun the generators in tools/ and commit" >&2
    exit 1
fi
echo "generated assets match; no case-only path pairs"
