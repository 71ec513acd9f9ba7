#!/usr/bin/env python3
"""Writes the UI skin's images into assets/textures/: rounded button faces (up and
pressed) for 9-slice drawing, the dialog panel, plates behind HUD texts and the round
face of touch buttons, in the palette of tools/ui_look.py. Faces are white where the palette tints them, so one image serves
every button colour. Needs PIL (/usr/bin/python3). Run from anywhere:
    /usr/bin/python3 tools/make_ui_skin.py
"""
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_look import PALETTE  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures")
SS = 4  # drawn this many times larger, then reduced: smooth rounded edges


def rounded(size, radius, fill, outline=None, width=0, lip=0, lip_fill=None, inset_top=0):
    """A rounded rectangle with an optional darker lip along its bottom edge."""
    s = size * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = radius * SS
    if lip:
        d.rounded_rectangle([0, inset_top * SS, s - 1, s - 1], r, fill=lip_fill)
        d.rounded_rectangle([0, inset_top * SS, s - 1, s - 1 - lip * SS], r, fill=fill,
                            outline=outline, width=width * SS)
    else:
        d.rounded_rectangle([0, inset_top * SS, s - 1, s - 1], r, fill=fill, outline=outline, width=width * SS)
    return img.resize((size, size), Image.LANCZOS)


def disc(size, fill, outline, width):
    s = size * SS
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, s - 1, s - 1], fill=outline)
    w = width * SS
    d.ellipse([w, w, s - 1 - w, s - 1 - w], fill=fill)
    return img.resize((size, size), Image.LANCZOS)


def images():
    white, edge, lip = (255, 255, 255, 255), (150, 150, 150, 255), (165, 165, 165, 255)
    pressed = (205, 205, 205, 255)
    panel = PALETTE["panel"] + (255,)
    return {
        # 96 px squares sliced 32 px in from each side.
        "UiButton": rounded(96, 28, white, edge, 2, lip=8, lip_fill=lip),
        "UiButtonPressed": rounded(96, 28, pressed, edge, 2, inset_top=6),
        "UiPanel": rounded(96, 24, panel, PALETTE["panelEdge"] + (255,), 3),
        "UiPlate": rounded(96, 24, (255, 255, 255, 255)),
        "UiRound": disc(128, (255, 255, 255, 255), (235, 235, 235, 255), 6),
        "UiRoundPressed": disc(128, (170, 170, 170, 255), (235, 235, 235, 255), 10),
    }


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, img in images().items():
        img.save(os.path.join(ROOT, name + ".png"), optimize=False)


if __name__ == "__main__":
    main()
