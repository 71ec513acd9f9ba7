"""The UI skin the scene generators share: one palette, one button style (rounded 9-slice
images with a pressed image, from tools/make_ui_skin.py), plates behind texts that sit over
the 3D view, and dialogs that dim what lies under them. Each canvas scales with the screen's
short side against 720 reference units, so layouts keep within a 720-unit-wide middle (or
hug the screen's edges) and fit portrait screens too; touch targets are at least
TOUCH_MIN units, 9 mm on a phone (see docs/look.md)."""

# sRGB 0..255: button faces, their labels, plates, text. make_ui_skin.py bakes the panel colours.
PALETTE = {
    "accent": (242, 158, 31),
    "accentText": (26, 20, 13),
    "panel": (24, 30, 42),
    "panelEdge": (242, 158, 31),
    "text": (255, 255, 255),
    "muted": (205, 212, 224),
    "secondary": (52, 64, 86),
    "danger": (180, 36, 28),
    "cool": (34, 84, 150),
    "calm": (40, 112, 62),
    "lock": (179, 26, 26),
}
TOUCH_MIN = 100    # reference units: 9 mm when the short side (720 units) spans 65 mm
SLICE = 32         # sprite pixels kept unstretched at each edge of the 96 px faces
DIM = [0, 0, 0, 0.6]


def colour(name, alpha=1.0):
    return [round(c / 255, 4) for c in PALETTE[name]] + [alpha]


def canvas(extra=None):
    c = {"type": "Canvas", "referenceResolution": [1280, 720], "matchShortSide": True}
    c.update(extra or {})
    return c


def face(style="accent"):
    """The Image of a button face in one of the palette's colours."""
    return {"type": "Image", "sprite": "tex:UiButton", "border": SLICE, "colour": colour(style)}


def label_colour(style="accent"):
    return colour("accentText") if style == "accent" else colour("text")


def pressed():
    """Fields a Button adds for the skin's pressed look."""
    return {"pressedSprite": "tex:UiButtonPressed"}


def plate(alpha=0.82, style="panel"):
    """A rounded backing behind texts drawn over the 3D view."""
    return {"type": "Image", "sprite": "tex:UiPlate", "border": SLICE,
            "colour": colour(style, alpha), "raycastTarget": False}


def panel_image():
    """The opaque dialog panel with its accent edge."""
    return {"type": "Image", "sprite": "tex:UiPanel", "border": SLICE, "colour": [1, 1, 1, 1]}


def round_face(style):
    """A round touch button's face: no square plate under it."""
    return {"type": "Image", "sprite": "tex:UiRound", "colour": colour(style), "raycastTarget": True}


def dim(name, ident, panel_children, size=(600, 400), obj=None, active=False, anchor=(0.5, 0.5), at=(0, 0),
        shade=DIM):
    """A dialog: a full-screen dimmer that catches presses, with an opaque panel on it (centred
    unless `anchor` and `at` place it elsewhere)."""
    frame = {"type": "UiFrame", "anchorMin": list(anchor), "anchorMax": list(anchor), "sizeDelta": list(size)}
    if tuple(at) != (0, 0):
        frame["anchoredPosition"] = list(at)
    return obj(name, id=ident, active=active, components=[
        {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "colour": shade, "raycastTarget": True}], children=[
        obj("Panel", components=[frame, panel_image()], children=panel_children)])
