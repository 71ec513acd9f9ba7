#!/usr/bin/env python3
"""Writes the "Village" scene (assets/scenes/Village.json), its terrain and the small
animation controllers its models play, and the ragdoll of the hostile creature.

The ground is about 150 m x 150 m of heightfield terrain with a lake whose
"underWater" volume holds the heights 7.2 and 8; five houses (two with "doorway"
triggers to interiors), six vaultable "wall" fences, two horses, a dog, six grazers,
five villagers with their workplaces, three creatures with waypoints and a rest
point, three chests, crows, a smithy, a windmill, trees and torches, and the touch
controls; the curved world over every material (models through their "@Curved"
variants), the minimap with its top-view picture, distance bands on the trees, flickering
torches, a water wheel, combined fences and rooms, and the device report.
Run from anywhere: python3 tools/make_village_scene.py"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_look  # noqa: E402  (one UI skin: the touch buttons' round faces)

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# ---- terrain ----
SIZE = 151              # samples per side, 1 m apart: 150 m x 150 m
ORIGIN = (-75.0, -75.0)  # world x, z of the first sample
PLAIN = 10.0            # the village stands at this height
LAKE = (32.0, 30.0)     # lake centre (x, z)
LAKE_RADIUS = 18.0
LAKE_BED = 4.0
WATER_LEVEL = 8.3       # the surface; a swimmer is held at 8, the underwater look starts at 7.2


def ground(x, z):
    """Terrain height at a sample point (world x, z)."""
    h = PLAIN + 0.35 * math.sin(x * 0.11) * math.cos(z * 0.13) + 0.2 * math.sin(x * 0.31 + z * 0.23)
    edge = max(abs(x), abs(z))
    if edge > 55:  # hills around the valley
        h += 9.0 * ((edge - 55) / 20.0) ** 2
    d = math.hypot(x - LAKE[0], z - LAKE[1])
    if d < LAKE_RADIUS:
        t = 1 - (d / LAKE_RADIUS) ** 2
        h = h + (LAKE_BED - h) * t * (2 - t)
    return round(h, 3)


HEIGHTS = [ground(ORIGIN[0] + i, ORIGIN[1] + j) for j in range(SIZE) for i in range(SIZE)]


def height_at(x, z):
    """The surface between samples, split into triangles as the Heightfield splits them."""
    gx, gz = x - ORIGIN[0], z - ORIGIN[1]
    i, j = min(int(gx), SIZE - 2), min(int(gz), SIZE - 2)
    fx, fz = gx - i, gz - j
    h = lambda a, b: HEIGHTS[b * SIZE + a]
    if fx + fz <= 1:
        return h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i, j + 1) - h(i, j)) * fz
    return h(i + 1, j + 1) + (h(i, j + 1) - h(i + 1, j + 1)) * (1 - fx) + (h(i + 1, j) - h(i + 1, j + 1)) * (1 - fz)


def on_ground(x, z, lift=0.0):
    return [x, round(height_at(x, z) + lift, 3), z]


# ---- small builders ----

CURVED = "@Curved"  # every model of the village is drawn through its variant on the curved shader


def obj(name, position, rotation=None, components=(), children=(), **keys):
    if "model" in keys:
        keys["model"] += CURVED
    o = {"name": name, "position": position}
    if rotation is not None:
        o["rotation"] = rotation
    o.update(keys)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def box(size, centre=(0, 0, 0), trigger=False):
    c = {"type": "BoxShape", "size": list(size), "center": list(centre)}
    if trigger:
        c["isTrigger"] = True
    return c


def mover(height, radius):
    return {"type": "CharacterMover", "center": [0, height / 2 + 0.02, 0], "height": height, "radius": radius}


def plays(controller):
    return {"type": "AnimationController", "controller": "anim:" + controller}


# Controllers that keep a model's idle clip going until the character's own one arrives.
CONTROLLERS = {
    "VillagePlayerIdle": "Player/idle",
    "VillageHorseIdle": "Horse/idle",
    "VillageCreatureRest": "Creature/rest",
    "VillageCrowFly": "Crow/fly",
    "VillageWindmillTurn": "Windmill/turn",
    "VillageTorchFlicker": "Torch/flicker",
}


def controller(clip):
    return {"layers": [{"name": "Base", "default": "Loop", "states": [{"name": "Loop", "clip": "model:" + clip}]}]}


def when(param, mode, value=None):
    c = {"param": param, "mode": mode}
    if value is not None:
        c["value"] = value
    return c


def dog_controller():
    """DogControl's "Speed" (0, 3 or 6) picks sitting, walking or running."""
    def go(to, *conditions):
        return {"to": to, "duration": 0.2, "conditions": list(conditions)}
    return {"parameters": [{"name": "Speed", "type": "float", "default": 0}],
            "layers": [{"name": "Base", "default": "Sit", "states": [
                {"name": "Sit", "clip": "model:Dog/sit", "transitions": [go("Walk", when("Speed", "greater", 1))]},
                {"name": "Walk", "clip": "model:Dog/walk",
                 "transitions": [go("Run", when("Speed", "greater", 4.5)), go("Sit", when("Speed", "less", 1))]},
                {"name": "Run", "clip": "model:Dog/run", "transitions": [go("Walk", when("Speed", "less", 4.5))]}]}]}


# What a villager does at each of its workplaces (NPC's ActionA..D).
WORK_CLIPS = {"A": "workHammer", "B": "workDig", "C": "carry", "D": "talk"}


def villager_controller(model):
    """NPC writes "movingSpeed", "ActionA".."ActionD" and "Talk" (a bool: it is written every
    physics step; the one-off trigger of the talking state has no transition to fire)."""
    def go(to, *conditions):
        return {"to": to, "duration": 0.25, "canTransitionToSelf": False, "conditions": list(conditions)}
    work = [{"name": "Work" + k, "clip": "model:%s/%s" % (model, clip),
             "transitions": [go("Idle", when("Action" + k, "ifNot"), when("movingSpeed", "less", 0.1))]}
            for k, clip in WORK_CLIPS.items()]
    return {"parameters": [{"name": "movingSpeed", "type": "float", "default": 0},
                           *[{"name": "Action" + k, "type": "bool", "default": False} for k in "ABCD"],
                           {"name": "Talk", "type": "bool", "default": False}],
            "layers": [{"name": "Base", "default": "Idle", "states": [
                {"name": "Idle", "clip": "model:%s/idle" % model},
                {"name": "Walk", "clip": "model:%s/walk" % model,
                 "transitions": [go("Idle", when("movingSpeed", "less", 0.1))]},
                {"name": "Talk", "clip": "model:%s/talk" % model,
                 "transitions": [go("Idle", when("Talk", "ifNot"))]},
                *work],
                "anyState": [go("Talk", when("Talk", "if")),
                             *[go("Work" + k, when("Action" + k, "if")) for k in "ABCD"],
                             go("Walk", when("movingSpeed", "greater", 0.1))]}]}


# Clips of the chest's lid and the smithy's grinding stone, on nodes of their models.
LID_OPEN = -105  # degrees about X, as the model's own "open" clip ends
MOTIONS = {
    "chestIdle": {"length": 1, "loop": True,
                  "curves": [{"node": "Chest/lid", "property": "rotation", "keys": [[0, 0, 0, 0]]}]},
    "chestOpen": {"length": 0.6,
                  "curves": [{"node": "Chest/lid", "property": "rotation", "keys": [[0, 0, 0, 0], [0.6, LID_OPEN, 0, 0]]}]},
    "chestClose": {"length": 0.5,
                   "curves": [{"node": "Chest/lid", "property": "rotation", "keys": [[0, LID_OPEN, 0, 0], [0.5, 0, 0, 0]]}]},
    # The stone rests, then its clip's event starts a grinding run (3.3 s, then "NoGrinding" again).
    "NoGrinding": {"length": 6, "loop": True,
                   "curves": [{"node": "Smithy/grindstone", "property": "rotation", "keys": [[0, 0, 0, 0]]}],
                   "events": [{"time": 5, "op": "Grinding"}]},
    # One turn a second, with a strike half-way through each turn.
    "grindingIdle": {"length": 1, "loop": True,
                     "curves": [{"node": "Smithy/grindstone", "property": "rotation",
                                 "keys": [[0, 0, 0, 0], [1, 360, 0, 0]]}],
                     "events": [{"time": 0.5, "op": "Hummer"}]},
}

GOLD = {"colour": [0.95, 0.75, 0.2, 1]}
CHEST_LOOT = {"name": "Gold", "scale": [0.25, 0.06, 0.25],
              "components": [{"type": "MeshDrawer", "mesh": "cylinder", "materials": ["mat:Coin"]}]}


def calls(clip, low, high, reach=30):
    """An animal's calls (elements 1 and 2 of three) on its own spatial source."""
    return [{"type": "AudioSource", "spatial": True, "minDistance": 3, "maxDistance": reach},
            {"type": "AnimalSounds", "sounds": ["clip:" + clip] * 3, "minTime": low, "maxTime": high}]


# ---- the village ----

HOUSE_SPOTS = [(-18, -8, 0, "House"), (-6, -20, 90, "HouseLarge"), (10, -16, 180, "House"),
               (-24, 12, 90, "House"), (6, 14, 200, "HouseLarge")]
FENCE_SPOTS = [(-40, -6, 0), (-37.8, -6, 0), (-35.6, -6, 0), (-40, 6, 0), (-37.8, 6, 0), (-44, 0, 90)]


def houses():
    out, interiors = [], []
    for k, (x, z, yaw, model) in enumerate(HOUSE_SPOTS, 1):
        half = (2.67, 2.3) if model == "House" else (3.67, 2.8)
        house = obj("House%d" % k, on_ground(x, z), [0, yaw, 0], model="model:" + model,
                    components=[box((half[0] * 2, 5, half[1] * 2), (0, 2.5, 0))])
        if k <= 2:
            # A doorway in front of the door (+Z of the house) leads to an interior far off the map.
            inside = (200 + 40 * k, 0.0, 0.0)
            house["children"] = [obj("Doorway", [0, 1, half[1] + 0.6], tag="doorway",
                                     components=[box((1.6, 2, 1.0), trigger=True),
                                                 {"type": "DoorControl", "teleportTo": "#arrival%d" % k,
                                                  "AmbIntens": 0.45, "ReflIntens": 0.3}])]
            interiors.append(interior(k, inside, house["position"], yaw, half))
        out.append(house)
    return out, interiors


def interior(k, at, outside, yaw, half):
    x, y, z = at
    a = math.radians(yaw)
    # Back outside: a step in front of the door, facing away from it.
    front = (outside[0] + math.sin(a) * (half[1] + 2.5), outside[1] + 0.05, outside[2] + math.cos(a) * (half[1] + 2.5))
    walls = [("Floor", (0, -0.25, 0), (8, 0.5, 8)), ("WallN", (0, 1.5, 4.1), (8, 3, 0.2)),
             ("WallS", (0, 1.5, -4.1), (8, 3, 0.2)), ("WallE", (4.1, 1.5, 0), (0.2, 3, 8)),
             ("WallW", (-4.1, 1.5, 0), (0.2, 3, 8)), ("Ceiling", (0, 3.1, 0), (8, 0.2, 8))]
    # The room's six boxes are one material: combined into one draw.
    return obj("Interior%d" % k, [x, y, z], components=[{"type": "CombineMeshes"}], children=[
        *[obj(n, list(c), scale=list(s), components=[box((1, 1, 1)), {"type": "MeshDrawer", "mesh": "box",
                                                                     "materials": ["mat:VillageRoom"]}]) for n, c, s in walls],
        obj("Lamp", [0, 2.6, 0], components=[{"type": "Light", "lightType": "point", "range": 9, "intensity": 1.2,
                                                 "colour": [1, 0.85, 0.6, 1]}]),
        obj("Arrival", [0, 0.05, -2.5], id="arrival%d" % k),
        obj("Exit", [0, 1, -3.6], tag="doorway", components=[
            box((1.6, 2, 0.6), trigger=True),
            {"type": "DoorControl", "teleportTo": "#back%d" % k, "AmbIntens": 1, "ReflIntens": 1}]),
        obj("BackOutside", [round(front[0] - x, 3), round(front[1] - y, 3), round(front[2] - z, 3)], [0, yaw, 0],
            id="back%d" % k),
    ])


def fences():
    # Six vaultable fences around the paddock west of the village, drawn as one mesh per
    # material (their colliders stay on each fence).
    return obj("Paddock", [0, 0, 0], components=[{"type": "CombineMeshes"}], children=[
        obj("Wall%d" % (k + 1), on_ground(x, z), [0, yaw, 0], tag="wall", model="model:Fence",
            components=[box((2.1, 1.1, 0.2), (0, 0.55, 0))]) for k, (x, z, yaw) in enumerate(FENCE_SPOTS)])


def horses():
    return [horse(k, x, z, yaw) for k, (x, z, yaw) in enumerate([(-38, 0, 90), (-33, 2, 60)], 1)]


def animals():
    # The dog keeps its capsule (up to the height of the player's probe): the probe finds it by
    # its collider. It waits by the player.
    out = [obj("dog", on_ground(2.5, -28.5), [0, 200, 0], model="model:Dog",
               components=[mover(1.2, 0.3), {"type": "NavAgent", "speed": 3, "radius": 0.3, "height": 0.8},
                           plays("VillageDog"), {"type": "DogControl"}, *calls("dogBark", 6, 15)])]
    grazers = [("Cow", -48, 20), ("Cow", -52, 26), ("Cow", -44, 28), ("Sheep", -30, 34), ("Sheep", -26, 38),
               ("Sheep", -33, 40)]
    for k, (kind, x, z) in enumerate(grazers, 1):
        h, r = (1.7, 0.45) if kind == "Cow" else (1.1, 0.4)
        # The agent moves a grazer; its model's clips ("walk", "eat") go on its Animation.
        out.append(obj("%s%d" % (kind, k), on_ground(x, z), [0, 47 * k, 0], model="model:" + kind,
                       components=[{"type": "NavAgent", "speed": 1.6 if kind == "Cow" else 1.8, "radius": r,
                                    "height": h},
                                   {"type": "FSM", "iamACow": kind == "Cow", "idleTimeReset": 6 if kind == "Cow" else 4},
                                   *calls("cowMoo" if kind == "Cow" else "sheepBleat", 8, 20)]))
    return out


def villagers():
    out = []
    places = [[(-12, -4), (-2, -10), (4, -2)], [(2, -24), (-14, 2)], [(14, -8), (20, 0), (12, 6), (24, -6)],
              [(-20, 20), (-8, 18)], [(8, 22), (18, 20), (0, 28)]]
    for k, spots in enumerate(places, 1):
        x, z = spots[0]
        model = "Villager%d" % ((k - 1) % 4 + 1)
        # The first spot is C (the first destination), then A, B, D.
        letters = "CABD"[:len(spots)]
        work = [obj("Workplace%s" % letter, [sx - x, round(height_at(sx, sz) - height_at(x, z), 3) + 0.0, sz - z],
                    [0, 90 * i, 0], id="v%dw%s" % (k, letter)) for i, ((sx, sz), letter) in enumerate(zip(spots, letters))]
        npc = {"type": "NPC", "timeForWorkMin": 4, "timeForWorkMax": 9,
               "occupationArr": ["#v%dw%s" % (k, letter) for letter in letters]}
        for letter in letters:
            npc["occupation" + letter] = "#v%dw%s" % (k, letter)
        out.append(obj("Villager%d" % k, on_ground(x + 1.5, z + 1.5), [0, 30 * k, 0], model="model:" + model,
                       components=[mover(1.8, 0.35), plays("Village" + model), npc]))
        out.append(obj("Villager%dWorkplaces" % k, on_ground(x, z), children=work))
    return out


def creatures():
    out = []
    camps = [(50, -40), (-50, -45), (45, 55)]
    for k, (x, z) in enumerate(camps, 1):
        ring = [(x + 8 * math.cos(a), z + 8 * math.sin(a)) for a in (0, 2.1, 4.2)]
        out.append(creature(k, x, z))
        out.append(obj("Creature%dRoute" % k, [x, 0, z], children=[
            *[obj("Waypoint%d" % (i + 1), [round(px - x, 3), round(height_at(px, pz), 3), round(pz - z, 3)],
                  id="c%dw%d" % (k, i + 1)) for i, (px, pz) in enumerate(ring)],
            obj("RestPoint", [0, round(height_at(x, z + 10), 3), 10], id="c%drest" % k)]))
    return out


def props():
    out = []
    for k, (x, z, yaw) in enumerate([(-10, -14, 30), (16, -12, 200), (-16, 16, 120)], 1):
        out.append(obj("Chest%d" % k, on_ground(x, z), [0, yaw, 0], model="model:Chest",
                       components=[box((0.9, 0.5, 0.6), (0, 0.25, 0)),
                                   {"type": "Animation", "playAutomatically": False,
                                    "clips": ["motion:chestIdle", "motion:chestOpen", "motion:chestClose"]},
                                   {"type": "Chest", "loot": "template:ChestLoot"}]))
    out.append(obj("Smithy", on_ground(18, 8), [0, 250, 0], id="smithy", model="model:Smithy",
                   components=[box((5.2, 3.2, 4), (0, 1.6, 0)),
                               {"type": "Animation", "playAutomatically": False,
                                "clips": ["motion:NoGrinding", "motion:grindingIdle"]},
                               {"type": "AudioSource", "spatial": True, "minDistance": 3, "maxDistance": 35},
                               {"type": "audio", "GrindingStone": "#smithy", "spakles": "#sparks",
                                "clips": ["clip:hit", "clip:crack"], "grindingSound": "clip:grindStone"}],
                   children=[obj("Sparks", [1.7, 1.0, 1.3], id="sparks", components=[
                       {"type": "ParticleSystem", "emissionRate": 0, "lifetime": 0.35, "startSpeed": 3, "startSize": 0.05,
                        "spread": 35, "gravity": 6, "maxParticles": 200}])]))
    out.append(obj("Windmill", on_ground(-45, -35), [0, 30, 0], model="model:Windmill",
                   components=[box((4, 10, 4), (0, 5, 0)), plays("VillageWindmillTurn")]))
    for k, (x, z) in enumerate([(-8, -4), (4, -8), (-4, 8), (10, 2)], 1):
        out.append(obj("Torch%d" % k, on_ground(x, z), model="model:Torch", components=[plays("VillageTorchFlicker")],
                       children=[obj("Glow", [0, 1.1, 0], components=[
                           {"type": "Light", "lightType": "point", "range": TORCH_RANGE, "intensity": 3.5,
                            "colour": TORCH_COLOUR},
                           {"type": "LightFlickering", "smooth": TORCH_SMOOTH}])]))
    for k, (x, z, model) in enumerate(TREES, 1):
        out.append(tree(k, x, z, model))
    out.append(water_wheel())
    for k in range(1, 5):
        a = k * 1.6
        out.append(obj("Crow%d" % k, [round(10 * math.cos(a), 2), 24 + k, round(10 * math.sin(a), 2)], [0, k * 80, 0],
                       model="model:Crow", components=[plays("VillageCrowFly"), {"type": "Crow", "target": "#crowCentre"},
                                                       *calls("crowCaw", 5, 15, 60)]))
    out.append(obj("CrowCentre", [0, 24, 0], id="crowCentre"))
    return out


# ---- the curved world: materials, the minimap, the HUD ----

# The village's own materials, all on the curved shader (CurvedControls writes their offsets).
MATERIALS = {
    "VillageTerrain": {"shader": "Curved", "colour": [1, 1, 1, 1], "mainTexture": "tex:TerrainRamp"},
    # Flat but scrolled: the curved shader moves the texture by "_QOffset_a2" (weight _ScrollA).
    "VillageWater": {"shader": "Curved", "colour": [0.45, 0.62, 0.72, 1], "mainTexture": "tex:Water",
                     "mainTextureScale": [6, 6], "floats": {"_ScrollA": 1, "_Glossiness": 0.8}},
    "VillageRoom": {"shader": "Curved", "colour": [0.9, 0.95, 0.85, 1], "mainTexture": "tex:Plaster"},
    "VillageTimber": {"shader": "Curved", "colour": [0.75, 0.6, 0.45, 1], "mainTexture": "tex:Wood"},
    "Coin": dict(GOLD, shader="Curved"),
}


def model_materials(name):
    """The material names of assets/models/<name>.glb, in file order (its JSON chunk)."""
    with open(os.path.join(ASSETS, "models", name + ".glb"), "rb") as f:
        data = f.read()
    length, kind = struct.unpack_from("<II", data, 12)
    assert kind == 0x4E4F534A, name
    return [m["name"] for m in json.loads(data[20:20 + length]).get("materials", [])]


def curved_materials(objects):
    """Every material the world draws, in first-appearance order: the village's own files and
    each model variant's materials by name, then the chest loot's."""
    out = []

    def add(ref):
        if ref not in out:
            out.append(ref)

    def visit(o):
        if "model" in o:
            variant = o["model"][len("model:"):]
            for m in model_materials(variant.split("@")[0]):
                add("mat:model:%s/%s" % (variant, m))
        for c in o.get("components", []):
            if c.get("type") == "MeshDrawer":
                for m in c["materials"]:
                    add(m)
        for child in o.get("children", []):
            visit(child)
    for o in objects:
        visit(o)
    for m in CHEST_LOOT["components"][0]["materials"]:
        add(m)
    assert all(r.startswith("mat:model:") or MATERIALS[r[4:]]["shader"] == "Curved" for r in out), out
    return out


MAP_PIXELS = 2  # per metre: the 150 m valley is a 300 px picture
MAP_COLOURS = {"grass": (86, 128, 60), "hill": (120, 116, 84), "water": (52, 104, 150), "shore": (150, 138, 96),
               "roof": (170, 64, 44), "wood": (110, 76, 44), "tree": (40, 82, 40), "stone": (140, 140, 136)}


def map_picture():
    """The minimap: the valley seen from above, north (+Z) up, one pixel per half metre; the
    terrain by height, the lake, houses, fences, trees and the mill."""
    n = SIZE - 1
    w = n * MAP_PIXELS
    rows = []
    for r in range(w):
        z = ORIGIN[1] + n - (r + 0.5) / MAP_PIXELS
        row = []
        for c in range(w):
            x = ORIGIN[0] + (c + 0.5) / MAP_PIXELS
            h = height_at(x, z)
            if h < WATER_LEVEL:
                colour = MAP_COLOURS["water"]
            elif h < WATER_LEVEL + 0.4:
                colour = MAP_COLOURS["shore"]
            else:
                t = min(max((h - PLAIN - 0.5) / 8, 0), 1)
                g, k = MAP_COLOURS["grass"], MAP_COLOURS["hill"]
                shade = 1 + 0.05 * math.sin(x * 0.11) * math.cos(z * 0.13)
                colour = tuple(min(255, int((a + (b - a) * t) * shade)) for a, b in zip(g, k))
            row.append(colour)
        rows.append(row)

    def paint(cx, cz, half_x, half_z, yaw, colour):
        a = math.radians(yaw)
        reach = math.hypot(half_x, half_z)
        for r in range(int((ORIGIN[1] + n - cz - reach) * MAP_PIXELS), int((ORIGIN[1] + n - cz + reach) * MAP_PIXELS) + 1):
            for c in range(int((cx - reach - ORIGIN[0]) * MAP_PIXELS), int((cx + reach - ORIGIN[0]) * MAP_PIXELS) + 1):
                if not (0 <= r < w and 0 <= c < w):
                    continue
                dx = ORIGIN[0] + (c + 0.5) / MAP_PIXELS - cx
                dz = ORIGIN[1] + n - (r + 0.5) / MAP_PIXELS - cz
                # Into the object's own axes (yaw turns +Z toward +X).
                lx, lz = dx * math.cos(a) - dz * math.sin(a), dx * math.sin(a) + dz * math.cos(a)
                if abs(lx) <= half_x and abs(lz) <= half_z:
                    rows[r][c] = colour

    for x, z, yaw, model in HOUSE_SPOTS:
        half = (2.67, 2.3) if model == "House" else (3.67, 2.8)
        paint(x, z, half[0] + 0.4, half[1] + 0.4, yaw, MAP_COLOURS["roof"])
    for x, z, yaw in FENCE_SPOTS:
        paint(x, z, 1.05, 0.25, yaw, MAP_COLOURS["wood"])
    for x, z, _ in TREES:
        paint(x, z, 1.6, 1.6, 45, MAP_COLOURS["tree"])
    paint(18, 8, 2.6, 2.0, 250, MAP_COLOURS["stone"])   # the smithy
    paint(-45, -35, 2.0, 2.0, 30, MAP_COLOURS["stone"])  # the windmill
    return png_bytes(rows)


def png_bytes(rows):
    """RGB rows as PNG bytes (no filter, fixed compression): the same bytes on every run."""
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


QUEST_TARGET = "#smithy"  # the minimap's second marker: the smithy, where the village's work is


def hud():
    """Top right: the minimap (one map unit per metre, world (x, z) from its centre) with the
    player's and the quest's markers, and the bend / flat presets of the curved world under it."""
    def frame(anchor, at, size, pivot=(0.5, 0.5)):
        return {"type": "UiFrame", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
                "anchoredPosition": list(at), "sizeDelta": list(size)}

    def marker(name, ident, colour):
        return obj(name, [0, 0, 0], id=ident, components=[
            frame((0.5, 0.5), (0, 0), (11, 11)),
            {"type": "Image", "sprite": "tex:UiRound", "colour": colour, "raycastTarget": False}])

    def preset(name, label, op, at):
        return obj(name, [0, 0, 0], components=[
            frame((1, 1), at, (ui_look.TOUCH_MIN, ui_look.TOUCH_MIN), (1, 1)), ui_look.face("secondary"),
            dict({"type": "Button", "bindings": [{"target": "#curvedWorld", "op": op}]}, **ui_look.pressed())], children=[
            obj("Label", [0, 0, 0], components=[
                {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": label, "fontSize": 22, "colour": ui_look.label_colour("secondary"),
                 "alignment": "MiddleCenter"}])])

    side = (SIZE - 1)
    return obj("Hud", [0, 0, 0], components=[ui_look.canvas()], children=[
        obj("MapFrame", [0, 0, 0], components=[frame((1, 1), (-20, -20), (side + 12, side + 12), (1, 1)),
                                                 ui_look.plate(0.9)], children=[
            obj("Minimap", [0, 0, 0], components=[
                {"type": "UiFrame", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [side, side]},
                {"type": "Image", "sprite": "tex:VillageMap", "raycastTarget": False},
                {"type": "PlayerMap", "PlayerSprite": "#playerMarker/Image", "QuestTargetSprite": "#questMarker/Image",
                 "questTarget": QUEST_TARGET}], children=[
                marker("QuestMarker", "questMarker", [1, 0.85, 0.1, 1]),
                marker("PlayerMarker", "playerMarker", [0.15, 0.5, 1, 1])])]),
        preset("Bend", "Curve", "CurvedStart", (-20 - ui_look.TOUCH_MIN - 8, -20 - side - 12 - 8)),
        preset("Flat", "Flat", "BattleShader", (-20, -20 - side - 12 - 8)),
    ])


# ---- the rendering utilities: distance bands, flicker, the spinning wheel ----

TREES = [(-60, 40, "Tree"), (-55, 50, "PineTree"), (60, 10, "PineTree"), (58, -10, "Tree2"), (30, -50, "Tree"),
         (-30, -55, "PineTree"), (0, 50, "Tree2"), (-62, -10, "Tree"), (55, 35, "PineTree"), (12, 40, "Tree"),
         (-14, -40, "Tree2"), (16, -42, "Tree"), (-30, -30, "PineTree"), (26, -24, "Tree2")]
# Metres from the camera: the full tree nearer than the first, its lower-detail stand-ins beyond.
TREE_BANDS = [30, 60]
TORCH_RANGE = 4
# The flicker wanders around 3.5 (draws in 0..7): a dim colour keeps the glow a torch's in daylight.
TORCH_COLOUR = [0.13, 0.09, 0.045, 1]
TORCH_SMOOTH = 4  # blend rate per second toward each new 0..7 draw
WHEEL_AT = (17.0, 30.0)  # in the lake's west shallows; the axle along X, 0.6 m over the water
WHEEL_AXLE = WATER_LEVEL + 0.6


def tree(k, x, z, model):
    """A tree whose LODcontrol keeps one of its three models on by the camera's distance."""
    ids = ["t%d%s" % (k, band) for band in ("near", "mid", "far")]
    models = [model, model + "Lod1", model + "Lod2"]
    return obj("Tree%d" % k, on_ground(x, z), [0, 37 * k, 0], components=[
        {"type": "CapsuleShape", "radius": 0.35, "height": 4, "center": [0, 2, 0]},
        {"type": "LODcontrol", "distRanges": TREE_BANDS, "lodModels": ["#" + i for i in ids], "playerCam": "#mainCamera"}],
        children=[obj(band, [0, 0, 0], id=i, model="model:" + m) for band, i, m in zip(("Near", "Mid", "Far"), ids, models)])


def water_wheel():
    """A paddle wheel dipping into the lake between two posts; Samoflange turns it 30 degrees a second."""
    x, z = WHEEL_AT
    bed = height_at(x, z)
    post = WHEEL_AXLE - bed + 0.2
    posts = [obj("Post%d" % (i + 1), [dx, round((post / 2) - (WHEEL_AXLE - bed), 3), 0], scale=[0.2, round(post, 3), 0.2],
                 components=[{"type": "MeshDrawer", "mesh": "box", "materials": ["mat:VillageTimber"]}])
             for i, dx in enumerate((-0.75, 0.75))]
    return obj("WaterWheel", [x, round(WHEEL_AXLE, 3), z], children=[
        *posts, obj("Wheel", [0, 0, 0], model="model:WaterWheel", components=[{"type": "Samoflange"}])])


def touch_controls():
    def frame(anchor, at, size):
        return {"type": "UiFrame", "anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": at, "sizeDelta": size}

    def button(name, key, label, at):
        return obj(name, [0, 0, 0], components=[frame([1, 0], at, [120, 120]), ui_look.round_face("secondary"),
                                                 {"type": "TouchButton", "button": key, "label": label}])

    return obj("TouchControls", [0, 0, 0], components=[{"type": "Canvas", "referenceResolution": [1280, 720],
                                                        "matchWidthOrHeight": 0.5}], children=[
        obj("LookArea", [0, 0, 0], components=[
            {"type": "UiFrame", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "TouchLookArea"}]),
        obj("Stick", [0, 0, 0], components=[frame([0, 0], [170, 170], [240, 240]), {"type": "TouchStick"}]),
        button("Jump", "Jump", "Jump", [-110, 110]),
        button("Use", "E", "E", [-250, 110]),
        button("Dismount", "F", "F", [-110, 250]),
        button("Run", "LeftShift", "Run", [-250, 250]),
    ])


def scene():
    house_list, interiors = houses()
    lake = obj("Lake", [LAKE[0], WATER_LEVEL, LAKE[1]], components=[
        {"type": "MeshDrawer", "mesh": "none", "materials": ["mat:VillageWater"], "castShadows": False},
        {"type": "Water", "size": [2 * LAKE_RADIUS, 2 * LAKE_RADIUS], "depth": WATER_LEVEL - LAKE_BED + 1,
         "aboveSurface": 0.5, "cells": 48}])
    player = village_player()
    world = {
        # A sky-tinted ambient: with the default grey 0.2 every side turned from the sun (walls,
        # foliage, the rim's inner slopes) went near black as soon as the camera faced the light;
        # the sun gives up a little so sunlit faces do not wash out.
        "settings": {"ambientIntensity": 1, "reflectionIntensity": 1, "ambientColour": [0.36, 0.4, 0.46, 1],
                     "fog": {"on": True, "start": 40, "end": 180, "colour": [0.72, 0.8, 0.88, 1]}},
        "objects": [
            orbit_camera(),
            obj("Sun", [0, 40, 0], [50, 30, 0], components=[
                {"type": "Light", "lightType": "directional", "colour": [1, 0.96, 0.88, 1], "intensity": 0.95,
                 "shadows": True}]),
            obj("Terrain", [ORIGIN[0], 0, ORIGIN[1]], components=[
                {"type": "MeshDrawer", "mesh": "none", "materials": ["mat:VillageTerrain"]},
                {"type": "Heightfield", "columns": SIZE, "rows": SIZE, "cellSize": 1, "heights": HEIGHTS,
                 "rampLow": 3, "rampHigh": 30},
                {"type": "NavMeshSource"}]),
            lake,
            player,
            *house_list,
            fences(),
            *horses(),
            *animals(),
            *villagers(),
            *creatures(),
            *props(),
            *interiors,
            touch_controls(),
            hud(),
            obj("DeviceReport", [0, 0, 0], components=[{"type": "CpuMain"}]),
        ]}
    world["objects"].append(obj("CurvedWorld", [0, 0, 0], id="curvedWorld",
                                components=[{"type": "CurvedControls", "Mats": curved_materials(world["objects"])}]))
    return world


CREATURE_RAGDOLL = {"parts": [
    {"joint": "Creature/root/torso", "shape": "box", "size": [0.6, 0.7, 0.5], "center": [0, 0.3, 0], "mass": 30},
    {"joint": "Creature/root/torso/head", "shape": "sphere", "radius": 0.25, "center": [0, 0.2, 0.05], "mass": 6,
     "link": {"type": "coneTwist", "twistAxis": [0, 1, 0], "swingSpan1": 30, "swingSpan2": 30, "twistSpan": 15}},
    {"joint": "Creature/root/torso/arm.L", "shape": "capsule", "radius": 0.09, "height": 0.5, "center": [0, -0.22, 0],
     "mass": 4, "link": {"type": "coneTwist", "twistAxis": [0, -1, 0], "swingSpan1": 60, "swingSpan2": 40, "twistSpan": 20}},
    {"joint": "Creature/root/torso/arm.L/forearm.L", "shape": "capsule", "radius": 0.08, "height": 0.45,
     "center": [0, -0.2, 0], "mass": 3, "link": {"type": "hinge", "axis": [1, 0, 0], "min": -110, "max": 0}},
    {"joint": "Creature/root/torso/arm.R", "shape": "capsule", "radius": 0.09, "height": 0.5, "center": [0, -0.22, 0],
     "mass": 4, "link": {"type": "coneTwist", "twistAxis": [0, -1, 0], "swingSpan1": 60, "swingSpan2": 40, "twistSpan": 20}},
    {"joint": "Creature/root/torso/arm.R/forearm.R", "shape": "capsule", "radius": 0.08, "height": 0.45,
     "center": [0, -0.2, 0], "mass": 3, "link": {"type": "hinge", "axis": [1, 0, 0], "min": -110, "max": 0}},
    {"joint": "Creature/root/leg.L", "shape": "capsule", "radius": 0.11, "height": 0.9, "center": [0, -0.45, 0],
     "mass": 8, "link": {"type": "coneTwist", "twistAxis": [0, -1, 0], "swingSpan1": 45, "swingSpan2": 25, "twistSpan": 10}},
    {"joint": "Creature/root/leg.R", "shape": "capsule", "radius": 0.11, "height": 0.9, "center": [0, -0.45, 0],
     "mass": 8, "link": {"type": "coneTwist", "twistAxis": [0, -1, 0], "swingSpan1": 45, "swingSpan2": 25, "twistSpan": 10}},
]}


# ---- the player, the horses, the orbit camera and the creatures ----

PLAYER_LAYER = 8  # the camera's wall test leaves the player's own capsule out


def village_player():
    """The player walks by root motion (LocomotionPlayer); the camera orbits its CamTarget."""
    return obj("Player", on_ground(0, -30), [0, 0, 0], tag="Player", layer=PLAYER_LAYER, model="model:Player",
               components=[mover(1.8, 0.35),
                           {"type": "AnimationController", "controller": "anim:VillagePlayer", "applyRootMotion": True},
                           {"type": "AudioSource", "spatial": True, "minDistance": 2, "maxDistance": 20},
                           {"type": "LocomotionPlayer", "gravity": 10, "health": 100,
                            "m_FootstepSoundsGround": ["clip:stepGrass", "clip:stepGrass2", "clip:stepGrass3"],
                            "m_FootstepSoundsWater": ["clip:splash"], "landingSound": "clip:stepGrass"}],
               children=[obj("CamTarget", [0, 1.6, 0], id="camTarget")])


def orbit_camera():
    above = [0.72, 0.8, 0.88, 1]
    return obj("Main Camera", [0, 14, -42], [16, 0, 0], tag="MainCamera", id="mainCamera", components=[
        {"type": "Camera", "fieldOfView": 60, "farClipPlane": 400}, {"type": "AudioListener"},
        {"type": "MouseOrbitImproved", "PlayerCamTarget": "#camTarget", "distance": 6,
         "underWater": [0.1, 0.3, 0.4, 1], "aboveWater": above, "CurrentColor": above}])


def horse(k, x, z, yaw):
    at = "#horse%d/Horse/root/hips/chest/back" % k
    return obj("horse", on_ground(x, z), [0, yaw, 0], id="horse%d" % k, model="model:Horse",
               components=[mover(1.9, 0.5),
                           {"type": "AnimationController", "controller": "anim:VillageHorse"},
                           {"type": "HorseControl", "backBone": at, "horseSaddle": at + "/saddle"}])


def creature(k, x, z):
    """Sight is a 15-unit sphere trigger; PartHitDetectors gives each ragdoll part its HitDetector."""
    return obj("Creature%d" % k, on_ground(x, z), [0, 60 * k, 0], model="model:Creature",
               components=[{"type": "AnimationController", "controller": "anim:VillageCreature"},
                           {"type": "Ragdoll", "description": "ragdoll:Creature"},
                           {"type": "PartHitDetectors", "head": "head"},
                           {"type": "SphereShape", "isTrigger": True, "radius": 15, "center": [0, 1, 0]},
                           {"type": "NavAgent", "speed": 0.1, "radius": 0.5, "height": 1.6},
                           {"type": "AudioSource", "spatial": True, "minDistance": 3, "maxDistance": 30},
                           {"type": "EnemySences"},
                           {"type": "Enemy", "health": 100, "canRest": True,
                            "waypoint": ["#c%dw%d" % (k, i) for i in (1, 2, 3)], "restPoint": "#c%drest" % k,
                            "aggroSound": ["clip:creatureGrowl"], "hitSound": ["clip:hit"],
                            "m_FootstepSoundsGround": ["clip:stepGrass"], "feedingSound": "clip:creatureGrowl"}])


def go_when(to, *conditions, duration=0.2):
    return {"to": to, "duration": duration, "conditions": list(conditions)}


def player_controller():
    """Two layers: "Motion" carries the root motion (and the clip events) of each state, "Body"
    plays the model's clip for it. The vault lifts the player over a fence with its collider off."""
    walk = {"length": 1, "loop": True, "root": [[0, 0, 0, 0], [1, 0, 0, 1.5]],
            "events": [{"time": 0.25, "op": "footStep"}, {"time": 0.75, "op": "footStep"}]}
    motions = {"Idle": {"length": 1, "loop": True}, "Walk": walk,
               "Back": {"length": 1, "loop": True, "root": [[0, 0, 0, 0], [1, 0, 0, -1.0]]},
               "Run": {"length": 0.66, "loop": True, "root": [[0, 0, 0, 0], [0.66, 0, 0, 2.8]],
                       "events": [{"time": 0.1, "op": "footStep"}, {"time": 0.43, "op": "footStep"}]},
               "StrafeL": {"length": 0.8, "loop": True, "root": [[0, 0, 0, 0], [0.8, -1.0, 0, 0]]},
               "StrafeR": {"length": 0.8, "loop": True, "root": [[0, 0, 0, 0], [0.8, 1.0, 0, 0]]},
               "Vault": {"length": 1, "root": [[0, 0, 0, 0], [0.45, 0, 1.3, 0.9], [1, 0, 0, 2.0]],
                         "events": [{"time": 0.02, "op": "TurnOffCollider"}, {"time": 0.97, "op": "TurnOnCollider"},
                                    {"time": 0.98, "op": "landing"}]},
               "Swim": {"length": 1.4, "loop": True}, "Ride": {"length": 0.8, "loop": True}}
    body = {"Idle": "idle", "Walk": "walk", "Back": "walk", "Run": "run", "StrafeL": "strafeLeft",
            "StrafeR": "strafeRight", "Vault": "vault", "Swim": "swim", "Ride": "ride"}
    params = [("mouseX", "float"), ("Speed", "float"), ("Strafe", "float"), ("Run", "bool"),
              ("JumpOverObstcle", "bool"), ("OnHorse", "bool"), ("holding", "bool"), ("SwingCount", "int"),
              ("swimming", "bool")]

    def ground_moves():
        moving = [go_when("Run", when("Speed", "greater", 0.1), when("Run", "if")),
                  go_when("Walk", when("Speed", "greater", 0.1), when("Run", "ifNot")),
                  go_when("Back", when("Speed", "less", -0.1)),
                  go_when("StrafeL", when("Strafe", "less", -0.1)),
                  go_when("StrafeR", when("Strafe", "greater", 0.1))]
        return moving

    def states(clip_of):
        idle_exit = [go_when("Idle", when("Speed", "less", 0.1), when("Speed", "greater", -0.1),
                             when("Strafe", "less", 0.1), when("Strafe", "greater", -0.1))]
        out = []
        for name in motions:
            st = {"name": name, "clip": clip_of(name), "loop": name not in ("Vault",)}
            if name == "Vault":
                st["transitions"] = [{"to": "Idle", "exitTime": 1, "duration": 0.1}]
            elif name in ("Swim", "Ride"):
                st["transitions"] = [go_when("Idle", when("swimming" if name == "Swim" else "OnHorse", "ifNot"))]
            else:
                st["transitions"] = [t for t in ground_moves() if t["to"] != name] + (idle_exit if name != "Idle" else [])
            out.append(st)
        return out

    any_state = [go_when("Ride", when("OnHorse", "if")), go_when("Swim", when("swimming", "if"), when("OnHorse", "ifNot")),
                 go_when("Vault", when("JumpOverObstcle", "if"), when("swimming", "ifNot"), duration=0.05)]
    for t in any_state:
        t["canTransitionToSelf"] = False
    return {"parameters": [{"name": n, "type": k} for n, k in params],
            "clips": motions,
            "layers": [{"name": "Motion", "default": "Idle", "states": states(lambda n: n), "anyState": any_state},
                       {"name": "Body", "weight": 1, "default": "Idle",
                        "states": states(lambda n: "model:Player/" + body[n]), "anyState": any_state}]}


def horse_controller():
    """HorseControl writes "Speed", "Strafe" and "Running" every physics step; the horse moves itself."""
    return {"parameters": [{"name": "Speed", "type": "float"}, {"name": "Strafe", "type": "float"},
                           {"name": "Running", "type": "bool"}],
            "layers": [{"name": "Base", "default": "Idle", "states": [
                {"name": "Idle", "clip": "model:Horse/idle", "loop": True, "transitions": [
                    go_when("Gallop", when("Speed", "greater", 0.1), when("Running", "if")),
                    go_when("Walk", when("Speed", "greater", 0.1)), go_when("Walk", when("Speed", "less", -0.1)),
                    go_when("Walk", when("Strafe", "greater", 0.1)), go_when("Walk", when("Strafe", "less", -0.1))]},
                {"name": "Walk", "clip": "model:Horse/walk", "loop": True, "transitions": [
                    go_when("Gallop", when("Speed", "greater", 0.1), when("Running", "if")),
                    go_when("Idle", when("Speed", "less", 0.1), when("Speed", "greater", -0.1),
                            when("Strafe", "less", 0.1), when("Strafe", "greater", -0.1))]},
                {"name": "Gallop", "clip": "model:Horse/gallop", "loop": True, "transitions": [
                    go_when("Walk", when("Running", "ifNot")), go_when("Idle", when("Speed", "less", 0.1))]}]}]}


def creature_controller():
    """Enemy writes "Speed" (0, 1, 2), "Aggressive", "AttackId" and "Resting"; the roar ends in
    SwitchToAttack, the blows call ApplyDamage within reach, the steps footStep."""
    def clip(name, length, loop=True, events=()):
        return {"length": length, "loop": loop, "events": list(events)}
    step = [{"time": 0.3, "op": "footStep"}, {"time": 0.9, "op": "footStep"}]
    motions = {"Stand": clip("Stand", 3), "Walk": clip("Walk", 1.2, events=step), "Run": clip("Run", 1.2, events=step),
               "Roar": clip("Roar", 1.0, False, [{"time": 0.95, "op": "SwitchToAttack"}]),
               "Swipe": clip("Swipe", 1.0, True, [{"time": 0.5, "op": "ApplyDamage", "arg": 10.0}]),
               "Bite": clip("Bite", 1.0, True, [{"time": 0.6, "op": "ApplyDamage", "arg": 15.0}]),
               "Rest": clip("Rest", 3), "Feed": clip("Feed", 3)}
    look = {"Stand": "rest", "Walk": "walk", "Run": "walk", "Roar": "attack", "Swipe": "attack", "Bite": "attack",
            "Rest": "rest", "Feed": "attack"}

    def states(clip_of):
        def st(name, *transitions, loop=True, speed=1):
            return {"name": name, "clip": clip_of(name), "loop": loop, "speed": speed, "transitions": list(transitions)}
        moving = [go_when("Walk", when("Speed", "equals", 1), when("Resting", "ifNot")),
                  go_when("Run", when("Speed", "equals", 2))]
        blows = [go_when("Swipe", when("Speed", "equals", 0), when("AttackId", "equals", 1), when("Aggressive", "ifNot")),
                 go_when("Bite", when("Speed", "equals", 0), when("AttackId", "equals", 2), when("Aggressive", "ifNot"))]
        return [st("Stand", *moving, *blows), st("Walk", go_when("Stand", when("Speed", "equals", 0)), moving[1]),
                st("Run", go_when("Stand", when("Speed", "equals", 0)), moving[0], speed=2),
                st("Roar", loop=False), st("Swipe", go_when("Run", when("Speed", "equals", 2)), blows[1]),
                st("Bite", go_when("Run", when("Speed", "equals", 2)), blows[0]),
                st("Rest", go_when("Walk", when("Resting", "ifNot"))), st("Feed")]

    any_state = [go_when("Roar", when("Aggressive", "if")), go_when("Rest", when("Resting", "if")),
                 go_when("Feed", when("Feed", "if"))]
    for t in any_state:
        t["canTransitionToSelf"] = False
    return {"parameters": [{"name": "Speed", "type": "int"}, {"name": "Aggressive", "type": "bool"},
                           {"name": "AttackId", "type": "int"}, {"name": "Resting", "type": "bool"},
                           {"name": "Feed", "type": "trigger"}, {"name": "Hited", "type": "trigger"}],
            "clips": motions,
            "layers": [{"name": "Events", "default": "Stand", "states": states(lambda n: n), "anyState": any_state},
                       {"name": "Body", "weight": 1, "default": "Stand",
                        "states": states(lambda n: "model:Creature/" + look[n]), "anyState": any_state}]}


def save_characters():
    save("anim/VillagePlayer.json", player_controller(), indent=1)
    save("anim/VillageHorse.json", horse_controller(), indent=1)
    save("anim/VillageCreature.json", creature_controller(), indent=1)


def save(relative, data, indent=None):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=indent, separators=(",", ":") if indent is None else None)
        f.write("\n")


def main():
    save("scenes/Village.json", scene())
    for name, clip in CONTROLLERS.items():
        save("anim/%s.json" % name, controller(clip), indent=1)
    save("anim/VillageDog.json", dog_controller(), indent=1)
    for n in range(1, 5):
        save("anim/VillageVillager%d.json" % n, villager_controller("Villager%d" % n), indent=1)
    for name, motion in MOTIONS.items():
        save("anim/motions/%s.json" % name, motion, indent=1)
    for name, material in MATERIALS.items():
        save("materials/%s.json" % name, material, indent=1)
    with open(os.path.join(ASSETS, "textures", "VillageMap.png"), "wb") as f:
        f.write(map_picture())
    save("templates/ChestLoot.json", CHEST_LOOT, indent=1)
    save("ragdolls/Creature.json", CREATURE_RAGDOLL, indent=1)
    save_characters()


if __name__ == "__main__":
    main()
