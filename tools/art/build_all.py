#!/usr/bin/env python3
"""Regenerates every model, texture and sound of the game from the scripts in tools/art.

Usage: build_all.py [--out DIR] [--only models,textures,sounds] [--check]
  --out DIR  write there (default: the repo's assets/); models/, textures/, audio/ below it
  --check    build into a temporary folder and fail on any byte difference from assets/
             (and on a docs/art-models.md that no longer lists the models as they are)
Building into the repo's assets/ also rewrites docs/art-models.md."""
import argparse
import filecmp
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
try:
    import numpy  # noqa: F401
    import PIL  # noqa: F401
except ImportError as missing:
    sys.exit("build_all: %s (%s); run it with /usr/bin/python3 (python3-numpy, python3-pil)" % (missing, sys.executable))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
MANIFEST = os.path.normpath(os.path.join(HERE, "..", "..", "docs", "art-models.md"))

import list_models  # noqa: E402
from models import animals, buildings, creature, fruit, guns, people, props, range as range_set  # noqa: E402
import sounds  # noqa: E402
import textures  # noqa: E402

FAMILIES = {
    "models": [people.build, fruit.build, props.build, guns.build, animals.build, creature.build, buildings.build,
               range_set.build],
    "textures": [textures.build],
    "sounds": [sounds.build],
}
FOLDER = {"models": "models", "textures": "textures", "sounds": "audio"}


def build(out, only):
    written = []
    for family in only:
        folder = os.path.join(out, FOLDER[family])
        os.makedirs(folder, exist_ok=True)
        for fn in FAMILIES[family]:
            written += fn(folder)
    return written


def check(only):
    """The generated files must match the committed ones byte for byte."""
    with tempfile.TemporaryDirectory() as tmp:
        written = build(tmp, only)
        bad = []
        for path in written:
            rel = os.path.relpath(path, tmp)
            committed = os.path.join(ASSETS, rel)
            if not os.path.exists(committed):
                bad.append("%s: generated but not in assets/" % rel)
            elif not filecmp.cmp(path, committed, shallow=False):
                bad.append("%s: differs from the committed file" % rel)
        # A committed model or sound no script makes any more is a leftover.
        made = {os.path.relpath(p, tmp) for p in written}
        for family in only:
            if family == "textures":
                continue  # other generators in tools/ also write textures (the UI skin, the terrain)
            folder = FOLDER[family]
            for f in sorted(os.listdir(os.path.join(ASSETS, folder))):
                if os.path.join(folder, f) not in made:
                    bad.append("%s/%s: in assets/ but no script makes it" % (folder, f))
        if "models" in only:
            with open(MANIFEST, encoding="utf-8") as f:
                if f.read() != list_models.main(os.path.join(tmp, "models")):
                    bad.append("docs/art-models.md: out of date (build_all.py rewrites it)")
        for line in bad:
            print(line)
        print("build_all --check: %d files, %d differ" % (len(written), len(bad)))
        return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=ASSETS)
    ap.add_argument("--only", default=",".join(FAMILIES))
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    only = [f for f in a.only.split(",") if f]
    for f in only:
        if f not in FAMILIES:
            ap.error("unknown family %s (have %s)" % (f, ", ".join(FAMILIES)))
    if a.check:
        return check(only)
    written = build(a.out, only)
    if "models" in only and os.path.abspath(a.out) == ASSETS:
        with open(MANIFEST, "w", encoding="utf-8") as f:
            f.write(list_models.main(os.path.join(ASSETS, "models")))
    print("build_all: %d files into %s" % (len(written), a.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
