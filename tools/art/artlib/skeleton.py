"""Skeletons for skinned models: joints placed in the bind pose (translation only, so every
joint's rest rotation is identity and clips rotate them in that frame), and the binding of
mesh vertices to joints with up to four weights that sum to one."""
import numpy as np

from .gltf import Node


class Joint:
    def __init__(self, name, parent, head, tail):
        self.name = name
        self.parent = parent
        self.head = np.asarray(head, dtype=np.float64)
        self.tail = np.asarray(tail, dtype=np.float64)


class Skeleton:
    MAX_JOINTS = 64

    def __init__(self, name):
        self.name = name
        self.joints = []
        self._by_name = {}

    def add(self, name, parent, head, tail=None):
        """head: the joint's position in model space in the bind pose; tail: where its bone
        ends (for weighting by distance), the head when the bone has no length."""
        if name in self._by_name:
            raise ValueError("joint %s twice" % name)
        if parent is not None and parent not in self._by_name:
            raise ValueError("joint %s: parent %s comes later" % (name, parent))
        j = Joint(name, parent, head, head if tail is None else tail)
        self._by_name[name] = len(self.joints)
        self.joints.append(j)
        if len(self.joints) > self.MAX_JOINTS:
            raise ValueError("more than %d joints" % self.MAX_JOINTS)
        return j

    @property
    def joint_names(self):
        return [j.name for j in self.joints]

    def joint(self, name):
        return self.joints[self._by_name[name]]

    def index(self, name):
        return self._by_name[name]

    def rest_translation(self, name):
        j = self.joint(name)
        if j.parent is None:
            return tuple(j.head)
        return tuple(j.head - self.joint(j.parent).head)

    def nodes(self):
        """The joint nodes, parent before child; returns the root joint's Node."""
        made = {}
        root = None
        for j in self.joints:
            n = Node(j.name, translation=self.rest_translation(j.name))
            made[j.name] = n
            if j.parent is None:
                if root is not None:
                    raise ValueError("a skeleton has one root joint")
                root = n
            else:
                made[j.parent].add(n)
        self._nodes = made
        return root

    def node(self, name):
        return self._nodes[name]

    def inverse_bind_matrices(self):
        out = []
        for j in self.joints:
            m = np.eye(4)
            m[:3, 3] = -j.head
            out.append(m.T.reshape(-1))  # column-major
        return np.array(out)

    # --- binding ------------------------------------------------------------------------------
    def bind_rigid(self, mesh, joint):
        m = mesh.copy()
        n = len(m.pos)
        m.joints = np.zeros((n, 4), dtype=np.int64)
        m.joints[:, 0] = self.index(joint)
        m.weights = np.zeros((n, 4))
        m.weights[:, 0] = 1.0
        return m

    def bind(self, mesh, joints, sharpness=8.0):
        """Weights from each vertex's distance to the bones of the given joints: the nearest bone
        dominates, neighbours blend in where two bones meet (elbows, knees, the waist)."""
        m = mesh.copy()
        names = list(joints)
        d = np.stack([_segment_distance(m.pos, self.joint(j).head, self.joint(j).tail) for j in names], axis=1)
        w = 1.0 / np.power(d + 0.01, sharpness)
        order = np.argsort(-w, axis=1, kind="stable")[:, :4]
        top = np.take_along_axis(w, order, axis=1)
        top = top / top.sum(axis=1, keepdims=True)
        top[top < 0.02] = 0.0
        top = top / top.sum(axis=1, keepdims=True)
        idx = np.array([self.index(j) for j in names])[order]
        if idx.shape[1] < 4:
            pad = 4 - idx.shape[1]
            idx = np.concatenate([idx, np.zeros((len(idx), pad), dtype=np.int64)], axis=1)
            top = np.concatenate([top, np.zeros((len(top), pad))], axis=1)
        idx[top == 0] = 0
        m.joints, m.weights = idx, top
        return m


def _segment_distance(p, a, b):
    ab = b - a
    denom = float(np.dot(ab, ab))
    if denom < 1e-12:
        return np.linalg.norm(p - a, axis=1)
    t = np.clip((p - a) @ ab / denom, 0.0, 1.0)
    closest = a + t[:, None] * ab
    return np.linalg.norm(p - closest, axis=1)
