#!/usr/bin/env python3
"""What CI runs over the art: `ci_check.py glb` validates every committed model, `regenerate`
rebuilds everything into a temporary folder and fails on any byte difference, `checker` runs
the checker's own tests, `models` checks what scenes rely on in the models (clip and node
names, outward faces, characters on the ground), `sounds` the sound format and loops.
Exits 77 (skipped) without numpy/PIL."""
import importlib.util
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))
SKIPPED = 77


def main(mode):
    missing = [m for m in ("numpy", "PIL") if importlib.util.find_spec(m) is None]
    if missing:
        print("skipped: %s has no %s; install python3-numpy python3-pil" % (sys.executable, " or ".join(missing)))
        return SKIPPED
    commands = {
        "glb": [os.path.join(HERE, "check_glb.py"), os.path.join(ASSETS, "models")],
        "regenerate": [os.path.join(HERE, "build_all.py"), "--check"],
        "checker": [os.path.join(HERE, "test_check_glb.py")],
        "models": [os.path.join(HERE, "test_models.py")],
        "sounds": [os.path.join(HERE, "test_sounds.py")],
    }
    if mode not in commands:
        print("usage: ci_check.py %s" % "|".join(commands))
        return 2
    return subprocess.call([sys.executable] + commands[mode])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else ""))
