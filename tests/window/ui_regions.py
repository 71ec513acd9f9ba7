#!/usr/bin/env python3
"""Checks colours where a scene's UI elements are drawn:
    ui_regions.py PNG SCENE.json [distinct N] [switched] "PATH r g b tol share" ...
Each element's rectangle, at the screenshot's size, must have at least `share` of its pixels
within tol of (r, g, b), or at most that part when written "<share" (something that must not be
drawn there); with "distinct N" the whole picture must also hold N distinct colours. An element
switched off in the file is refused (a check there proves nothing) unless "switched" says the run
switched panels on: then pick colours and places the starting panels do not have.
Failures print the element, its rectangle and the share found.

PATH names objects from the root, e.g. Canvas/MainMenuPanel/Play. The layout is worked out here
from the scene data alone, independently of the engine: the root canvas is the screen divided by
its scale (width and height ratios to the reference resolution blended in log2 by
matchWidthOrHeight, or the short sides' ratio with matchShortSide); each UiFrame's anchors pick a part of its parent's rectangle, the size
change and the anchored position (from the pivot) place it there; an object without one keeps its
parent's rectangle. So a check follows the generator when a button moves, and a picture that does
not match the scene's layout fails."""
import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_regions import distinct_colours, read_png, share  # noqa: E402
from ui_layout import canvas_scale, component, place  # noqa: E402


def screen_rect(scene, width, height, path, switched=False):
    """(x0, y0, x1, y1) in pixels, origin top-left, of the object at path; exits on a wrong path."""
    names = path.split("/")
    level, rect, scale = scene["objects"], None, 1.0
    for depth, name in enumerate(names):
        o = next((c for c in level if c.get("name") == name), None)
        if o is None:
            sys.exit("ui_regions: no object '%s' in the scene" % "/".join(names[:depth + 1]))
        if o.get("active", True) is False and not switched:
            sys.exit("ui_regions: '%s' starts switched off" % "/".join(names[:depth + 1]))
        if depth == 0:
            canvas = component(o, "Canvas")
            if canvas is None:
                sys.exit("ui_regions: '%s' is not a canvas" % name)
            scale = canvas_scale(canvas, width, height)
            rect = (0, 0, width / scale, height / scale)
        elif component(o, "UiFrame") is not None:
            rect = place(component(o, "UiFrame"), rect)
        level = o.get("children", [])
    x, y, w, h = rect
    return (max(0, round(x * scale)), max(0, round(height - (y + h) * scale)),
            min(width, round((x + w) * scale)), min(height, round(height - y * scale)))


def main():
    w, h, rows = read_png(sys.argv[1])
    scene = json.load(open(sys.argv[2]))
    ok, args, switched = True, sys.argv[3:], False
    if args and args[0] == "distinct":
        want = int(args[1]); args = args[2:]
        seen = distinct_colours(w, rows)
        if seen < want:
            print(f"only {seen} distinct colours, wanted {want}"); ok = False
    if args and args[0] == "switched":
        switched, args = True, args[1:]
    for check in args:
        path, r, g, b, tol, bound = check.split()
        box = screen_rect(scene, w, h, path, switched)
        got = share(rows, box, (int(r), int(g), int(b)), int(tol))
        at_most = bound.startswith("<")
        limit = float(bound.lstrip("<"))
        if got is None or (got > limit if at_most else got < limit):
            wanted = ("at most " if at_most else "at least ") + str(limit)
            print(f"{path} at {box}: {got} of the pixels within {tol} of ({r}, {g}, {b}), wanted {wanted}")
            ok = False
    sys.exit(0 if ok else 1)


main()
