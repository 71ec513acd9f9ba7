#!/usr/bin/env python3
"""Walks every canvas of the game's scenes at several window sizes and checks each UI element
laid out there, whether it starts switched on or not (every panel and dialog is walked):
    layout_check.py ASSETS_DIR [WxH ...]      (default 1280x720 720x1280 2400x1080)
- inside the screen, and inside its panel (the nearest ancestor with an Image);
- a touch target (Button, TouchButton) at least 9 mm across both ways at the window's DPI;
- a text's contrast against what is drawn under it at least 4.5:1 (WCAG 2 ratio from the UI
  colours: every Image of its ancestors and of their earlier siblings that covers it, each
  colour times its sprite's middle pixel, composited over a black and over a white 3D view,
  the worse of the two counts).
DPI: a desktop or Xvfb reports no true DPI (X says 96 whatever the screen), and the game is
made for phones, so the window is taken to be a phone screen whose short side spans 65 mm
(phones are 62-70 mm wide): dpi = short side in pixels / 65 * 25.4, e.g. 281 at 720 px and
422 at 1080 px. Every failure is a line naming scene, size, element and numbers; exit 1."""
import json
import os
import sys

from PIL import Image as PilImage

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ui_layout import canvas_scale, component, place  # noqa: E402

SHORT_SIDE_MM = 65.0
MIN_TOUCH_MM = 9.0
MIN_CONTRAST = 4.5
SLACK = 0.5  # pixels of rounding allowed at a border


def luminance(rgb):
    def lin(c):
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(min(max(c, 0), 1)) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def over(top, alpha, under):
    return [t * alpha + u * (1 - alpha) for t, u in zip(top, under)]


class Sprites:
    """The middle pixel of each sprite (0..1 RGBA): what a tinted image shows behind a label."""
    def __init__(self, assets):
        self.assets, self.cache = assets, {}

    def middle(self, ref):
        if not ref:
            return (1.0, 1.0, 1.0, 1.0)
        name = ref.split(":", 1)[1]
        if name not in self.cache:
            img = PilImage.open(os.path.join(self.assets, "textures", name + ".png")).convert("RGBA")
            self.cache[name] = tuple(c / 255 for c in img.getpixel((img.width // 2, img.height // 2)))
        return self.cache[name]


class Walk:
    def __init__(self, scene_name, size, sprites):
        self.scene, self.size, self.sprites = scene_name, size, sprites
        self.width, self.height = size
        self.px_per_mm = min(size) / SHORT_SIDE_MM
        self.failures, self.counts = [], {"elements": 0, "targets": 0, "texts": 0}

    def fail(self, path, what):
        self.failures.append("%s %dx%d %s: %s" % (self.scene, self.width, self.height, path, what))

    def pixels(self, r):  # canvas units, y up -> screen pixels (x0, y0, x1, y1), y down
        x, y, w, h = r
        s = self.scale
        return x * s, self.height - (y + h) * s, (x + w) * s, self.height - y * s

    def run(self, root):
        canvas = component(root, "Canvas")
        self.scale = canvas_scale(canvas, self.width, self.height)
        full = (0, 0, self.width / self.scale, self.height / self.scale)
        self.node(root, root["name"], full, None, [])

    def backing(self, o):
        images = []
        for holder, siblings in o:
            img = component(holder, "Image")
            if img is not None:
                images.append((holder, img))
        return images

    def node(self, o, path, rect, panel, under):
        """under: (rect, image component) drawn before this object, outermost first."""
        rt = component(o, "UiFrame")
        if rt is not None and path.count("/") > 0:
            rect = place(rt, rect)
        box = self.pixels(rect)
        self.counts["elements"] += 1
        if path.count("/") > 0:
            self.check_inside(path, box, (0, 0, self.width, self.height), "the screen")
            if panel is not None:
                self.check_inside(path, box, panel[1], "its panel " + panel[0])
        self.check_target(o, path, box)
        self.check_text(o, path, box, under)
        img = component(o, "Image")
        mine = under + ([(box, img)] if img is not None else [])
        if img is not None and path.count("/") > 0:
            panel = (path, box)
        drawn_before = []
        for child in o.get("children", []):
            self.node(child, path + "/" + child["name"], rect, panel, mine + drawn_before)
            # Later siblings are drawn over an earlier one's image (not its children's).
            if child.get("active", True) is not False and component(child, "Image") is not None:
                cr = component(child, "UiFrame")
                crect = place(cr, rect) if cr is not None else rect
                drawn_before.append((self.pixels(crect), component(child, "Image")))

    def check_inside(self, path, box, outer, what):
        if (box[0] < outer[0] - SLACK or box[1] < outer[1] - SLACK or
                box[2] > outer[2] + SLACK or box[3] > outer[3] + SLACK):
            self.fail(path, "(%.0f, %.0f)-(%.0f, %.0f) outside %s (%.0f, %.0f)-(%.0f, %.0f)" %
                      (box + (what,) + tuple(outer)))

    def check_target(self, o, path, box):
        if component(o, "Button") is None and component(o, "TouchButton") is None:
            return
        self.counts["targets"] += 1
        w, h = box[2] - box[0], box[3] - box[1]
        mm = min(w, h) / self.px_per_mm
        if mm < MIN_TOUCH_MM - 1e-6:
            self.fail(path, "touch target %.0fx%.0f px is %.1f mm across, under %.0f mm (%.0f dpi)" %
                      (w, h, mm, MIN_TOUCH_MM, self.px_per_mm * 25.4))

    def check_text(self, o, path, box, under):
        text = component(o, "Text")
        label = None
        if text is not None:
            label = text.get("colour", [0.2, 0.2, 0.2, 1])
        elif component(o, "TouchButton") is not None:
            label = [1, 1, 1, 0.9]  # the painter's label colour on touch buttons
            img = component(o, "Image")
            under = under + ([(box, img)] if img is not None else [])
        if label is None:
            return
        self.counts["texts"] += 1
        worst = None
        for view in ([0, 0, 0], [1, 1, 1]):
            back = list(view)
            for ibox, img in under:
                if not (ibox[0] <= box[0] + SLACK and ibox[1] <= box[1] + SLACK and
                        ibox[2] >= box[2] - SLACK and ibox[3] >= box[3] - SLACK):
                    continue  # does not lie under the whole text
                sprite = self.sprites.middle(img.get("sprite"))
                colour = img.get("colour", [1, 1, 1, 1])
                rgb = [c * s for c, s in zip(colour[:3], sprite[:3])]
                back = over(rgb, colour[3] * sprite[3], back)
            fore = over(label[:3], label[3] if len(label) > 3 else 1, back)
            ratio = contrast(fore, back)
            worst = ratio if worst is None else min(worst, ratio)
        if worst < MIN_CONTRAST:
            self.fail(path, "text contrast %.2f:1 under %.1f:1" % (worst, MIN_CONTRAST))


def main():
    assets = sys.argv[1]
    sizes = [tuple(int(v) for v in s.split("x")) for s in (sys.argv[2:] or ["1280x720", "720x1280", "2400x1080"])]
    sprites = Sprites(assets)
    failures, totals = [], {"elements": 0, "targets": 0, "texts": 0}
    scenes_dir = os.path.join(assets, "scenes")
    for file in sorted(f for f in os.listdir(scenes_dir) if f.endswith(".json")):
        scene = json.load(open(os.path.join(scenes_dir, file)))
        for root in scene.get("objects", []):
            if component(root, "Canvas") is None:
                continue
            for size in sizes:
                w = Walk(file[:-5], size, sprites)
                w.run(root)
                failures += w.failures
                for k in totals:
                    totals[k] += w.counts[k]
    for line in failures:
        print(line)
    print("layout_check: %d elements, %d touch targets, %d texts at %d sizes; %d failures" %
          (totals["elements"], totals["targets"], totals["texts"], len(sizes), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
