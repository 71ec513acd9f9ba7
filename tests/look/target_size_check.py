#!/usr/bin/env python3
"""Every target of every level covers at least MIN_PX pixels across through the scope:
    target_size_check.py ASSETS_DIR [MIN_PX] [WxH ...]   (default 24, 1280x720 720x1280)
Worked out from the level scenes alone: the eye is the camera rig, the scoped field of view is
the camera's times the aim rig's zoomed factor (vertical, as the renderer's projection, or
across the short side for a camera with fitShortSide); a
target is every object with a HealthController under a level object, its world position the
sum of the positions down the tree (a spinning parent may swing it by its offset, so that
offset is added to the distance), its size the smallest side of its scaled unit mesh (or the
model's bounds, from the .glb). Prints the smallest target per level; exit 1 on one too small."""
import json
import math
import os
import struct
import sys


def component(o, kind):
    return next((c for c in o.get("components", []) if c.get("type") == kind), None)


def glb_extent(assets, name, cache={}):
    """The smallest side of a model's node-space bounds (its meshes' POSITION min/max)."""
    if name not in cache:
        data = open(os.path.join(assets, "models", name + ".glb"), "rb").read()
        length = struct.unpack_from("<I", data, 12)[0]
        doc = json.loads(data[20:20 + length])
        lo, hi = [1e9] * 3, [-1e9] * 3
        for mesh in doc.get("meshes", []):
            for prim in mesh["primitives"]:
                acc = doc["accessors"][prim["attributes"]["POSITION"]]
                lo = [min(a, b) for a, b in zip(lo, acc["min"])]
                hi = [max(a, b) for a, b in zip(hi, acc["max"])]
        cache[name] = min(h - l for h, l in zip(hi, lo))
    return cache[name]


def extent(assets, o):
    scale = o.get("scale", [1, 1, 1])
    model = o.get("model")
    if model is None:
        for child in o.get("children", []):
            if child.get("model"):
                model = child["model"]
                scale = [a * b for a, b in zip(scale, child.get("scale", [1, 1, 1]))]
                break
    base = glb_extent(assets, model.split(":", 1)[1]) if model else 1.0
    return base * min(abs(s) for s in scale)


def targets(assets, o, origin, swing, out):
    pos = [a + b for a, b in zip(origin, o.get("position", [0, 0, 0]))]
    if component(o, "HealthController") is not None:
        out.append((o["name"], pos, swing, extent(assets, o)))
    spins = component(o, "Rotate") is not None
    for child in o.get("children", []):
        offset = math.hypot(*child.get("position", [0, 0, 0])) if spins else 0
        targets(assets, child, pos, swing + offset, out)


def find(objects, name):
    return next(o for o in objects if o.get("name") == name)


def main():
    assets = sys.argv[1]
    min_px = float(sys.argv[2]) if len(sys.argv) > 2 else 24
    sizes = [tuple(int(v) for v in s.split("x")) for s in (sys.argv[3:] or ["1280x720", "720x1280"])]
    ok = True
    for scene_name in ("GamePlaySurvival", "GamePlayChallenge", "GamePlayArmory"):
        scene = json.load(open(os.path.join(assets, "scenes", scene_name + ".json")))
        rig = find(scene["objects"], "CameraRig")
        eye = rig.get("position", [0, 0, 0])
        camera = component(rig, "Camera")
        fov = camera.get("fieldOfView", 60) * component(rig, "AimRig").get("zoomedFactor", 1)
        levels = find(scene["objects"], "Levels")["children"]
        for level in levels:
            found = []
            targets(assets, level, [0, 0, 0], 0, found)
            if not found:
                print("%s %s: no targets" % (scene_name, level["name"]))
                ok = False
                continue
            for w, h in sizes:
                # fitShortSide: the angle spans the short side (the width, in portrait).
                span = min(w, h) if camera.get("fitShortSide") else h
                px_per_radian = (span / 2) / math.tan(math.radians(fov) / 2)
                smallest = None
                for name, pos, swing, size in found:
                    dist = math.dist(eye, pos) + swing
                    px = 2 * math.atan(size / 2 / dist) * px_per_radian
                    if smallest is None or px < smallest[1]:
                        smallest = (name, px, dist)
                name, px, dist = smallest
                line = "%s %s %dx%d: smallest %s %.1f px at %.1f m" % (scene_name, level["name"], w, h, name, px, dist)
                if px < min_px:
                    print(line + " (under %g px)" % min_px)
                    ok = False
                elif scene_name == "GamePlaySurvival":
                    print(line)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
