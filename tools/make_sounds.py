#!/usr/bin/env python3
"""Synthesises the project's sounds into assets/audio (or the folder given): the sound part
of the art pipeline, tools/art/build_all.py --only sounds.

Usage: tools/make_sounds.py [output folder, default assets/audio]"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

if __name__ == "__main__":
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable  # the one with numpy
    args = [python, os.path.join(HERE, "art", "build_all.py"), "--only", "sounds"]
    if len(sys.argv) > 1:
        # build_all writes <DIR>/audio; the old interface named the audio folder itself.
        args += ["--out", os.path.dirname(os.path.abspath(sys.argv[1])) or "."]
        if os.path.basename(os.path.abspath(sys.argv[1])) != "audio":
            sys.exit("make_sounds.py: the output folder must be called audio (it is DIR/audio of build_all --out DIR)")
    sys.exit(subprocess.call(args))
