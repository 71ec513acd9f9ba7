#!/usr/bin/env python3
"""The checker catches broken files: a small skinned model written by our writer passes, and
each broken copy of it (one fault per case) is reported with what is wrong."""
import json
import os
import struct
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artlib import mesh as M  # noqa: E402
from artlib.anim import Clip  # noqa: E402
from artlib.glb_read import GlbError, parse  # noqa: E402
from artlib.gltf import GlbWriter, Material, Node  # noqa: E402
from artlib.skeleton import Skeleton  # noqa: E402
from check_glb import check_document  # noqa: E402


def sample_glb():
    sk = Skeleton("arm")
    sk.add("root", None, (0, 0, 0))
    sk.add("upper", "root", (0, 0.5, 0), (0, 1.0, 0))
    sk.add("lower", "upper", (0, 1.0, 0), (0, 1.5, 0))
    limb = sk.bind(M.capsule_between((0, 0.5, 0), (0, 1.5, 0), 0.1), ["upper", "lower"])
    top = Node("Arm")
    top.add(sk.nodes())
    top.add(Node("body", parts=[(Material("Skin", (1, 0.8, 0.7)), limb)], skin=sk))
    clip = Clip("bend", 1.0).rotate("lower", [(0, (0, 0, 0)), (1, (-90, 0, 0))])
    return GlbWriter().build(top, [clip])


def repack(doc, binary):
    js = json.dumps(doc).encode()
    js += b" " * (-len(js) % 4)
    total = 12 + 8 + len(js) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(js), 0x4E4F534A) + js
            + struct.pack("<II", len(binary), 0x004E4942) + binary)


def faults_of(data):
    doc, binary = parse(data)
    return check_document(doc, binary)


def accessor_bytes(doc, index):
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    return view.get("byteOffset", 0) + acc.get("byteOffset", 0)


class CheckGlb(unittest.TestCase):
    def setUp(self):
        self.data = sample_glb()
        self.doc, self.bin = parse(self.data)
        self.prim = self.doc["meshes"][0]["primitives"][0]

    def broken(self, edit_doc=None, edit_bin=None):
        doc = json.loads(json.dumps(self.doc))
        binary = bytearray(self.bin)
        if edit_doc:
            edit_doc(doc)
        if edit_bin:
            edit_bin(doc, binary)
        return faults_of(repack(doc, bytes(binary)))

    def test_a_sound_file_passes(self):
        self.assertEqual(faults_of(self.data), [])

    def test_writing_twice_gives_the_same_bytes(self):
        self.assertEqual(sample_glb(), self.data)

    def test_each_fault_is_reported(self):
        attrs = self.prim["attributes"]

        def poke(accessor, dtype, value, element=0):
            def edit(doc, binary):
                off = accessor_bytes(doc, accessor) + element * np.dtype(dtype).itemsize
                binary[off:off + np.dtype(dtype).itemsize] = np.array([value], dtype=dtype).tobytes()
            return edit

        def drop_min(doc):
            del doc["accessors"][attrs["POSITION"]]["min"]

        def shrink_max(doc):
            doc["accessors"][attrs["POSITION"]]["max"][1] = 0.2

        def view_past_end(doc):
            doc["bufferViews"][0]["byteLength"] += 4096

        def cycle(doc):
            doc["nodes"][1].setdefault("children", []).append(0)

        def too_many_ibm(doc):
            doc["skins"][0]["joints"] = doc["skins"][0]["joints"][:2]

        cases = [
            ("index past the vertices", dict(edit_bin=poke(self.prim["indices"], "<u2", 60000)), "past"),
            ("weights not summing to one", dict(edit_bin=poke(attrs["WEIGHTS_0"], "<f4", 0.3)), "weights sum"),
            ("joint past the joint count", dict(edit_bin=poke(attrs["JOINTS_0"], "u1", 9)), "joint index"),
            ("a NaN in the positions", dict(edit_bin=poke(attrs["POSITION"], "<f4", np.nan)), "non-finite"),
            ("POSITION without bounds", dict(edit_doc=drop_min), "without min/max"),
            ("bounds that do not match", dict(edit_doc=shrink_max), "do not match"),
            ("a view past the buffer", dict(edit_doc=view_past_end), "past"),
            ("a node cycle", dict(edit_doc=cycle), "cycle"),
            ("fewer joints than matrices", dict(edit_doc=too_many_ibm), "inverse bind"),
        ]
        for name, edit, expect in cases:
            with self.subTest(name):
                found = self.broken(**edit)
                self.assertTrue(any(expect in f for f in found), "%s: got %s" % (name, found))

    def test_a_broken_container_is_reported(self):
        bad_magic = b"XXXX" + self.data[4:]
        bad_length = self.data[:8] + struct.pack("<I", len(self.data) + 4) + self.data[12:]
        unaligned = self.data[:12] + struct.pack("<I", struct.unpack_from("<I", self.data, 12)[0] - 1) + self.data[16:]
        for name, data in (("magic", bad_magic), ("length", bad_length), ("chunk alignment", unaligned)):
            with self.subTest(name):
                with self.assertRaises(GlbError):
                    parse(data)


if __name__ == "__main__":
    unittest.main()
