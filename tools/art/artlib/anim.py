"""Animation clips: keyframed translation, rotation and scale channels on named nodes.

Rotations are written as Euler angles in degrees (about X, then Y, then Z) and stored as
quaternions kept in one hemisphere so linear interpolation takes the short way. Clips that
loop end on their first key."""
import math

import numpy as np

LINEAR, STEP = "LINEAR", "STEP"


def quat(x=0.0, y=0.0, z=0.0):
    """Quaternion (x, y, z, w) of the rotation about X, then Y, then Z, in degrees."""
    def axis(ax, deg):
        h = math.radians(deg) / 2
        q = [0.0, 0.0, 0.0, math.cos(h)]
        q[ax] = math.sin(h)
        return q
    return qmul(axis(2, z), qmul(axis(1, y), axis(0, x)))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]


class Channel:
    def __init__(self, node, path, times, values, interpolation):
        self.node, self.path, self.interpolation = node, path, interpolation
        self.times = np.asarray(times, dtype=np.float64)
        self.values = np.asarray(values, dtype=np.float64)
        if len(self.times) != len(self.values) or len(self.times) == 0:
            raise ValueError("%s.%s: %d times, %d values" % (node, path, len(self.times), len(self.values)))
        if np.any(np.diff(self.times) <= 0):
            raise ValueError("%s.%s: key times must rise" % (node, path))


class Clip:
    def __init__(self, name, length, rest=None, loop=True):
        """rest: node name -> rest translation, so translation keys can be offsets from rest.
        loop=False marks a one-shot clip in the file (extras.loop), so a player holds its end
        instead of starting it again."""
        self.name = name
        self.loop = loop
        self.length = float(length)
        self.channels = []
        self.rest = rest or {}

    def rotate(self, node, keys, interpolation=LINEAR):
        """keys: [(time, (x, y, z) degrees), ...]."""
        qs = []
        for _, e in keys:
            q = np.array(quat(*e))
            if qs and np.dot(q, qs[-1]) < 0:
                q = -q
            qs.append(q / np.linalg.norm(q))
        self.channels.append(Channel(node, "rotation", [t for t, _ in keys], qs, interpolation))
        return self

    def offset(self, node, keys, interpolation=LINEAR):
        """Translation keys as offsets from the node's rest position."""
        base = np.asarray(self.rest.get(node, (0, 0, 0)), dtype=np.float64)
        self.channels.append(Channel(node, "translation", [t for t, _ in keys],
                                     [base + np.asarray(v, float) for _, v in keys], interpolation))
        return self

    def scale(self, node, keys, interpolation=LINEAR):
        self.channels.append(Channel(node, "scale", [t for t, _ in keys], [v for _, v in keys], interpolation))
        return self

    # Cycles sampled from a function of the phase 0..1, closed on the first key.
    def rotate_cycle(self, node, fn, keys=8):
        return self.rotate(node, [(self.length * i / keys, fn((i % keys) / keys)) for i in range(keys + 1)])

    def offset_cycle(self, node, fn, keys=8):
        return self.offset(node, [(self.length * i / keys, fn((i % keys) / keys)) for i in range(keys + 1)])

    def rotate_curve(self, node, fn, keys=8):
        """Not looping: fn of normalised time 0..1, the last key at the clip's end."""
        return self.rotate(node, [(self.length * i / keys, fn(i / keys)) for i in range(keys + 1)])

    def offset_curve(self, node, fn, keys=8):
        return self.offset(node, [(self.length * i / keys, fn(i / keys)) for i in range(keys + 1)])


def wave(phase, amp, shift=0.0):
    return amp * math.sin(2 * math.pi * (phase + shift))


def ease(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)
