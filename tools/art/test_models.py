#!/usr/bin/env python3
"""What scenes and the engine rely on in the committed models: the clip and node names each
role needs, no clip on the top node, faces wound outwards (the renderer culls back faces),
characters standing on y = 0 and facing +Z, and characters under the triangle budget."""
import os
import sys
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from artlib.glb_read import load, read_accessor  # noqa: E402

MODELS = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "models"))
PERSON = {"idle", "scaredIdle", "win", "hit", "fall"}
PLAYER = {"idle", "walk", "run", "strafeLeft", "strafeRight", "jump", "vault", "swim", "ride", "call"}
VILLAGER = {"idle", "walk", "workHammer", "workDig", "carry"}
GUN = {"recoil", "bolt", "reload"}
# Clips that play once and hold their last pose (extras.loop false in the file); every other clip loops.
ONE_SHOT = {"hit", "fall", "jump", "vault", "call", "attack", "die", "open", "close", "doorOpen", "doorClose",
            "recoil", "bolt", "reload"}

# file: (clips it must have, nodes it must have)
CONTRACT = {
    "Person": (PERSON, {"head", "hips", "body"}), "Person2": (PERSON, set()), "Person3": (PERSON, set()),
    "Person4": (PERSON, set()), "Player": (PLAYER, {"root", "hips"}),
    "Villager1": (VILLAGER, set()), "Villager2": (VILLAGER, {"hammer"}), "Villager3": (VILLAGER, set()),
    "Villager4": (VILLAGER, set()),
    "Rifle": (GUN, {"pivot", "stock", "barrel", "scope", "bolt", "muzzle"}),
    "Gun": (GUN, {"pivot", "bolt", "magazine", "muzzle"}),
    "Horse": ({"idle", "walk", "trot", "gallop"}, {"back", "saddle", "horseMountPoint"}),
    "Dog": ({"sit", "walk", "run"}, set()), "Cow": ({"walk", "eat"}, set()), "Sheep": ({"walk", "eat"}, set()),
    "Crow": ({"fly"}, set()),
    "Creature": ({"walk", "attack", "rest", "die"}, {"head", "torso", "arm.L", "arm.R", "leg.L", "leg.R"}),
    "House": ({"doorOpen", "doorClose"}, {"door"}), "HouseLarge": ({"doorOpen", "doorClose"}, {"door"}),
    "Shed": ({"doorOpen"}, {"door"}), "Chest": ({"open", "close"}, {"lid"}), "Smithy": ({"grind"}, {"grindstone"}),
    "Windmill": ({"turn"}, {"sails"}), "Torch": ({"flicker"}, {"flame"}), "Wall": (set(), set()), "Fence": (set(), set()),
}
for fruit in ("Apple", "Orange", "Pear", "Watermelon", "Banana", "Pineapple"):
    CONTRACT[fruit] = (set(), set())
    CONTRACT[fruit + "Broken"] = (set(), {"piece0", "piece1"})
CHARACTERS = ["Person", "Person2", "Person3", "Person4", "Player", "Villager1", "Villager2", "Villager3", "Villager4"]


def triangles(doc, binary):
    """Bind-pose triangles of every mesh in model space (node transforms applied to rigid meshes)."""
    nodes = doc["nodes"]
    world = {}

    def visit(i, parent):
        n = nodes[i]
        m = np.eye(4)
        x, y, z, w = n.get("rotation", [0, 0, 0, 1])
        r = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                      [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                      [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])
        m[:3, :3] = r * np.array(n.get("scale", [1, 1, 1]))
        m[:3, 3] = n.get("translation", [0, 0, 0])
        world[i] = parent @ m
        for c in n.get("children", []):
            visit(c, world[i])
    visit(doc["scenes"][0]["nodes"][0], np.eye(4))
    out = []
    for i, n in enumerate(nodes):
        if "mesh" not in n:
            continue
        mat = np.eye(4) if "skin" in n else world[i]
        for p in doc["meshes"][n["mesh"]]["primitives"]:
            pos = read_accessor(doc, binary, p["attributes"]["POSITION"])
            nrm = read_accessor(doc, binary, p["attributes"]["NORMAL"])
            idx = read_accessor(doc, binary, p["indices"])[:, 0].reshape(-1, 3)
            out.append((pos @ mat[:3, :3].T + mat[:3, 3], nrm @ np.linalg.inv(mat[:3, :3]), idx,
                        doc["materials"][p["material"]]["name"]))
    return out


class Models(unittest.TestCase):
    def load(self, name):
        path = os.path.join(MODELS, name + ".glb")
        self.assertTrue(os.path.exists(path), path)
        return load(path)

    def test_each_role_has_its_clips_and_nodes(self):
        for name, (clips, nodes) in sorted(CONTRACT.items()):
            with self.subTest(name):
                doc, _ = self.load(name)
                have_clips = {a["name"] for a in doc.get("animations", [])}
                have_nodes = {n["name"] for n in doc["nodes"]}
                self.assertEqual(doc["nodes"][doc["scenes"][0]["nodes"][0]]["name"], name)
                self.assertLessEqual(clips, have_clips, "missing clips")
                self.assertLessEqual(nodes, have_nodes, "missing nodes")

    def test_one_shot_clips_are_marked_and_loops_are_not(self):
        for f in sorted(os.listdir(MODELS)):
            if f.endswith(".glb"):
                doc, _ = load(os.path.join(MODELS, f))
                for a in doc.get("animations", []):
                    loops = a.get("extras", {}).get("loop", True)
                    self.assertEqual(loops, a["name"] not in ONE_SHOT, "%s: clip %s" % (f, a["name"]))

    def test_no_clip_moves_the_top_node(self):
        # The game places a model by its top node; a clip on it would undo that placement.
        for f in sorted(os.listdir(MODELS)):
            if f.endswith(".glb"):
                with self.subTest(f):
                    doc, _ = load(os.path.join(MODELS, f))
                    top = doc["scenes"][0]["nodes"][0]
                    moved = [a["name"] for a in doc.get("animations", []) for c in a["channels"] if c["target"]["node"] == top]
                    self.assertEqual(moved, [])

    def test_faces_wind_outwards(self):
        for f in sorted(os.listdir(MODELS)):
            if not f.endswith(".glb"):
                continue
            with self.subTest(f):
                bad = total = 0
                for pos, nrm, idx, _ in triangles(*load(os.path.join(MODELS, f))):
                    a, b, c = pos[idx[:, 0]], pos[idx[:, 1]], pos[idx[:, 2]]
                    face = np.cross(b - a, c - a)
                    real = np.linalg.norm(face, axis=1) > 1e-10
                    agree = (face * nrm[idx].sum(axis=1)).sum(axis=1)
                    bad += int(((agree < 0) & real).sum())
                    total += int(real.sum())
                self.assertEqual(bad, 0, "%d of %d triangles face against their normals" % (bad, total))

    def test_characters_stand_on_the_ground_facing_forward_within_budget(self):
        for name in CHARACTERS:
            with self.subTest(name):
                doc, binary = self.load(name)
                tris = triangles(doc, binary)
                pos = np.concatenate([t[0] for t in tris])
                count = sum(len(t[2]) for t in tris)
                self.assertLess(count, 3000)
                self.assertAlmostEqual(float(pos[:, 1].min()), 0.0, delta=0.02)
                self.assertTrue(1.6 < pos[:, 1].max() < 1.95, pos[:, 1].max())
                # The eyes look along +Z.
                eyes = np.concatenate([t[0] for t in tris if t[3] == "Eyes"])
                self.assertGreater(float(eyes[:, 2].mean()), 0.08)


if __name__ == "__main__":
    unittest.main()
