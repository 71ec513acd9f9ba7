"""The UI layout worked out from a scene's data alone, independently of the engine: where each
UiFrame lands in its parent's rectangle, and a root canvas's scale at a window size."""
import math

DEFAULTS = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, 0], "sizeDelta": [100, 100]}


def component(o, kind):
    return next((c for c in o.get("components", []) if c.get("type") == kind), None)


def place(rt, parent):
    """(x, y, w, h) in canvas units, y up, as the engine's UI system lays it out."""
    v = {k: rt.get(k, d) for k, d in DEFAULTS.items()}
    px, py, pw, ph = parent
    min_x, max_x = px + pw * v["anchorMin"][0], px + pw * v["anchorMax"][0]
    min_y, max_y = py + ph * v["anchorMin"][1], py + ph * v["anchorMax"][1]
    w, h = max_x - min_x + v["sizeDelta"][0], max_y - min_y + v["sizeDelta"][1]
    x = min_x + (max_x - min_x) * v["pivot"][0] + v["anchoredPosition"][0] - w * v["pivot"][0]
    y = min_y + (max_y - min_y) * v["pivot"][1] + v["anchoredPosition"][1] - h * v["pivot"][1]
    return x, y, w, h


def canvas_scale(canvas, width, height):
    """Width and height ratios to the reference resolution blended in log2 by
    matchWidthOrHeight, or the short sides' ratio with matchShortSide."""
    ref = canvas.get("referenceResolution", [1280, 720])
    if canvas.get("matchShortSide", False):
        return min(width, height) / min(ref)
    m = min(max(canvas.get("matchWidthOrHeight", 0.5), 0), 1)
    lw, lh = math.log2(width / ref[0]), math.log2(height / ref[1])
    return 2 ** (lw + (lh - lw) * m)
