"""Triangle meshes with per-vertex normals and UVs, and the shapes models are built from.

Every shape is built in metres, +Y up, around the origin unless a position is given, and
returned as a Mesh that can be moved, merged and skinned. Triangles wind counter-clockwise
seen from outside (glTF front faces)."""
import math

import numpy as np


class Mesh:
    def __init__(self, pos, nrm, uv, tri):
        self.pos = np.asarray(pos, dtype=np.float64).reshape(-1, 3)
        self.nrm = np.asarray(nrm, dtype=np.float64).reshape(-1, 3)
        self.uv = np.asarray(uv, dtype=np.float64).reshape(-1, 2)
        self.tri = np.asarray(tri, dtype=np.int64).reshape(-1, 3)
        # Skinning: filled by skeleton.Skeleton.bind_* (4 joints and weights per vertex).
        self.joints = None
        self.weights = None

    def copy(self):
        m = Mesh(self.pos.copy(), self.nrm.copy(), self.uv.copy(), self.tri.copy())
        if self.joints is not None:
            m.joints, m.weights = self.joints.copy(), self.weights.copy()
        return m

    def transformed(self, matrix):
        """The mesh through a 4x4 matrix; normals through its inverse transpose."""
        m = self.copy()
        mat = np.asarray(matrix, dtype=np.float64)
        m.pos = self.pos @ mat[:3, :3].T + mat[:3, 3]
        n = self.nrm @ np.linalg.inv(mat[:3, :3])
        m.nrm = _normalise(n)
        if np.linalg.det(mat[:3, :3]) < 0:  # a mirror flips the winding
            m.tri = m.tri[:, ::-1].copy()
        return m

    def moved(self, x=0.0, y=0.0, z=0.0):
        return self.transformed(translation((x, y, z)))

    def scaled(self, sx, sy=None, sz=None):
        sy = sx if sy is None else sy
        sz = sx if sz is None else sz
        return self.transformed(np.diag([sx, sy, sz, 1.0]))

    def rotated(self, x=0.0, y=0.0, z=0.0):
        """Rotation in degrees: about X, then Y, then Z."""
        return self.transformed(rotation_matrix(x, y, z))

    def deformed(self, fn):
        """Positions through fn(pos) -> pos; normals are recomputed from the faces."""
        m = self.copy()
        m.pos = fn(self.pos.copy())
        m.nrm = face_normals_smooth(m.pos, m.tri, self.nrm)
        return m

    def flat(self):
        """Every triangle its own three vertices and its face normal: the faceted look."""
        t = self.tri.reshape(-1)
        pos = self.pos[t]
        a, b, c = pos[0::3], pos[1::3], pos[2::3]
        fn = _normalise(np.cross(b - a, c - a))
        m = Mesh(pos, np.repeat(fn, 3, axis=0), self.uv[t], np.arange(len(t)).reshape(-1, 3))
        if self.joints is not None:
            m.joints, m.weights = self.joints[t], self.weights[t]
        return m

    @property
    def triangle_count(self):
        return len(self.tri)


def merge(meshes):
    meshes = [m for m in meshes if m is not None and len(m.tri)]
    if not meshes:
        return Mesh(np.zeros((0, 3)), np.zeros((0, 3)), np.zeros((0, 2)), np.zeros((0, 3)))
    base, tris = 0, []
    for m in meshes:
        tris.append(m.tri + base)
        base += len(m.pos)
    out = Mesh(np.concatenate([m.pos for m in meshes]), np.concatenate([m.nrm for m in meshes]),
               np.concatenate([m.uv for m in meshes]), np.concatenate(tris))
    if all(m.joints is not None for m in meshes):
        out.joints = np.concatenate([m.joints for m in meshes])
        out.weights = np.concatenate([m.weights for m in meshes])
    elif any(m.joints is not None for m in meshes):
        raise ValueError("merging skinned and unskinned meshes")
    return out


def _normalise(v):
    n = np.linalg.norm(v, axis=-1, keepdims=True)
    return v / np.where(n < 1e-12, 1.0, n)


def face_normals_smooth(pos, tri, fallback):
    """Area-weighted vertex normals from the faces (fallback where a vertex has no area)."""
    a, b, c = pos[tri[:, 0]], pos[tri[:, 1]], pos[tri[:, 2]]
    fn = np.cross(b - a, c - a)
    acc = np.zeros_like(pos)
    for k in range(3):
        np.add.at(acc, tri[:, k], fn)
    length = np.linalg.norm(acc, axis=1)
    out = _normalise(acc)
    out[length < 1e-12] = fallback[length < 1e-12]
    return out


def translation(t):
    m = np.eye(4)
    m[:3, 3] = t
    return m


def rotation_matrix(x=0.0, y=0.0, z=0.0):
    """4x4 rotation in degrees: about X first, then Y, then Z."""
    rx, ry, rz = (math.radians(v) for v in (x, y, z))
    cx, sx, cy, sy, cz, sz = math.cos(rx), math.sin(rx), math.cos(ry), math.sin(ry), math.cos(rz), math.sin(rz)
    mx = np.array([[1, 0, 0], [0, cx, -sx], [0, sx, cx]])
    my = np.array([[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]])
    mz = np.array([[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]])
    m = np.eye(4)
    m[:3, :3] = mz @ my @ mx
    return m


# --- shapes -------------------------------------------------------------------------------

def box(sx, sy, sz, x=0.0, y=0.0, z=0.0):
    """A box of that size centred on (x, y, z); each face its own four vertices."""
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    faces = [  # normal, u axis, v axis
        ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
        ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
        ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ]
    half = np.array([hx, hy, hz])
    pos, nrm, uv, tri = [], [], [], []
    for n, u, v in faces:
        n, u, v = np.array(n, float), np.array(u, float), np.array(v, float)
        base = len(pos)
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            pos.append((n + cu * u + cv * v) * half)
            nrm.append(n)
            uv.append(((cu + 1) / 2, (cv + 1) / 2))
        tri += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return Mesh(pos, nrm, uv, tri).moved(x, y, z)


def lathe(profile, segments=12, smooth=True, cap_bottom=True, cap_top=True, arc=360.0):
    """Turns a profile of (radius, y) points, bottom to top, about the Y axis.

    A point with radius 0 closes the surface there. Normals come from the profile's slope, so
    a round profile shades round with few segments."""
    prof = np.asarray(profile, dtype=np.float64)
    n = len(prof)
    # Profile tangents -> 2D normals (pointing outwards).
    tang = np.zeros((n, 2))
    tang[1:-1] = prof[2:] - prof[:-2]
    tang[0] = prof[1] - prof[0]
    tang[-1] = prof[-1] - prof[-2]
    tang = _normalise(tang)
    pn = np.stack([tang[:, 1], -tang[:, 0]], axis=1)  # (dr, dy) rotated: outward for bottom-to-top
    cols = segments + 1
    pos, nrm, uv = [], [], []
    length = np.concatenate([[0], np.cumsum(np.linalg.norm(np.diff(prof, axis=0), axis=1))])
    total = max(length[-1], 1e-9)
    for j in range(cols):
        a = math.radians(arc) * j / segments
        ca, sa = math.cos(a), math.sin(a)
        for i in range(n):
            r, y = prof[i]
            pos.append((r * sa, y, r * ca))
            nrm.append((pn[i, 0] * sa, pn[i, 1], pn[i, 0] * ca))
            uv.append((j / segments, length[i] / total))
    tri = []
    for j in range(segments):
        for i in range(n - 1):
            a0, a1 = j * n + i, j * n + i + 1
            b0, b1 = (j + 1) * n + i, (j + 1) * n + i + 1
            if prof[i, 0] > 1e-9:
                tri.append((a0, b0, a1))
            if prof[i + 1, 0] > 1e-9:
                tri.append((a1, b0, b1))
    m = Mesh(pos, nrm, uv, tri)
    if not smooth:
        m = m.flat()
    parts = [m]
    if cap_bottom and prof[0, 0] > 1e-9:
        parts.append(disc(prof[0, 0], segments, prof[0, 1], up=False, arc=arc))
    if cap_top and prof[-1, 0] > 1e-9:
        parts.append(disc(prof[-1, 0], segments, prof[-1, 1], up=True, arc=arc))
    return merge(parts)


def disc(radius, segments, y=0.0, up=True, arc=360.0):
    pos, nrm, uv, tri = [(0, y, 0)], [(0, 1 if up else -1, 0)], [(0.5, 0.5)], []
    for j in range(segments + 1):
        a = math.radians(arc) * j / segments
        pos.append((radius * math.sin(a), y, radius * math.cos(a)))
        nrm.append((0, 1 if up else -1, 0))
        uv.append((0.5 + 0.5 * math.sin(a), 0.5 + 0.5 * math.cos(a)))
    for j in range(segments):
        tri.append((0, j + 1, j + 2) if up else (0, j + 2, j + 1))
    return Mesh(pos, nrm, uv, tri)


def cylinder(radius, height, segments=10, y=0.0, top_radius=None, caps=True, smooth=True):
    """Upright cylinder (or cone when top_radius is 0) from y to y + height."""
    tr = radius if top_radius is None else top_radius
    m = lathe([(radius, y), (tr, y + height)], segments, smooth=smooth, cap_bottom=caps, cap_top=caps)
    return m


def sphere(radius, segments=12, rings=8, smooth=True):
    prof = [(radius * math.sin(math.pi * i / rings), -radius * math.cos(math.pi * i / rings)) for i in range(rings + 1)]
    prof[0] = (0.0, -radius)
    prof[-1] = (0.0, radius)
    m = lathe(prof, segments, smooth=True, cap_bottom=False, cap_top=False)
    # Exact sphere normals (the profile slope is only close).
    m.nrm = _normalise(m.pos)
    return m if smooth else m.flat()


def ellipsoid(rx, ry, rz, segments=12, rings=8, smooth=True):
    return sphere(1.0, segments, rings, smooth).scaled(rx, ry, rz)


def capsule_between(a, b, radius, segments=8, rings=6, end_radius=None):
    """A rounded limb from point a to point b (a tapered capsule when end_radius is given)."""
    a, b = np.asarray(a, float), np.asarray(b, float)
    length = float(np.linalg.norm(b - a))
    r0, r1 = radius, radius if end_radius is None else end_radius
    half = rings // 2
    prof = []
    for i in range(half + 1):  # bottom cap around a
        t = -math.pi / 2 + (math.pi / 2) * i / half
        prof.append((r0 * math.cos(t), r0 * math.sin(t)))
    for i in range(half + 1):  # top cap around b
        t = (math.pi / 2) * i / half
        prof.append((r1 * math.cos(t), length + r1 * math.sin(t)))
    prof[0] = (0.0, -r0)
    prof[-1] = (0.0, length + r1)
    m = lathe(prof, segments, cap_bottom=False, cap_top=False)
    return m.transformed(_align_y_to(b - a)).moved(*a)


def tube_between(a, b, radius, segments=8, end_radius=None, caps=True):
    a, b = np.asarray(a, float), np.asarray(b, float)
    length = float(np.linalg.norm(b - a))
    m = cylinder(radius, length, segments, top_radius=end_radius, caps=caps)
    return m.transformed(_align_y_to(b - a)).moved(*a)


def _align_y_to(d):
    d = np.asarray(d, float)
    d = d / max(np.linalg.norm(d), 1e-12)
    y = np.array([0.0, 1.0, 0.0])
    v = np.cross(y, d)
    c = float(np.dot(y, d))
    m = np.eye(4)
    if np.linalg.norm(v) < 1e-9:
        if c < 0:
            m[:3, :3] = np.diag([1.0, -1.0, -1.0])
        return m
    k = np.array([[0, -v[2], v[1]], [v[2], 0, -v[0]], [-v[1], v[0], 0]])
    m[:3, :3] = np.eye(3) + k + k @ k * (1 / (1 + c))
    return m


def extrude(polygon, depth, z=0.0, smooth_sides=False):
    """A flat outline in XY (either winding; convex or star-shaped about its centroid)
    pushed along Z from z - depth/2 to z + depth/2, with caps."""
    poly = np.asarray(polygon, dtype=np.float64)
    x, y = poly[:, 0], poly[:, 1]
    if np.dot(x, np.roll(y, -1)) - np.dot(np.roll(x, -1), y) < 0:  # clockwise: turn it round
        poly = poly[::-1].copy()
    n = len(poly)
    c = poly.mean(axis=0)
    hz = depth / 2
    pos, nrm, uv, tri = [], [], [], []
    lo, hi = poly.min(axis=0), poly.max(axis=0)
    span = np.maximum(hi - lo, 1e-9)
    for side, zz in ((1, z + hz), (-1, z - hz)):
        base = len(pos)
        pos.append((c[0], c[1], zz))
        nrm.append((0, 0, side))
        uv.append(tuple((c - lo) / span))
        for p in poly:
            pos.append((p[0], p[1], zz))
            nrm.append((0, 0, side))
            uv.append(tuple((p - lo) / span))
        for i in range(n):
            a, b = base + 1 + i, base + 1 + (i + 1) % n
            tri.append((base, a, b) if side > 0 else (base, b, a))
    for i in range(n):
        p0, p1 = poly[i], poly[(i + 1) % n]
        e = p1 - p0
        nn = np.array([e[1], -e[0], 0.0])
        nn /= max(np.linalg.norm(nn), 1e-12)
        base = len(pos)
        for p, zz, u in ((p0, z - hz, 0), (p1, z - hz, 1), (p1, z + hz, 1), (p0, z + hz, 0)):
            pos.append((p[0], p[1], zz))
            nrm.append(nn)
            uv.append((u, 0 if zz < z else 1))
        tri += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return Mesh(pos, nrm, uv, tri)


def quad(sx, sz, y=0.0, x=0.0, z=0.0, double_sided=False, uv_scale=1.0):
    """A horizontal rectangle facing +Y."""
    hx, hz = sx / 2, sz / 2
    pos = [(x - hx, y, z + hz), (x + hx, y, z + hz), (x + hx, y, z - hz), (x - hx, y, z - hz)]
    m = Mesh(pos, [(0, 1, 0)] * 4, [(0, 0), (uv_scale, 0), (uv_scale, uv_scale), (0, uv_scale)], [(0, 1, 2), (0, 2, 3)])
    if double_sided:
        back = Mesh(pos, [(0, -1, 0)] * 4, m.uv, [(0, 2, 1), (0, 3, 2)])
        m = merge([m, back])
    return m


def jitter(mesh, amount, seed):
    """Moves every distinct position by a seeded random offset (shared corners move together),
    for rocks, canopies and other lumpy shapes."""
    rng = np.random.default_rng(seed)
    keys = np.round(mesh.pos / 1e-5).astype(np.int64)
    _, inverse = np.unique(keys, axis=0, return_inverse=True)
    inverse = inverse.reshape(-1)
    offs = rng.uniform(-amount, amount, size=(inverse.max() + 1, 3))
    return mesh.deformed(lambda p: p + offs[inverse])
