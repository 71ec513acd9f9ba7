#!/usr/bin/env python3
"""Renders .glb models to PNG with a small software rasteriser, to look at what the pipeline
makes (not a test): several views side by side, optionally posed by a clip at given times.

Usage: preview.py MODEL.glb... -o OUT.png [--clip NAME] [--times 0,0.5,1]
                  [--views front,three,side,back,top] [--size 320]
One row per model (and per time with a clip)."""
import argparse
import io
import math
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib.glb_read import load, read_accessor  # noqa: E402


def quat_matrix(q):
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def local_matrix(t, r, s):
    m = np.eye(4)
    m[:3, :3] = quat_matrix(r) * np.asarray(s)
    m[:3, 3] = t
    return m


def sample(times, values, interp, t, rotation):
    if t <= times[0]:
        return values[0]
    if t >= times[-1]:
        return values[-1]
    k = int(np.searchsorted(times, t, side="right") - 1)
    if interp == "STEP":
        return values[k]
    a = (t - times[k]) / (times[k + 1] - times[k])
    v = values[k] * (1 - a) + values[k + 1] * a
    return v / np.linalg.norm(v) if rotation else v


class Model:
    def __init__(self, path):
        self.doc, self.bin = load(path)
        self.textures = {}

    def pose(self, clip=None, t=0.0):
        nodes = self.doc["nodes"]
        trs = [[np.array(n.get("translation", [0, 0, 0]), float), np.array(n.get("rotation", [0, 0, 0, 1]), float),
                np.array(n.get("scale", [1, 1, 1]), float)] for n in nodes]
        if clip is not None:
            anim = next((a for a in self.doc.get("animations", []) if a["name"] == clip), None)
            if anim is None:
                raise SystemExit("no clip %s; the file has %s" % (clip, [a["name"] for a in self.doc.get("animations", [])]))
            for ch in anim["channels"]:
                s = anim["samplers"][ch["sampler"]]
                times = read_accessor(self.doc, self.bin, s["input"])[:, 0]
                vals = read_accessor(self.doc, self.bin, s["output"])
                path = ch["target"]["path"]
                slot = {"translation": 0, "rotation": 1, "scale": 2}[path]
                trs[ch["target"]["node"]][slot] = sample(times, vals, s.get("interpolation", "LINEAR"), t, path == "rotation")
        world = [None] * len(nodes)

        def visit(i, parent):
            world[i] = parent @ local_matrix(*trs[i])
            for c in nodes[i].get("children", []):
                visit(c, world[i])
        for root in self.doc["scenes"][self.doc.get("scene", 0)]["nodes"]:
            visit(root, np.eye(4))
        return world

    def triangles(self, world):
        """World-space triangles: (positions (n,3,3), normals (n,3,3), uvs (n,3,2), material per tri)."""
        out_p, out_n, out_uv, out_m = [], [], [], []
        for i, n in enumerate(self.doc["nodes"]):
            if "mesh" not in n or world[i] is None:
                continue
            for prim in self.doc["meshes"][n["mesh"]]["primitives"]:
                a = prim["attributes"]
                pos = read_accessor(self.doc, self.bin, a["POSITION"])
                nrm = read_accessor(self.doc, self.bin, a["NORMAL"]) if "NORMAL" in a else np.zeros_like(pos)
                uv = read_accessor(self.doc, self.bin, a["TEXCOORD_0"]) if "TEXCOORD_0" in a else np.zeros((len(pos), 2))
                if "skin" in n:
                    skin = self.doc["skins"][n["skin"]]
                    ibm = read_accessor(self.doc, self.bin, skin["inverseBindMatrices"]).reshape(-1, 4, 4).transpose(0, 2, 1)
                    mats = np.array([world[j] @ ibm[k] for k, j in enumerate(skin["joints"])])
                    js = read_accessor(self.doc, self.bin, a["JOINTS_0"])
                    ws = read_accessor(self.doc, self.bin, a["WEIGHTS_0"])
                    blend = np.einsum("vk,vkij->vij", ws, mats[js])
                else:
                    blend = np.repeat(world[i][None], len(pos), axis=0)
                p = np.einsum("vij,vj->vi", blend[:, :3, :3], pos) + blend[:, :3, 3]
                nn = np.einsum("vij,vj->vi", blend[:, :3, :3], nrm)
                nn /= np.maximum(np.linalg.norm(nn, axis=1, keepdims=True), 1e-9)
                idx = read_accessor(self.doc, self.bin, prim["indices"])[:, 0].reshape(-1, 3)
                out_p.append(p[idx])
                out_n.append(nn[idx])
                out_uv.append(uv[idx])
                out_m += [prim.get("material", -1)] * len(idx)
        if not out_p:
            return np.zeros((0, 3, 3)), np.zeros((0, 3, 3)), np.zeros((0, 3, 2)), []
        return np.concatenate(out_p), np.concatenate(out_n), np.concatenate(out_uv), out_m

    def material(self, k):
        if k < 0:
            return np.array([0.8, 0.8, 0.8, 1.0]), None
        m = self.doc["materials"][k]
        pbr = m.get("pbrMetallicRoughness", {})
        col = np.array(pbr.get("baseColorFactor", [1, 1, 1, 1]), float)
        tex = None
        if "baseColorTexture" in pbr:
            ti = pbr["baseColorTexture"]["index"]
            if ti not in self.textures:
                img = self.doc["images"][self.doc["textures"][ti]["source"]]
                v = self.doc["bufferViews"][img["bufferView"]]
                data = self.bin[v.get("byteOffset", 0): v.get("byteOffset", 0) + v["byteLength"]]
                self.textures[ti] = np.asarray(Image.open(io.BytesIO(data)).convert("RGBA"), float) / 255
            tex = self.textures[ti]
        return col, tex


def look_at(eye, target):
    f = target - eye
    f /= np.linalg.norm(f)
    r = np.cross(f, [0, 1, 0])
    if np.linalg.norm(r) < 1e-6:
        r = np.array([1.0, 0, 0])
    r /= np.linalg.norm(r)
    u = np.cross(r, f)
    return r, u, f


def render(model, tris, size, view, bounds):
    pos, nrm, uv, mats = tris
    lo, hi = bounds
    centre = (lo + hi) / 2
    radius = max(np.linalg.norm(hi - lo) / 2, 1e-3)
    dirs = {"front": (0, 0.15, 1), "three": (0.8, 0.35, 0.9), "side": (1, 0.1, 0), "back": (0, 0.2, -1),
            "top": (0.01, 1, 0.2), "left": (-1, 0.1, 0)}
    d = np.array(dirs[view], float)
    d /= np.linalg.norm(d)
    eye = centre + d * radius * 3.2
    r, u, f = look_at(eye, centre)
    img = np.zeros((size, size, 3))
    img[:] = np.linspace(0.78, 0.55, size)[:, None, None] * np.array([0.75, 0.85, 1.0])
    depth = np.full((size, size), np.inf)
    rel = pos - eye
    cz = rel @ f
    focal = size / 2 / math.tan(math.radians(20))
    sx = size / 2 + focal * (rel @ r) / np.maximum(cz, 1e-6)
    sy = size / 2 - focal * (rel @ u) / np.maximum(cz, 1e-6)
    light = np.array([0.4, 0.8, 0.45])
    light /= np.linalg.norm(light)
    for k in range(len(pos)):
        x, y, z = sx[k], sy[k], cz[k]
        if np.any(z <= 0.01):
            continue
        x0, x1 = int(max(math.floor(x.min()), 0)), int(min(math.ceil(x.max()), size - 1))
        y0, y1 = int(max(math.floor(y.min()), 0)), int(min(math.ceil(y.max()), size - 1))
        if x0 > x1 or y0 > y1:
            continue
        area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])
        if abs(area) < 1e-9:
            continue
        gx, gy = np.meshgrid(np.arange(x0, x1 + 1) + 0.5, np.arange(y0, y1 + 1) + 0.5)
        w0 = ((x[1] - gx) * (y[2] - gy) - (x[2] - gx) * (y[1] - gy)) / area
        w1 = ((x[2] - gx) * (y[0] - gy) - (x[0] - gx) * (y[2] - gy)) / area
        w2 = 1 - w0 - w1
        inside = (w0 >= 0) & (w1 >= 0) & (w2 >= 0)
        if not inside.any():
            continue
        zz = w0 * z[0] + w1 * z[1] + w2 * z[2]
        sub = depth[y0:y1 + 1, x0:x1 + 1]
        ok = inside & (zz < sub)
        if not ok.any():
            continue
        col, tex = model.material(mats[k])
        n = nrm[k][0] * w0[..., None] + nrm[k][1] * w1[..., None] + nrm[k][2] * w2[..., None]
        n /= np.maximum(np.linalg.norm(n, axis=-1, keepdims=True), 1e-9)
        shade = 0.45 + 0.65 * np.clip(n @ light, 0, 1)
        c = np.broadcast_to(col[:3], n.shape).copy()
        if tex is not None:
            t = uv[k][0] * w0[..., None] + uv[k][1] * w1[..., None] + uv[k][2] * w2[..., None]
            th, tw = tex.shape[:2]
            tx = (np.mod(t[..., 0], 1) * tw).astype(int).clip(0, tw - 1)
            ty = (np.mod(t[..., 1], 1) * th).astype(int).clip(0, th - 1)
            c = c * tex[ty, tx, :3]
        sub[ok] = zz[ok]
        img[y0:y1 + 1, x0:x1 + 1][ok] = (c * shade[..., None])[ok]
    return img


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("models", nargs="+")
    ap.add_argument("-o", "--out", required=True)
    ap.add_argument("--clip")
    ap.add_argument("--times", default="0")
    ap.add_argument("--views", default="front,three,side")
    ap.add_argument("--size", type=int, default=320)
    ap.add_argument("--grid", type=int, default=0, help="lay the models out N to a row, labelled (first view only)")
    ap.add_argument("--attach", action="append", default=[],
                    help="OTHER.glb@NODE[:CLIP[@TIME]]: draws another model with its root at NODE (a rider on a mount point)")
    a = ap.parse_args()
    views = a.views.split(",")
    times = [float(t) for t in a.times.split(",")] if a.clip else [0.0]
    tiles = []
    for path in a.models:
        model = Model(path)
        rest = model.triangles(model.pose())
        attached = []
        for attachment in a.attach:
            other, _, where = attachment.partition("@")
            node, _, clip = where.partition(":")
            clip, _, when = clip.partition("@")
            attached.append((Model(other), node, clip or None, float(when or 0)))

        def with_attached(world, tris):
            for other, node, clip, when in attached:
                names = [n.get("name") for n in model.doc["nodes"]]
                base = world[names.index(node)]
                ow = [base @ w for w in other.pose(clip, when)]
                extra = other.triangles(ow)
                offset = len(model.doc.get("materials", []))
                other_mats = [m + offset if m >= 0 else m for m in extra[3]]
                tris = (np.concatenate([tris[0], extra[0]]), np.concatenate([tris[1], extra[1]]),
                        np.concatenate([tris[2], extra[2]]), list(tris[3]) + other_mats)
                model.doc.setdefault("materials", [])
                if len(model.doc["materials"]) == offset:
                    model.doc["materials"] = model.doc["materials"] + other.doc.get("materials", [])
            return tris
        if attached:
            w0 = model.pose()
            rest = with_attached(w0, rest)
        flat = rest[0].reshape(-1, 3)
        bounds = (flat.min(axis=0), flat.max(axis=0))
        posed = []
        for t in times:
            w = model.pose(a.clip, t) if a.clip else model.pose()
            posed.append(with_attached(w, model.triangles(w)) if attached else model.triangles(w))
        for tris in posed:  # one framing for every time, so motion shows
            p = tris[0].reshape(-1, 3)
            bounds = (np.minimum(bounds[0], p.min(axis=0)), np.maximum(bounds[1], p.max(axis=0)))
        tiles += [[render(model, tris, a.size, v, bounds) for v in views] for tris in posed]
        print("%s: %d triangles" % (path, len(rest[0])))
    if a.grid:
        from PIL import ImageDraw
        size, cols = a.size, a.grid
        sheet = Image.new("RGB", (size * cols, size * ((len(a.models) + cols - 1) // cols)))
        draw = ImageDraw.Draw(sheet)
        per_model = len(times)
        for k, path in enumerate(a.models):
            tile = Image.fromarray((np.clip(tiles[k * per_model][0], 0, 1) * 255).astype(np.uint8))
            x, y = (k % cols) * size, (k // cols) * size
            sheet.paste(tile, (x, y))
            draw.text((x + 6, y + 4), os.path.splitext(os.path.basename(path))[0], fill=(20, 20, 30))
        sheet.save(a.out, optimize=True)
        return
    rows = [np.concatenate(r, axis=1) for r in tiles]
    out = np.concatenate(rows, axis=0)
    # Colours are used as they are, like the game's shaders (no linear-light conversion).
    Image.fromarray((np.clip(out, 0, 1) * 255).astype(np.uint8)).save(a.out)


if __name__ == "__main__":
    main()
