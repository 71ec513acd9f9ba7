"""How a level looks, for tools/make_level_scenes.py: the sky, textured ground, fog and a
farmyard behind the targets; the HUD (label above value on plates), the touch controls,
dialogs that dim the level, the loading panel and the scope; the effects of a shot (muzzle
flash, a burst in the fruit's colour with a juice splash, wood splinters, the casing).
Kept apart from the level rules so the two change independently."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_look as skin  # noqa: E402

T = skin.TOUCH_MIN
HORIZON = [0.78, 0.85, 0.93, 1]   # the fog's colour, so far ground melts into the sky
FOG = {"on": True, "start": 45, "end": 190, "colour": HORIZON}

# Materials the look adds (the level table's own colours stay in make_level_scenes.py).
MATERIALS = {
    # Written after the level table's plain colours, so the ground takes the grass.
    "Ground": {"colour": [0.9, 0.95, 0.85, 1], "mainTexture": "tex:Grass", "mainTextureScale": [100, 100]},
    "Sky": {"shader": "Sky", "colour": [1, 1, 1, 1], "mainTexture": "tex:Sky"},
    "Bark": {"colour": [0.36, 0.25, 0.16, 1]},
    "Leaves": {"colour": [0.22, 0.45, 0.2, 1]},
    "Hay": {"colour": [0.86, 0.74, 0.38, 1]},
    "Fence": {"colour": [0.62, 0.46, 0.3, 1]},
    "Barn": {"colour": [0.62, 0.16, 0.12, 1]},
    "Roof": {"colour": [0.3, 0.3, 0.34, 1]},
}

# The colour of a fruit's burst and its juice, by the fruit's material.
JUICE = {
    "Apple": ([0.95, 0.2, 0.15, 1], [0.98, 0.9, 0.7, 1]),
    "Orange": ([1.0, 0.6, 0.1, 1], [1.0, 0.8, 0.3, 1]),
    "Melon": ([0.35, 0.7, 0.25, 1], [0.95, 0.25, 0.3, 1]),
}


def obj(name, position=(0, 0, 0), **extra):
    o = {"name": name, "position": list(position)}
    o.update(extra)
    return o


def drawn(kind, material, **extra):
    return dict({"type": "MeshDrawer", "mesh": kind, "materials": ["mat:" + material]}, **extra)


def settings():
    return {"ambientIntensity": 1, "reflectionIntensity": 1, "fog": dict(FOG)}


def sky(at=(0, 1.6, 0)):
    """A dome around the rifle's eye; it turns, the dome stays."""
    return obj("Sky", at, scale=[700] * 3, components=[drawn("sphere", "Sky", castShadows=False)])


def farmyard():
    """Distance cues behind and beside the targets: a fence line at 42 m, hay bales between,
    trees and a shed further off, all the art's models."""
    # As few pieces as read as a farmyard: each one costs llvmpipe's frame.
    props = [obj("Fence%d" % (i + 10), (i * 2.1, 0, 42), model="model:Fence") for i in range(-10, 10)]
    trees = [(-26, 55, 1.2, "Tree"), (-14, 70, 1.5, "Tree2"), (-4, 88, 1.3, "PineTree"), (9, 64, 1.1, "Tree"),
             (21, 52, 1.4, "Tree2"), (33, 76, 1.6, "PineTree"), (-38, 40, 1.3, "Tree")]
    for i, (x, z, s, kind) in enumerate(trees):
        props.append(obj("Tree%d" % (i + 1), (x, 0, z), rotation=[0, 37 * i, 0], scale=[s] * 3,
                         model="model:" + kind))
    bales = [(-9, 24), (-10.5, 25.5), (10, 30), (-6, 36), (7, 38), (13, 20)]
    for i, (x, z) in enumerate(bales):
        props.append(obj("HayBale%d" % (i + 1), (x, 0, z), rotation=[0, 25 * i, 0], scale=[1.4] * 3,
                         model="model:HayBale"))
    props.append(obj("Shed", (-18, 0, 58), rotation=[0, 200, 0], scale=[1.6] * 3, model="model:Shed"))
    props += [obj("Bush%d" % (i + 1), (x, 0, z), model="model:Bush") for i, (x, z) in
              enumerate([(-7, 41), (15, 41)])]
    # Far dressing casts no shadow: the shadow map has better use for the targets and the person.
    return obj("Farmyard", components=[{"type": "ShadowCasting", "cast": False}], children=props)


def ground():
    """Grass far enough that its edge is in the fog. It casts no shadow (nothing lies under it),
    which keeps it out of the shadow map, where it would fill every texel each frame."""
    return obj("Ground", (0, -0.05, 60), scale=[400, 0.1, 400], components=[
        drawn("box", "Ground", castShadows=False), {"type": "BoxShape"}])


# ---- effects -------------------------------------------------------------------------------

def burst_name(colour):
    return "Burst" + colour


def burst(colour):
    """Chunks in the fruit's colour, then a faster, finer splash of juice that falls."""
    skin_colour, juice = JUICE[colour]
    fade = juice[:3] + [0]
    return obj(burst_name(colour), components=[{
        "type": "ParticleSystem", "looping": False, "duration": 0.3, "emissionRate": 0,
        "bursts": [{"time": 0, "count": 18}], "lifetime": 0.7, "startSpeed": 2.6, "speedVariation": 0.6,
        "startSize": 0.09, "spread": 180, "gravity": 6, "maxParticles": 32,
        "startColour": skin_colour, "endColour": skin_colour[:3] + [0.2]}], children=[
        obj("Juice", rotation=[-90, 0, 0], components=[{
            "type": "ParticleSystem", "looping": False, "duration": 0.3, "emissionRate": 0,
            "bursts": [{"time": 0, "count": 40}], "lifetime": 0.6, "startSpeed": 3.8, "speedVariation": 0.7,
            "startSize": 0.04, "spread": 75, "gravity": 9, "maxParticles": 48,
            "startColour": juice, "endColour": fade}])])


def splinters():
    """A wooden decoy breaking: pale splinters and dust."""
    return obj("Splinters", components=[{
        "type": "ParticleSystem", "looping": False, "duration": 0.3, "emissionRate": 0,
        "bursts": [{"time": 0, "count": 26}], "lifetime": 0.9, "startSpeed": 3.2, "speedVariation": 0.6,
        "startSize": 0.05, "spread": 180, "gravity": 8, "maxParticles": 32,
        "startColour": [0.8, 0.62, 0.4, 1], "endColour": [0.55, 0.4, 0.25, 0]}])


def muzzle_flash():
    return {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.05,
            "emissionRate": 0, "lifetime": 0.07, "startSpeed": 3, "speedVariation": 0.5, "startSize": 0.07,
            "spread": 14, "maxParticles": 32, "startColour": [1, 0.92, 0.6, 1], "endColour": [1, 0.45, 0.1, 0]}


def effect_templates():
    t = {burst_name(c): burst(c) for c in JUICE}
    t["Splinters"] = splinters()
    return t


# ---- the canvas ----------------------------------------------------------------------------

def rect(anchor, size, at=(0, 0)):
    return {"type": "UiFrame", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(at), "sizeDelta": list(size)}


def stretch():
    return {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(name, value, anchor=(0.5, 0.5), size=(400, 60), at=(0, 0), font=28, colour=None, **extra):
    return obj(name, components=[rect(anchor, size, at), {
        "type": "Text", "text": value, "fontSize": font, "alignment": "MiddleCenter",
        "colour": colour or skin.colour("text"), "raycastTarget": False}], **extra)


def button(name, op, label, at=(0, 0), anchor=(0.5, 0.5), target="#game", size=(220, T), style="accent",
           font=28, **extra):
    components = [rect(anchor, size, at), skin.face(style),
                  dict({"type": "Button", "bindings": [{"target": target, "op": op}]}, **skin.pressed())]
    components += extra.pop("more", [])
    return obj(name, components=components, children=[
        text("Label", label, size=size, font=font, colour=skin.label_colour(style))], **extra)


def dialog(name, ident, title, buttons, message=None):
    """Opaque and centred over a dimmed level: title on top, a message, the choices below."""
    inner = [text("Title", title, size=(560, 60), at=(0, 130), font=38, colour=skin.colour("accent"))]
    if message:
        inner.append(text("Message", message, size=(560, 140), at=(0, 40), font=26))
    return skin.dim(name, ident, inner + buttons, size=(600, 420), obj=obj)


OUTCOME_HEIGHT = 230
OUTCOME_SHADE = [0, 0, 0, 0.3]


def outcome(name, ident, title, buttons, message=None, width=600):
    """A level's ending (won, failed, out of time): a low band at the bottom of the screen, over a
    light dimmer, so the person stays in view above it (cheering on a win). Title on top, an
    optional message, the choices in one row (`buttons` placed from the band's middle)."""
    top = OUTCOME_HEIGHT / 2
    inner = [text("Title", title, size=(width - 40, 56), at=(0, top - 34 if message else top - 44), font=36,
                  colour=skin.colour("accent"))]
    if message:
        inner.append(text("Message", message, size=(width - 40, 40), at=(0, top - 76), font=24))
    return skin.dim(name, ident, inner + buttons, size=(width, OUTCOME_HEIGHT), obj=obj, anchor=(0.5, 0),
                    at=(0, 14 + top), shade=OUTCOME_SHADE)


def counter(name, label, ident, at, value=""):
    """A HUD plate: the label above its value. The value text keeps the id the game writes to."""
    anchor = (0, 1)
    return [obj(name + "Plate", components=[rect(anchor, (200, 100), at), skin.plate()]),
            text(name + "Label", label, anchor=anchor, size=(200, 30), at=(at[0], at[1] + 26), font=20,
                 colour=skin.colour("muted")),
            text(name + "Text", value, anchor=anchor, size=(200, 54), at=(at[0], at[1] - 14), font=38, id=ident)]


def hud():
    """Rounds and fruit top left, the clock top centre, '+1' in the middle."""
    # "-" until the rifle writes its numbers (in the armory it starts put away).
    return (counter("Ammo", "ROUNDS", "ammoText", (115, -65), "-") +
            counter("Fruit", "FRUIT LEFT", "fruitText", (115, -175), "-") + [
            obj("TimePlate", components=[rect((0.5, 1), (200, 80), (0, -55)), skin.plate()]),
            text("Time", " ", anchor=(0.5, 1), size=(200, 80), at=(0, -55), font=38, id="timeText"),
            obj("PlusOne", id="plusOne", active=False, components=[rect((0.5, 0.5), (120, 80), (0, -90)),
                                                                    skin.plate(0.9, "calm")],
                children=[text("Text", "+1", size=(120, 80), font=40)])])


def gun_counter():
    """The second gun's magazine and reserve, under the rifle's counters."""
    return counter("Gun", "GUN", "gunText", (115, -285), "30 / 90")


def round_touch(name, button_name, label, style, anchor, at, size, **extra):
    return obj(name, components=[rect(anchor, (size, size), at), skin.round_face(style),
                                 dict({"type": "TouchButton", "button": button_name, "label": label}, **extra)])


def controls(pause_op="pauseFunction"):
    """Thumb-sized round Fire and Aim at the lower right, Pause at the top right."""
    return obj("Controls", id="controls", children=[
        obj("LookArea", components=[
            {"type": "UiFrame", "anchorMin": [0.3, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "TouchLookArea", "sensitivity": 0.1}]),
        round_touch("FireButton", "Mouse0", "Fire", "danger", (1, 0), (-120, 140), 180),
        round_touch("AimButton", "Mouse1", "Aim", "cool", (1, 0), (-300, 100), 130),
        button("PauseButton", pause_op, "II", anchor=(1, 1), at=(-70, -65), size=(T, T), style="secondary",
               font=34),
        obj("ShootCursor", id="cursor", components=[rect((0.5, 0.5), (8, 8)),
                                                    {"type": "Image", "colour": [1, 1, 1, 0.8],
                                                     "raycastTarget": False}]),
    ])


def scope_view():
    """Before the controls, so they stay visible over it while aiming."""
    return obj("ScopeView", id="scopeView", active=False, components=[
        stretch(), {"type": "ScopeOverlay", "radius": 0.5, "vignette": 0.4, "crosshairWidth": 2,
                    "crosshairColour": [0.02, 0.02, 0.02, 0.95], "crosshairEdgeColour": [1, 1, 1, 0.7]}])


def loading():
    """Switched on by the scene load; its card shows only once the load has taken 0.2 s."""
    card = obj("Card", id="loadingCard", components=[stretch(), {"type": "Image", "colour": [0.02, 0.03, 0.05, 1]}],
               children=[text("Title", "Loading...", at=(0, 60), font=44),
                         obj("Slider", id="slider", components=[rect((0.5, 0.5), (600, 30), (0, -10)),
                                                                {"type": "Slider", "minValue": 0, "maxValue": 1}])])
    return obj("Loading", id="loading", active=False, components=[
        stretch(), {"type": "DelayedReveal", "content": "#loadingCard", "delay": 0.2}], children=[card])


# ---- models from tools/art ------------------------------------------------------------------

OUTFITS = ["Person", "Person2", "Person3", "Person4"]
# A fruit's model and the factor that makes its widest side 1 (the fruit object's scale sets the size).
FRUIT_MODELS = {"Orange": ("Orange", 1 / 0.34), "Apple": ("Apple", 1 / 0.34), "Melon": ("Watermelon", 1 / 0.66)}


def outfit(level):
    return OUTFITS[(level - 1) % len(OUTFITS)]


def person_graph(model):
    """Scared until the level is won, then the cheer: the model's own clips."""
    return {
        "parameters": [{"name": "win", "type": "bool"}],
        "layers": [{"name": "Base", "default": "Scared", "states": [
            {"name": "Scared", "clip": "model:%s/scaredIdle" % model, "loop": True, "transitions": [
                {"to": "Cheer", "conditions": [{"param": "win"}], "duration": 0.2}]},
            {"name": "Cheer", "clip": "model:%s/win" % model, "loop": True}]}],
    }


def graph_name(model):
    # Not "Person": that graph stays the model-free one that code-built test levels use.
    return model + "Scared"


def fallen_graph(model):
    """The flinch of the hit, then the fall onto the back; both hold their last pose."""
    return {
        "layers": [{"name": "Base", "default": "Hit", "states": [
            {"name": "Hit", "clip": "model:%s/hit" % model, "loop": False, "transitions": [
                {"to": "Fall", "exitTime": 0.85, "duration": 0.1}]},
            {"name": "Fall", "clip": "model:%s/fall" % model, "loop": False}]}],
    }


def fallen_graph_name(model):
    return model + "Fallen"


def anim_graphs():
    graphs = {graph_name(model): person_graph(model) for model in OUTFITS}
    graphs.update({fallen_graph_name(model): fallen_graph(model) for model in OUTFITS})
    return graphs


def person(level, tag, collider):
    """The level's person: a skinned humanoid in one of the outfits, its box for the shots."""
    model = outfit(level)
    # The models face +Z, as the rifle looks: turned round to face the shooter.
    return obj("Person", (0, 0, 0), rotation=[0, 180, 0], tag=tag, model="model:" + model, components=[
        {"type": "AnimationController", "controller": "anim:" + graph_name(model)}, collider])


def person_hit():
    """What replaces the person who is shot: every outfit, switched off; FallenPerson switches on
    the one the person wore and turns it as they stood. One template serves every level."""
    return obj("PersonHit", components=[{"type": "FallenPerson"}], children=[
        obj(model, active=False, model="model:" + model,
            components=[{"type": "AnimationController", "controller": "anim:" + fallen_graph_name(model)}])
        for model in OUTFITS])


def fruit_look(colour):
    """The fruit's model as a child sized to the fruit object's unit sphere."""
    name, fit = FRUIT_MODELS[colour]
    return [obj("Model", model="model:" + name, scale=[fit] * 3)]


def rifle_model():
    """The rifle seen over the shoulder: the art's model, barrel forward."""
    return obj("Model", id="rifleModel", children=[obj("Rifle", (0.07, -0.06, 0.05), scale=[0.45] * 3,
                                                       model="model:Rifle")])
