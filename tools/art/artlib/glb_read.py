"""Reads a .glb into its JSON document and binary chunk, and accessors into numpy arrays.
Standard library and numpy only, so the checker runs wherever the pipeline runs."""
import json
import struct

import numpy as np

COMPONENTS = {5120: ("i1", 1), 5121: ("u1", 1), 5122: ("<i2", 2), 5123: ("<u2", 2), 5125: ("<u4", 4), 5126: ("<f4", 4)}
WIDTHS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT2": 4, "MAT3": 9, "MAT4": 16}


class GlbError(Exception):
    pass


def parse(data):
    """Returns (document, bin bytes); raises GlbError on a broken container."""
    if len(data) < 20:
        raise GlbError("shorter than a header")
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67:
        raise GlbError("not a glb (magic)")
    if version != 2:
        raise GlbError("container version %d, expected 2" % version)
    if length != len(data):
        raise GlbError("header length %d, file %d bytes" % (length, len(data)))
    if length % 4:
        raise GlbError("length not a multiple of 4")
    chunks, off = [], 12
    while off < length:
        if off + 8 > length:
            raise GlbError("truncated chunk header at %d" % off)
        clen, ctype = struct.unpack_from("<II", data, off)
        if clen % 4:
            raise GlbError("chunk at %d: length %d not 4-byte aligned" % (off, clen))
        if off + 8 + clen > length:
            raise GlbError("chunk at %d runs past the end" % off)
        chunks.append((ctype, data[off + 8: off + 8 + clen]))
        off += 8 + clen
    if not chunks or chunks[0][0] != 0x4E4F534A:
        raise GlbError("first chunk is not JSON")
    if len(chunks) > 1 and chunks[1][0] != 0x004E4942:
        raise GlbError("second chunk is not BIN")
    try:
        doc = json.loads(chunks[0][1].decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise GlbError("JSON chunk: %s" % e)
    return doc, (chunks[1][1] if len(chunks) > 1 else b"")


def read_accessor(doc, binary, index):
    """The accessor's elements as an (count, width) array (float64 for floats)."""
    acc = doc["accessors"][index]
    dtype, size = COMPONENTS[acc["componentType"]]
    width = WIDTHS[acc["type"]]
    count = acc["count"]
    if "bufferView" not in acc:
        return np.zeros((count, width))
    view = doc["bufferViews"][acc["bufferView"]]
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    stride = view.get("byteStride", size * width)
    need = (count - 1) * stride + size * width if count else 0
    if acc.get("byteOffset", 0) + need > view["byteLength"] or start + need > len(binary):
        raise GlbError("accessor %d runs past its buffer view" % index)
    if stride == size * width:
        arr = np.frombuffer(binary, dtype=dtype, count=count * width, offset=start).reshape(count, width)
    else:
        rows = [np.frombuffer(binary, dtype=dtype, count=width, offset=start + i * stride) for i in range(count)]
        arr = np.array(rows).reshape(count, width)
    return arr.astype(np.float64) if acc["componentType"] == 5126 else arr.astype(np.int64)


def load(path):
    with open(path, "rb") as f:
        return parse(f.read())
