"""A glTF 2.0 binary (.glb) writer: one buffer, accessors, materials, meshes with several
primitives, a node hierarchy, skins and animations.

The output is the same bytes on every run: keys are sorted, floats go out as float32 from
arrays built in a fixed order, and nothing records a time or a path."""
import json
import struct

import numpy as np

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
_TYPES = {1: "SCALAR", 2: "VEC2", 3: "VEC3", 4: "VEC4", 16: "MAT4"}
_DTYPES = {FLOAT: "<f4", UBYTE: "u1", USHORT: "<u2", UINT: "<u4"}


class Material:
    def __init__(self, name, color=(1, 1, 1, 1), metallic=0.0, roughness=0.8, texture=None,
                 alpha="OPAQUE", double_sided=False, emissive=None):
        self.name = name
        self.color = tuple(float(c) for c in (list(color) + [1.0])[:4])
        self.metallic = metallic
        self.roughness = roughness
        self.texture = texture  # PNG bytes, embedded in the file
        self.alpha = alpha
        self.double_sided = double_sided
        self.emissive = emissive


class Node:
    """A scene node: a name, a local pose, an optional mesh (list of (Material, Mesh)) and children."""

    def __init__(self, name, translation=(0, 0, 0), rotation=(0, 0, 0, 1), scale=(1, 1, 1), parts=None,
                 children=None, skin=None, extras=None):
        self.name = name
        self.translation = tuple(float(v) for v in translation)
        self.rotation = tuple(float(v) for v in rotation)
        self.scale = tuple(float(v) for v in scale)
        self.parts = parts or []
        self.children = children or []
        self.skin = skin  # a skeleton.Skeleton, for the node holding the skinned mesh
        self.extras = extras

    def add(self, child):
        self.children.append(child)
        return child

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


class GlbWriter:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "quorvel tools/art"},
                    "bufferViews": [], "accessors": []}
        self._materials = {}
        self._views = {}

    # --- buffer -------------------------------------------------------------------------------
    def _view(self, data, target=None):
        key = (bytes(data), target)
        if key in self._views:
            return self._views[key]
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target is not None:
            view["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(view)
        self._views[key] = len(self.doc["bufferViews"]) - 1
        return self._views[key]

    def accessor(self, array, component, width, target=None, bounds=False, normalized=False):
        arr = np.ascontiguousarray(np.asarray(array).reshape(-1, width).astype(_DTYPES[component]))
        if component == FLOAT and not np.all(np.isfinite(arr)):
            raise ValueError("non-finite value in an accessor")
        acc = {"bufferView": self._view(arr.tobytes(), target), "componentType": component,
               "count": int(arr.shape[0]), "type": _TYPES[width]}
        if normalized:
            acc["normalized"] = True
        if bounds:
            lo, hi = arr.min(axis=0), arr.max(axis=0)
            cast = float if component == FLOAT else int
            acc["min"] = [cast(v) for v in lo]
            acc["max"] = [cast(v) for v in hi]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    # --- materials ----------------------------------------------------------------------------
    def material(self, mat):
        if mat.name in self._materials:
            return self._materials[mat.name]
        pbr = {"baseColorFactor": [round(c, 6) for c in mat.color], "metallicFactor": float(mat.metallic),
               "roughnessFactor": float(mat.roughness)}
        if mat.texture is not None:
            images = self.doc.setdefault("images", [])
            images.append({"bufferView": self._view(mat.texture), "mimeType": "image/png"})
            self.doc.setdefault("samplers", [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}])
            textures = self.doc.setdefault("textures", [])
            textures.append({"sampler": 0, "source": len(images) - 1})
            pbr["baseColorTexture"] = {"index": len(textures) - 1}
        entry = {"name": mat.name, "pbrMetallicRoughness": pbr, "alphaMode": mat.alpha}
        if mat.alpha == "MASK":
            entry["alphaCutoff"] = 0.5
        if mat.double_sided:
            entry["doubleSided"] = True
        if mat.emissive is not None:
            entry["emissiveFactor"] = [float(v) for v in mat.emissive]
        mats = self.doc.setdefault("materials", [])
        mats.append(entry)
        self._materials[mat.name] = len(mats) - 1
        return self._materials[mat.name]

    # --- meshes -------------------------------------------------------------------------------
    def mesh(self, name, parts, skinned):
        prims = []
        # One primitive per material: parts with the same material are drawn together.
        order, grouped = [], {}
        for mat, m in parts:
            if mat.name not in grouped:
                order.append(mat)
                grouped[mat.name] = []
            grouped[mat.name].append(m)
        from .mesh import merge
        for mat in order:
            m = merge(grouped[mat.name])
            if skinned and m.joints is None:
                raise ValueError("%s: part with material %s is not bound to the skeleton" % (name, mat.name))
            attrs = {"POSITION": self.accessor(m.pos, FLOAT, 3, ARRAY_BUFFER, bounds=True),
                     "NORMAL": self.accessor(m.nrm, FLOAT, 3, ARRAY_BUFFER),
                     "TEXCOORD_0": self.accessor(m.uv, FLOAT, 2, ARRAY_BUFFER)}
            if skinned:
                attrs["JOINTS_0"] = self.accessor(m.joints, UBYTE, 4, ARRAY_BUFFER)
                w = m.weights.astype(np.float32)
                w = w / w.sum(axis=1, keepdims=True)
                attrs["WEIGHTS_0"] = self.accessor(w, FLOAT, 4, ARRAY_BUFFER)
            idx = m.tri.reshape(-1)
            comp = USHORT if len(m.pos) < 65536 else UINT
            prims.append({"attributes": attrs, "indices": self.accessor(idx, comp, 1, ELEMENT_ARRAY_BUFFER),
                          "material": self.material(mat), "mode": 4})
        meshes = self.doc.setdefault("meshes", [])
        meshes.append({"name": name, "primitives": prims})
        return len(meshes) - 1

    # --- file ---------------------------------------------------------------------------------
    def build(self, root, clips=()):
        """root: the top Node; clips: anim.Clip list animating nodes of that tree by name."""
        nodes_json = []
        index = {}
        flat = list(root.walk())
        names = [n.name for n in flat]
        dup = {n for n in names if names.count(n) > 1}
        if dup:
            raise ValueError("node names must be unique in a model: %s" % sorted(dup))
        for i, n in enumerate(flat):
            index[n.name] = i
        skins = []
        for n in flat:
            entry = {"name": n.name}
            if any(abs(v) > 1e-9 for v in n.translation):
                entry["translation"] = [round(v, 6) for v in n.translation]
            if n.rotation != (0.0, 0.0, 0.0, 1.0):
                entry["rotation"] = [round(v, 7) for v in n.rotation]
            if n.scale != (1.0, 1.0, 1.0):
                entry["scale"] = [round(v, 6) for v in n.scale]
            if n.children:
                entry["children"] = [index[c.name] for c in n.children]
            if n.extras:
                entry["extras"] = n.extras
            nodes_json.append(entry)
        for n in flat:
            if n.parts:
                nodes_json[index[n.name]]["mesh"] = self.mesh(n.name, n.parts, n.skin is not None)
            if n.skin is not None:
                sk = n.skin
                skins.append({"name": sk.name, "joints": [index[j] for j in sk.joint_names],
                              "skeleton": index[sk.joint_names[0]],
                              "inverseBindMatrices": self.accessor(sk.inverse_bind_matrices(), FLOAT, 16)})
                nodes_json[index[n.name]]["skin"] = len(skins) - 1
        self.doc["nodes"] = nodes_json
        self.doc["scenes"] = [{"name": root.name, "nodes": [0]}]
        self.doc["scene"] = 0
        if skins:
            self.doc["skins"] = skins
        anims = []
        for clip in clips:
            samplers, channels = [], []
            for ch in clip.channels:
                if ch.node not in index:
                    raise ValueError("clip %s animates unknown node %s" % (clip.name, ch.node))
                width = {"translation": 3, "rotation": 4, "scale": 3}[ch.path]
                samplers.append({"input": self.accessor(ch.times, FLOAT, 1, bounds=True),
                                 "output": self.accessor(ch.values, FLOAT, width),
                                 "interpolation": ch.interpolation})
                channels.append({"sampler": len(samplers) - 1, "target": {"node": index[ch.node], "path": ch.path}})
            anim = {"name": clip.name, "samplers": samplers, "channels": channels}
            if not clip.loop:
                anim["extras"] = {"loop": False}
            anims.append(anim)
        if anims:
            self.doc["animations"] = anims
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        return self._pack()

    def _pack(self):
        js = json.dumps(self.doc, sort_keys=True, separators=(",", ":")).encode("utf-8")
        js += b" " * (-len(js) % 4)
        body = bytes(self.bin) + b"\0" * (-len(self.bin) % 4)
        total = 12 + 8 + len(js) + 8 + len(body)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js
                + struct.pack("<II", len(body), 0x004E4942) + body)


def write_glb(path, root, clips=()):
    data = GlbWriter().build(root, clips)
    with open(path, "wb") as f:
        f.write(data)
    return data
