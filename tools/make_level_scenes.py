#!/usr/bin/env python3
"""Writes the level scenes, their templates and materials from one level table.

The four level scenes share the same twenty levels; only the Challenge scene reads
its level from the Challenge grid's key. Run from the repository root:
    python3 tools/make_level_scenes.py
With --curved-copy DIR it instead turns the level scenes of an assets copy in DIR to the
curved world (their world's materials on the Curved shader, a CurvedControls over them and
a "CurvedOn" button bound to its bend preset), for screenshots with the world bent and flat.
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
LEVELS = 20
LOADOUTS = 11
DAMAGE = 100

COLOURS = {
    "Ground": [0.35, 0.55, 0.3, 1], "Skin": [0.93, 0.76, 0.62, 1], "Shirt": [0.2, 0.35, 0.75, 1],
    "Trousers": [0.2, 0.2, 0.25, 1], "Wood": [0.55, 0.36, 0.2, 1], "Metal": [0.6, 0.62, 0.66, 1],
    "Apple": [0.85, 0.1, 0.1, 1], "Orange": [1.0, 0.55, 0.05, 1], "Melon": [0.3, 0.7, 0.25, 1],
    "Vase": [0.4, 0.3, 0.7, 1], "Casing": [0.85, 0.7, 0.2, 1], "Ui": [0.1, 0.1, 0.12, 0.8],
    "Flash": [1.0, 0.9, 0.5, 1],
}
FRUIT_COLOURS = [[0.85, 0.1, 0.1, 1], [1.0, 0.55, 0.05, 1], [0.95, 0.85, 0.1, 1], [0.3, 0.7, 0.25, 1],
                 [0.55, 0.15, 0.55, 1], [0.95, 0.45, 0.55, 1], [0.6, 0.4, 0.15, 1], [0.2, 0.5, 0.9, 1],
                 [0.9, 0.9, 0.85, 1], [0.15, 0.4, 0.15, 1], [0.95, 0.3, 0.1, 1]]


def mesh(kind, mat):
    return {"type": "MeshDrawer", "mesh": kind, "materials": ["mat:" + mat]}


def obj(name, position=(0, 0, 0), **extra):
    o = {"name": name, "position": list(position)}
    o.update(extra)
    return o


def level_plan(n):
    """Rising difficulty: more and farther targets, fewer spare rounds, less time."""
    targets = [1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7][n - 1]
    spare = 4 if n <= 5 else 3 if n <= 10 else 2 if n <= 15 else 1
    return {
        "targets": targets,
        "rounds": targets + spare,
        "time": max(35, 95 - 3 * n),
        "distance": 11 + n,
        "tough": n >= 8,       # one target needs two hits
        "decoy": n >= 6,       # a vase whose shards are tagged "fall"
        "spin": 0.6 + 0.05 * n,
        "yaw": 30 + n,
        "pitch": 18,
    }


PLACES = ["head", "hand", "shelfLeft", "spinRight", "apple", "shelfRight", "spinLeft", "handLeft"]


def fruit(name, local, health=100, broken="template:FruitBroken", colour="Orange", tag="Untagged", radius=0.16):
    return obj(name, local, tag=tag, scale=[radius * 2] * 3, components=[
        mesh("sphere", colour),
        {"type": "SphereShape", "radius": 0.5},
        {"type": "HealthController", "health": health, "PrefabObject": broken, "BreakPrefab": "template:Burst"},
    ])


def make_level(n):
    p = level_plan(n)
    z = p["distance"]
    side = 1 if n % 2 else -1
    person = obj("Person", (0, 0, 0), tag="candy", components=[
        {"type": "AnimationController", "controller": "anim:Person"},
        {"type": "BoxShape", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.45]},
    ], children=[
        obj("Legs", (0, 0.45, 0), scale=[0.4, 0.9, 0.3], components=[mesh("box", "Trousers")]),
        obj("Body", (0, 1.2, 0), scale=[0.5, 0.6, 0.3], components=[mesh("capsule", "Shirt")]),
        obj("Head", (0, 1.62, 0), scale=[0.26, 0.28, 0.26], components=[mesh("sphere", "Skin")]),
        obj("Arm", (0.38, 1.15, 0.05), scale=[0.12, 0.5, 0.12], components=[mesh("capsule", "Skin")]),
    ])
    children = [person]
    hits = 0
    for k in range(p["targets"]):
        place = PLACES[(k + n) % len(PLACES)]
        tough = p["tough"] and k == 0
        health = 200 if tough else 100
        name = "Fruit%d" % (k + 1)
        colour = "Melon" if tough else ("Apple" if place == "apple" else "Orange")
        broken = "template:AppleDrop" if place == "apple" else "template:FruitBroken"
        if place == "head":
            children.append(fruit(name, (0, 1.92, 0), health, broken, colour))
        elif place in ("hand", "handLeft"):
            x = 0.62 if place == "hand" else -0.62
            children.append(fruit(name, (x, 1.25, 0.15), health, broken, colour))
        elif place.startswith("shelf"):
            x = (2.2 + 0.4 * k) * (1 if place == "shelfRight" else -1) * side
            # The fruit rides on the shelf: once the shelf drops, both fall as one body.
            children.append(obj("Shelf%d" % (k + 1), (x, 1.0, 0.3), components=[
                {"type": "BoxShape", "size": [1.2, 0.1, 0.5]}, {"type": "FallDown"}], children=[
                obj("Board", scale=[1.2, 0.1, 0.5], components=[mesh("box", "Wood")]),
                fruit(name, (0, 0.23, 0), health, broken, colour)]))
        elif place.startswith("spin"):
            x = (3.4 + 0.3 * k) * (1 if place == "spinRight" else -1) * side
            children.append(obj("Spinner%d" % (k + 1), (x, 1.6, 0.5), components=[
                mesh("cylinder", "Metal"), {"type": "Rotate", "x": 0, "y": 0, "z": p["spin"]}],
                children=[fruit(name, (0.9, 0, 0), health, broken, colour)]))
        elif place == "apple":
            x = -1.3 * side
            children.append(obj("AppleStand%d" % (k + 1), (x, 0.7, 0.2), components=[
                {"type": "BoxShape", "size": [0.3, 1.4, 0.3]}, {"type": "FallDown"}], children=[
                obj("Post", scale=[0.3, 1.4, 0.3], components=[mesh("cylinder", "Wood")]),
                fruit(name, (0, 0.87, 0), health, broken, "Apple")]))
        hits += health // DAMAGE
    if p["decoy"]:
        x = 1.5 * side
        children.append(obj("VaseStand", (x, 0.5, 0.6), components=[
            {"type": "BoxShape", "size": [0.5, 1.0, 0.5]}, {"type": "FallDown"}], children=[
            obj("Block", scale=[0.5, 1.0, 0.5], components=[mesh("box", "Wood")]),
            obj("Vase", (0, 0.75, 0), scale=[0.3, 0.5, 0.3], components=[
                mesh("cylinder", "Vase"), {"type": "BoxShape"},
                {"type": "HealthController", "health": 100, "PrefabObject": "template:FallShard",
                 "BreakPrefab": "template:Burst"}])]))
    assert hits >= p["targets"], n
    return obj("Level%d" % n, (0, 0, z), active=False, children=children), p


def rect(anchor, size, at=(0, 0)):
    return {"type": "UiFrame", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "anchoredPosition": list(at), "sizeDelta": list(size)}


def ui_text(name, text, anchor=(0.5, 0.5), size=(400, 60), at=(0, 0), **extra):
    return obj(name, components=[rect(anchor, size, at), {"type": "Text", "text": text, "fontSize": 28,
                                                          "alignment": "MiddleCenter", "colour": TEXT,
                                                          "raycastTarget": False}], **extra)


TEXT = [0.95, 0.95, 0.9, 1]
BUTTON = [0.12, 0.16, 0.22, 0.85]
PANEL = [0.04, 0.06, 0.09, 0.88]


def button(name, op, label, at=(0, 0), anchor=(0.5, 0.5), target="#game", size=(220, 70)):
    return obj(name, components=[rect(anchor, size, at), {"type": "Image", "colour": BUTTON},
                                 {"type": "Button", "bindings": [{"target": target, "op": op}]}],
               children=[ui_text("Label", label, size=size)])


def modal_blocker():
    # Child 0 of every dialog: covers the whole screen, so while the dialog is up the controls
    # under it take no taps, and dims what lies under it.
    return obj("Blocker", components=[
        {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [6000, 6000]},
        {"type": "Image", "colour": [0, 0, 0, 0.45], "raycastTarget": True}])


def dialog(name, ident, title, buttons):
    return obj(name, id=ident, active=False, components=[
        {"type": "UiFrame", "anchorMin": [0.25, 0.2], "anchorMax": [0.75, 0.8], "sizeDelta": [0, 0]},
        {"type": "Image", "colour": PANEL, "raycastTarget": True}],
        children=[modal_blocker(), ui_text("Title", title, size=(600, 60), at=(0, 140))] + buttons)


def level_sound(clip, loop=False):
    # The level switches these holders on to play them: music and ambience loop, jingles play once.
    return {"type": "AudioSource", "clip": clip, "playOnAwake": True, "loop": loop}


def make_scene(scene, challenge):
    levels, plans = zip(*[make_level(n) for n in range(1, LEVELS + 1)])
    for i, lv in enumerate(levels):
        lv["id"] = "level%d" % (i + 1)
    objectives = [dialog("Objective%d" % k, "objective%d" % k,
                         "Shoot the fruit, never the person. Loadout %d." % k,
                         [button("Ok", "OkObjective", "OK", at=(0, -110))]) for k in range(1, LOADOUTS + 1)]
    # Dialogs are 640 x 432 at the reference size: the title on top, the way on in the middle,
    # leaving along the bottom.
    leave = [button("Restart", "restart", "Restart", at=(-170, -110)), button("Menu", "Menu", "Menu", at=(170, -110))]
    canvas = obj("Canvas", components=[{"type": "Canvas", "referenceResolution": [1280, 720]}], children=[
        # Before the controls, so they stay visible over it while aiming.
        obj("ScopeView", id="scopeView", active=False, components=[
            {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "ScopeOverlay", "radius": 0.46}]),
        obj("Controls", id="controls", children=[
            obj("LookArea", components=[
                {"type": "UiFrame", "anchorMin": [0.3, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "TouchLookArea", "sensitivity": 0.1}]),
            obj("FireButton", components=[rect((1, 1), (150, 150), (-110, -110)),
                                          {"type": "Image", "colour": [0.75, 0.12, 0.08, 0.6]},
                                          {"type": "TouchButton", "button": "Mouse0", "label": "Fire"}]),
            obj("AimButton", components=[rect((1, 1), (120, 120), (-280, -90)),
                                         {"type": "Image", "colour": [0.15, 0.3, 0.55, 0.6]},
                                         {"type": "TouchButton", "button": "Mouse1", "label": "Aim"}]),
            button("PauseButton", "pauseFunction", "II", at=(-60, 50), anchor=(1, 0), size=(80, 80)),
            obj("ShootCursor", id="cursor", components=[rect((0.5, 0.5), (8, 8)),
                                                        {"type": "Image", "colour": [1, 1, 1, 0.7], "raycastTarget": False}]),
        ]),
        ui_text("Time", " ", anchor=(0.5, 0), at=(0, 40), id="timeText"),
        ui_text("AmmoText", "", anchor=(0, 1), at=(120, -40), id="ammoText"),
        ui_text("AmmoLabel", "rounds", anchor=(0, 1), at=(120, -78)),
        ui_text("FruitText", "", anchor=(0, 0), at=(120, 40), id="fruitText"),
        ui_text("FruitLabel", "fruit", anchor=(0, 0), at=(120, 78)),
        ui_text("PlusOne", "+1", at=(0, -80), id="plusOne", active=False),
        dialog("GameComplete", "complete", "Level Complete", leave + [
            obj("Next", id="next", components=[rect((0.5, 0.5), (220, 70), (0, 10)), {"type": "Image", "colour": BUTTON},
                                               {"type": "Button", "bindings": [{"target": "#game", "op": "Next"}]},
                                               {"type": "HideWithoutNextLevel"}],
                children=[ui_text("Label", "Next", size=(220, 70))])]),
        dialog("TimeOverDialog", "timeOver", "Time Over", leave),
        dialog("GameOver", "gameOver", "Mission Failed", leave + [
            button("MoreGames", "InHouseAd", "More games", at=(-170, 10)),
            button("MoreGames2", "InHouseAdTwo", "Try this", at=(170, 10))]),
        dialog("PauseMenu", "pause", "Paused", leave + [button("Resume", "resumeFunction", "Resume", at=(0, 10))]),
        obj("Loading", id="loading", active=False, components=[
            {"type": "UiFrame", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "colour": PANEL}], children=[
            obj("Slider", id="slider", components=[rect((0.5, 0.5), (600, 30), (0, 200)),
                                                   {"type": "Slider", "minValue": 0, "maxValue": 1}])]),
    ] + objectives)
    sounds = obj("Sounds", children=[
        obj("GameplayAudio", id="gameplayAudio", components=[level_sound("clip:ambience", loop=True)]),
        obj("LevelUpAudio", id="levelUp", active=False, components=[level_sound("clip:levelup")]),
        obj("LevelFaieldAudio", id="levelFailed", active=False, components=[level_sound("clip:failed")]),
    ])
    stage = obj("Stage", children=[
        # Afternoon sun from behind the rifle's left shoulder: lit faces towards the player,
        # shadows falling away from them.
        obj("Sun", (0, 20, 0), rotation=[50, 30, 0], components=[
            {"type": "Light", "lightType": "directional", "colour": [1, 0.96, 0.88, 1], "intensity": 1.1,
             "shadows": True}]),
        obj("Ground", (0, -0.05, 30), scale=[80, 0.1, 80], components=[mesh("box", "Ground"), {"type": "BoxShape"}]),
        obj("FruitBasket", (0, 0.3, 30), components=[
            {"type": "BoxShape", "size": [80, 0.6, 70], "isTrigger": True},
            {"type": "AudioSource", "clip": "clip:crack"},
            {"type": "PlayerTriger", "Fruits": ["template:Loadout%dFruit" % k for k in range(1, LOADOUTS + 1)],
             "PlusOne": "#plusOne", "crack": "#basket/AudioSource"}], id="basket"),
    ])
    rig = obj("CameraRig", (0, 1.6, 0), id="rig", tag="MainCamera", components=[
        {"type": "Camera", "fieldOfView": 60},
        {"type": "AimRig", "sensitivity": 1, "zoomedFactor": 0.4, "rifle": "#rifle/WeaponScript",
         "yawLimits": [[-p["yaw"], p["yaw"]] for p in plans],
         "pitchLimits": [[-p["pitch"], p["pitch"]] for p in plans]},
    ], children=[
        obj("Muzzle", (0, 0, 1.0), id="muzzle"),
        obj("Rifle", (0.18, -0.22, 0.35), id="rifle", components=[
            {"type": "AnimationController", "controller": "anim:Rifle"},
            {"type": "AudioSource"},
            {"type": "WeaponScript", "au_shot": "clip:rifleShot", "range": 200, "damage": DAMAGE,
             "shootCursor": "#cursor", "CandyPrefab": "template:PersonHit", "loadType": "Magazine",
             "automatic": False, "casing": "template:Casing", "casingSpawn": "#casingSpawn",
             "casingForce": [40, 60, 0], "shootPoint": "#muzzle", "gunCamera": "#rig",
             "AmmoText": "#ammoText/Text", "FruitText": "#fruitText/Text"},
            # Aiming puts the eye at the scope: the scope view shows, the rifle's model goes.
            {"type": "ScopeSight", "weapon": "#rifle/WeaponScript", "view": "#scopeView", "model": "#rifleModel"},
        ], children=[
            obj("Model", id="rifleModel", children=[
                obj("Stock", (0, 0, -0.2), scale=[0.08, 0.12, 0.4], components=[mesh("box", "Wood")]),
                obj("Barrel", (0, 0.03, 0.35), rotation=[90, 0, 0], scale=[0.04, 0.4, 0.04],
                    components=[mesh("cylinder", "Metal")]),
                obj("Scope", (0, 0.1, 0.05), rotation=[90, 0, 0], scale=[0.06, 0.15, 0.06],
                    components=[mesh("cylinder", "Metal")])]),
            obj("CasingSpawn", (0.05, 0.05, 0.05), id="casingSpawn"),
            obj("MuzzleFlash", (0, 0.03, 0.75), components=[{
                "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.05,
                "emissionRate": 0, "bursts": [{"time": 0, "count": 8}], "lifetime": 0.08, "startSpeed": 2,
                "startSize": 0.04, "maxParticles": 32}]),
        ]),
    ])
    game = obj("GamePlay", id="game", components=[
        {"type": "AudioSource"},
        {"type": "GamePlay", "levelTime": [p["time"] for p in plans], "PauseMenu": "#pause",
         "timeRemaning": "#timeText/Text", "click": "clip:uiClick", "GirlScarm": "clip:scream",
         "Loading": "#loading", "controls": "#controls", "PrefabsLevel": ["#level%d" % n for n in range(1, LEVELS + 1)],
         "GameComplete": "#complete", "TimeOverDialog": "#timeOver", "GameOver": "#gameOver",
         "ObjectiveDialog": ["#objective%d" % k for k in range(1, LOADOUTS + 1)], "slider": "#slider/Slider",
         "NextButton": "#next", "GameplayAudio": "#gameplayAudio", "LevelUpAudio": "#levelUp",
         "LevelFaieldAudio": "#levelFailed", "levelFromChallenge": challenge},
        {"type": "GameManager"},
        {"type": "GamePlayManager"},
    ])
    ammo = obj("AmmoManager", components=[
        {"type": "AmmoManager", "TotalCurrentAmmo": [p["rounds"] for p in plans],
         "TotalNoObjectToShoot": [p["targets"] for p in plans], "levelFromChallenge": challenge}])
    music = obj("GameplayMusic", components=[level_sound("clip:music", loop=True)])
    # The ad facade of the level's ad points (restart, next, menu, completion, time-over).
    ads = obj("CallingAds", components=[{"type": "CallingAds"}])
    return {
        "settings": {"ambientIntensity": 1, "reflectionIntensity": 1,
                     "fog": {"on": False, "start": 40, "end": 180, "colour": [0.7, 0.8, 0.9, 1]}},
        "objects": [ads, music, ammo, obj("Levels", children=list(levels)), stage, rig, canvas, sounds, game],
    }


def templates():
    t = {
        "PersonHit": obj("PersonHit", components=[], children=[
            obj("Body", (0, 0.2, 0), rotation=[0, 0, 90], scale=[0.5, 0.8, 0.3], components=[mesh("capsule", "Shirt")]),
            obj("Head", (0.9, 0.2, 0), scale=[0.26] * 3, components=[mesh("sphere", "Skin")])]),
        "FruitBroken": obj("FruitBroken", children=[
            obj("Piece%d" % i, (0.1 * math.cos(i * 2.1), 0, 0.1 * math.sin(i * 2.1)), scale=[0.12] * 3, components=[
                mesh("sphere", "Orange"), {"type": "RigidBody", "mass": 0.1},
                {"type": "AddForce", "actionNo": 1 if i % 2 else 2}]) for i in range(3)]),
        # Knocked off its stand: one push away from the rifle, so it rolls into the basket.
        "AppleDrop": obj("AppleDrop", tag="apple", scale=[0.3] * 3, components=[
            mesh("sphere", "Apple"), {"type": "RigidBody", "mass": 0.2},
            {"type": "SphereShape", "radius": 0.5}, {"type": "AddForce", "actionNo": 2}]),
        "FallShard": obj("FallShard", tag="fall", scale=[0.25] * 3, components=[
            mesh("box", "Vase"), {"type": "RigidBody", "mass": 0.5},
            {"type": "BoxShape"}, {"type": "AddForce", "actionNo": 2}]),
        "Burst": obj("Burst", components=[{
            "type": "ParticleSystem", "looping": False, "duration": 0.3, "emissionRate": 0,
            "bursts": [{"time": 0, "count": 24}], "lifetime": 0.5, "startSpeed": 2.5, "startSize": 0.06,
            "gravity": 4, "maxParticles": 64}]),
        "Casing": obj("Casing", scale=[0.02, 0.05, 0.02], components=[
            mesh("cylinder", "Casing"), {"type": "RigidBody", "mass": 0.01}, {"type": "CasingScript"}]),
    }
    for k in range(1, LOADOUTS + 1):
        mat = "Loadout%dFruit" % k
        t[mat] = obj(mat, scale=[0.35] * 3, components=[mesh("sphere", mat), {"type": "Rotate", "x": 0, "y": 2, "z": 0}])
    return t


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def curved_copy(assets):
    """The level scenes in `assets` (a copy of the assets folder) on the curved world."""
    for scene in ("GamePlaySurvival", "GamePlayChallenge"):
        path = os.path.join(assets, "scenes", scene + ".json")
        data = json.load(open(path))
        mats = []

        def visit(o):
            for c in o.get("components", []):
                if c.get("type") == "MeshDrawer":
                    for m in c.get("materials", []):
                        if m and m.startswith("mat:") and m not in mats:
                            mats.append(m)
            for child in o.get("children", []):
                visit(child)
        for o in data["objects"]:
            visit(o)
        for m in mats:
            mpath = os.path.join(assets, "materials", m[4:] + ".json")
            material = json.load(open(mpath))
            material["shader"] = "Curved"
            write(mpath, material)
        # The ground box bends at its corners only: drawn instead as tiles of 1 m cells.
        for o in data["objects"]:
            for ground in (c for c in o.get("children", []) if o["name"] == "Stage" and c["name"] == "Ground"):
                drawer = next(c for c in ground["components"] if c["type"] == "MeshDrawer")
                drawer["enabled"] = False
                tiles = [obj("Tile%d_%d" % (i, j), (-35 + 10 * i, 0, -5 + 10 * j),
                             components=[dict(mesh("plane", drawer["materials"][0][4:]), castShadows=False)])
                         for i in range(8) for j in range(8)]
                o["children"].append(obj("CurvedGround", children=tiles))
        data["objects"].append(obj("CurvedWorld", id="curvedWorld", components=[{"type": "CurvedControls", "Mats": mats}]))
        for o in data["objects"]:
            if o["name"] == "Canvas":
                o["children"].append(obj("CurvedOn", components=[rect((0, 0), (60, 30), (40, 25)), {"type": "Image", "colour": BUTTON},
                                                                   {"type": "Button", "bindings": [{"target": "#curvedWorld", "op": "CurvedStart"}]}]))
        write(path, data)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--curved-copy":
        curved_copy(sys.argv[2])
        return
    for name, colour in COLOURS.items():
        write(os.path.join(ROOT, "materials", name + ".json"), {"colour": colour})
    for k, colour in enumerate(FRUIT_COLOURS, 1):
        write(os.path.join(ROOT, "materials", "Loadout%dFruit.json" % k), {"colour": colour})
    for name, data in templates().items():
        write(os.path.join(ROOT, "templates", name + ".json"), data)
    for scene, challenge in (("GamePlaySurvival", False), ("GamePlayChallenge", True)):
        write(os.path.join(ROOT, "scenes", scene + ".json"), make_scene(scene, challenge))
    # The loadout shop loads "GamePlay" and the restart button "Gameplay": the same level scene.
    write(os.path.join(ROOT, "config", "scenes.json"),
          {"sharedFiles": {"GamePlay": "GamePlaySurvival", "Gameplay": "GamePlaySurvival"}})


if __name__ == "__main__":
    main()
