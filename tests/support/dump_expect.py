"""Checks a run's state dump line by line: dump_expect.py DIR NAME 'PYTHON CONDITIONS'.

Reads DIR/NAME.json (the binary's --dump-state output), and DIR/NAME.log and DIR/NAME.trace
when the run wrote them (--log, --trace). Each non-empty line of CONDITIONS is a Python
expression that must be true; the ones that are not are printed as "FAIL: NAME: LINE" and
the exit code is 1. The names the lines can use:
  state, objs, roots   the dump, its objects by path, the objects at the root
  comp(path, Type)     a component's fields, with its `enabled` and the object's position/rotation
  mover(p), body(p)    comp(p, "CharacterMover"), comp(p, "RigidBody"); obj(p) is objs[p]
  playing(path)        the clips its Animation plays
  log, trace           (frame, text) pairs of the log and trace files (None without the file)
  dist, flat           distance in 3D, and over the ground plane (x and z)
"""
import json
import math
import os
import sys


def load_dump(path):
    """The state dump in a file that may hold other output before it."""
    text = open(path).read()
    return json.loads(text[text.index("{"):])


def frame_lines(path):
    """(frame, text) pairs of a frame-numbered file, or None when there is no such file."""
    if not os.path.exists(path):
        return None
    out = []
    for line in open(path).read().splitlines():
        frame, _, rest = line.partition(" ")
        out.append((int(frame), rest))
    return out


def names_for(state, log, trace):
    objs = {o["path"]: o for o in state["objects"]}

    def comp(path, kind):
        for c in objs[path]["components"]:
            if c["type"] == kind:
                return dict(c["fields"], enabled=c.get("enabled"), position=objs[path]["position"],
                            rotation=objs[path]["rotation"])
        raise KeyError(path + " has no " + kind)

    return {
        "math": math, "state": state, "objs": objs, "log": log, "trace": trace,
        "roots": [o for o in state["objects"] if "/" not in o["path"]],
        "comp": comp,
        "mover": lambda p: comp(p, "CharacterMover"),
        "body": lambda p: comp(p, "RigidBody"),
        "obj": lambda p: objs[p],
        "playing": lambda path: [p["clip"] for p in comp(path, "Animation")["playing"]],
        "dist": math.dist,
        "flat": lambda a, b: math.hypot(a[0] - b[0], a[2] - b[2]),
    }


def main(folder, name, conditions):
    base = os.path.join(folder, name)
    names = names_for(load_dump(base + ".json"), frame_lines(base + ".log"), frame_lines(base + ".trace"))
    ok = True
    for line in conditions.strip().splitlines():
        line = line.strip()
        if line and not eval(line, names):
            print("FAIL: %s: %s" % (name, line))
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
