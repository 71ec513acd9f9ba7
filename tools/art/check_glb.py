#!/usr/bin/env python3
"""Checks .glb files the way the game's importer relies on them: the container, accessors
inside their views, POSITION bounds, indices below the vertex count, skin weights summing to
one, joints below the joint count, finite numbers, animation keys.

Usage: check_glb.py FILE_OR_FOLDER...   Prints one line per fault ("file: where: what") and
exits 1 when there is any."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib.glb_read import COMPONENTS, WIDTHS, GlbError, parse, read_accessor  # noqa: E402

MAX_JOINTS = 64


def check_document(doc, binary):
    faults = []

    def fault(where, what):
        faults.append("%s: %s" % (where, what))

    if doc.get("asset", {}).get("version") != "2.0":
        fault("asset", "version is not 2.0")
    buffers = doc.get("buffers", [])
    if len(buffers) > 1:
        fault("buffers", "more than the one BIN buffer")
    if buffers and buffers[0].get("byteLength", 0) > len(binary):
        fault("buffers[0]", "byteLength %d past the BIN chunk (%d)" % (buffers[0]["byteLength"], len(binary)))
    for i, v in enumerate(doc.get("bufferViews", [])):
        if v.get("byteOffset", 0) + v["byteLength"] > len(binary):
            fault("bufferViews[%d]" % i, "past the end of the buffer")
    nodes = doc.get("nodes", [])
    names = [n.get("name", "#%d" % i) for i, n in enumerate(nodes)]

    arrays = {}

    def accessor(i, where):
        if i in arrays:
            return arrays[i]
        accs = doc.get("accessors", [])
        if not isinstance(i, int) or not 0 <= i < len(accs):
            fault(where, "accessor %r does not exist" % i)
            return None
        acc = accs[i]
        if acc.get("componentType") not in COMPONENTS or acc.get("type") not in WIDTHS:
            fault(where, "accessor %d: bad component or type" % i)
            return None
        size = COMPONENTS[acc["componentType"]][1]
        if "bufferView" in acc:
            v = doc["bufferViews"][acc["bufferView"]]
            if (v.get("byteOffset", 0) + acc.get("byteOffset", 0)) % size:
                fault(where, "accessor %d not aligned to its component size" % i)
        try:
            a = read_accessor(doc, binary, i)
        except GlbError as e:
            fault(where, str(e))
            return None
        if not np.all(np.isfinite(a)):
            fault(where, "accessor %d holds a non-finite value" % i)
        arrays[i] = a
        return a

    # Node tree: valid children, one parent each, no cycles.
    parent = {}
    for i, n in enumerate(nodes):
        for c in n.get("children", []):
            if not 0 <= c < len(nodes):
                fault("node %s" % names[i], "child %d does not exist" % c)
            elif c in parent:
                fault("node %s" % names[c], "has two parents")
            else:
                parent[c] = i
        for key in ("translation", "rotation", "scale", "matrix"):
            if key in n and not np.all(np.isfinite(np.array(n[key], dtype=float))):
                fault("node %s" % names[i], "non-finite %s" % key)
        if "rotation" in n and abs(np.linalg.norm(n["rotation"]) - 1) > 1e-3:
            fault("node %s" % names[i], "rotation is not a unit quaternion")
    for i in range(len(nodes)):
        seen, k = set(), i
        while k in parent:
            if k in seen:
                fault("node %s" % names[i], "is part of a cycle")
                break
            seen.add(k)
            k = parent[k]

    skins = doc.get("skins", [])
    for si, skin in enumerate(skins):
        where = "skin %s" % skin.get("name", si)
        joints = skin.get("joints", [])
        if not joints:
            fault(where, "no joints")
        if len(joints) > MAX_JOINTS:
            fault(where, "%d joints, at most %d" % (len(joints), MAX_JOINTS))
        if any(not 0 <= j < len(nodes) for j in joints):
            fault(where, "a joint names no node")
        if "inverseBindMatrices" in skin:
            ibm = accessor(skin["inverseBindMatrices"], where)
            if ibm is not None and (ibm.shape[1] != 16 or len(ibm) != len(joints)):
                fault(where, "%d inverse bind matrices for %d joints" % (len(ibm), len(joints)))

    mesh_skin = {}
    for i, n in enumerate(nodes):
        if "mesh" in n:
            if not 0 <= n["mesh"] < len(doc.get("meshes", [])):
                fault("node %s" % names[i], "mesh %d does not exist" % n["mesh"])
                continue
            if "skin" in n:
                if not 0 <= n["skin"] < len(skins):
                    fault("node %s" % names[i], "skin %d does not exist" % n["skin"])
                else:
                    mesh_skin.setdefault(n["mesh"], []).append((names[i], len(skins[n["skin"]]["joints"])))
            else:
                mesh_skin.setdefault(n["mesh"], []).append((names[i], None))

    materials = doc.get("materials", [])
    for mi, mesh in enumerate(doc.get("meshes", [])):
        users = mesh_skin.get(mi, [("(unused mesh %d)" % mi, None)])
        for pi, prim in enumerate(mesh.get("primitives", [])):
            where = "node %s: mesh %s primitive %d" % (users[0][0], mesh.get("name", mi), pi)
            attrs = prim.get("attributes", {})
            if "POSITION" not in attrs:
                fault(where, "no POSITION")
                continue
            pos = accessor(attrs["POSITION"], where)
            if pos is None:
                continue
            acc = doc["accessors"][attrs["POSITION"]]
            if "min" not in acc or "max" not in acc:
                fault(where, "POSITION without min/max")
            elif len(pos) and (np.any(np.abs(pos.min(axis=0) - acc["min"]) > 1e-4)
                               or np.any(np.abs(pos.max(axis=0) - acc["max"]) > 1e-4)):
                fault(where, "POSITION min/max do not match the data")
            count = len(pos)
            for name, a in attrs.items():
                arr = accessor(a, where)
                if arr is not None and len(arr) != count:
                    fault(where, "%s has %d elements, POSITION %d" % (name, len(arr), count))
            if "NORMAL" in attrs:
                nrm = accessor(attrs["NORMAL"], where)
                if nrm is not None and len(nrm) and np.any(np.abs(np.linalg.norm(nrm, axis=1) - 1) > 1e-3):
                    fault(where, "a NORMAL is not unit length")
            if "indices" in prim:
                idx = accessor(prim["indices"], where)
                if idx is not None:
                    if len(idx) and idx.max() >= count:
                        fault(where, "index %d past %d vertices" % (idx.max(), count))
                    if prim.get("mode", 4) == 4 and len(idx) % 3:
                        fault(where, "%d indices is not whole triangles" % len(idx))
            if "material" in prim and not 0 <= prim["material"] < len(materials):
                fault(where, "material %d does not exist" % prim["material"])
            if "JOINTS_0" in attrs or "WEIGHTS_0" in attrs:
                if "JOINTS_0" not in attrs or "WEIGHTS_0" not in attrs:
                    fault(where, "JOINTS_0 without WEIGHTS_0 or the other way")
                    continue
                jn, w = accessor(attrs["JOINTS_0"], where), accessor(attrs["WEIGHTS_0"], where)
                if jn is None or w is None:
                    continue
                if np.any(w < 0):
                    fault(where, "a negative weight")
                sums = w.sum(axis=1)
                bad = np.nonzero(np.abs(sums - 1) > 1e-3)[0]
                if len(bad):
                    fault(where, "vertex %d: weights sum to %.4f" % (bad[0], sums[bad[0]]))
                for user, njoints in users:
                    if njoints is None:
                        fault("node %s" % user, "skinned mesh on a node without a skin")
                    elif len(jn) and jn.max() >= njoints:
                        fault("node %s" % user, "joint index %d, the skin has %d joints" % (jn.max(), njoints))

    for ai, anim in enumerate(doc.get("animations", [])):
        where = "animation %s" % anim.get("name", ai)
        samplers = anim.get("samplers", [])
        for si, s in enumerate(samplers):
            t = accessor(s.get("input"), where)
            v = accessor(s.get("output"), where)
            if t is None or v is None:
                continue
            interp = s.get("interpolation", "LINEAR")
            if interp not in ("LINEAR", "STEP", "CUBICSPLINE"):
                fault(where, "sampler %d: interpolation %s" % (si, interp))
            per = 3 if interp == "CUBICSPLINE" else 1
            if len(v) != per * len(t):
                fault(where, "sampler %d: %d keys, %d values" % (si, len(t), len(v)))
            if len(t) > 1 and np.any(np.diff(t[:, 0]) <= 0):
                fault(where, "sampler %d: key times do not rise" % si)
            acc = doc["accessors"][s["input"]]
            if "min" not in acc or "max" not in acc:
                fault(where, "sampler %d: input without min/max" % si)
        for c in anim.get("channels", []):
            target = c.get("target", {})
            node = target.get("node")
            if not isinstance(node, int) or not 0 <= node < len(nodes):
                fault(where, "channel targets no node")
                continue
            if not 0 <= c.get("sampler", -1) < len(samplers):
                fault(where, "channel on %s: no sampler" % names[node])
                continue
            path = target.get("path")
            want = {"translation": 3, "rotation": 4, "scale": 3}.get(path)
            if want is None:
                if path != "weights":
                    fault(where, "channel on %s: path %s" % (names[node], path))
                continue
            v = accessor(samplers[c["sampler"]]["output"], where)
            if v is not None and v.shape[1] != want:
                fault(where, "channel %s.%s: %d values per key" % (names[node], path, v.shape[1]))
            elif v is not None and path == "rotation" and np.any(np.abs(np.linalg.norm(v, axis=1) - 1) > 1e-3):
                fault(where, "channel %s.rotation: not unit quaternions" % names[node])
    return faults


def check_file(path):
    try:
        with open(path, "rb") as f:
            doc, binary = parse(f.read())
    except (OSError, GlbError) as e:
        return ["%s: %s" % (path, e)]
    try:
        return ["%s: %s" % (path, f) for f in check_document(doc, binary)]
    except (KeyError, TypeError, IndexError, ValueError) as e:
        return ["%s: malformed document (%s: %s)" % (path, type(e).__name__, e)]


def main(args):
    files = []
    for a in args:
        if os.path.isdir(a):
            files += [os.path.join(a, f) for f in sorted(os.listdir(a)) if f.endswith(".glb")]
        else:
            files.append(a)
    if not files:
        print("check_glb: no .glb files given")
        return 1
    faults = []
    for f in files:
        faults += check_file(f)
    for line in faults:
        print(line)
    print("check_glb: %d files, %d faults" % (len(files), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
