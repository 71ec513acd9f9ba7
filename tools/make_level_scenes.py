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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_look as look  # noqa: E402
import ui_look as skin  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
LEVELS = 20
LOADOUTS = 11
DAMAGE = 100

COLOURS = {
    "Ground": [0.35, 0.55, 0.3, 1],
    "Trousers": [0.2, 0.2, 0.25, 1], "Wood": [0.55, 0.36, 0.2, 1], "Metal": [0.6, 0.62, 0.66, 1],
    "Apple": [0.85, 0.1, 0.1, 1], "Orange": [1.0, 0.55, 0.05, 1], "Melon": [0.3, 0.7, 0.25, 1],
    "Vase": [0.4, 0.3, 0.7, 1], "Casing": [0.85, 0.7, 0.2, 1], "Ui": [0.1, 0.1, 0.12, 0.8],
    "Flash": [1.0, 0.9, 0.5, 1], "Crate": [0.72, 0.52, 0.3, 1],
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


def fruit(name, local, health=100, broken="template:FruitBroken", colour="Orange", tag="Untagged", radius=0.16,
          drops=False):
    if broken == "template:FruitBroken":
        broken = "template:FruitBroken" + colour
    components = [
        {"type": "SphereShape", "radius": 0.5},
        {"type": "HealthController", "health": health, "PrefabObject": broken,
         "BreakPrefab": "template:" + look.burst_name(colour)},
    ]
    if drops:  # held by the person: when the person goes down, the fruit falls instead of hanging in the air
        components.append({"type": "FallDown"})
    return obj(name, local, tag=tag, scale=[radius * 2] * 3, children=look.fruit_look(colour), components=components)


def make_level(n):
    p = level_plan(n)
    z = p["distance"]
    side = 1 if n % 2 else -1
    person = look.person(n, "candy", {"type": "BoxShape", "center": [0, 0.9, 0], "size": [0.6, 1.8, 0.45]})
    children = [person]
    hits = 0
    stands = []  # drawn only, after the targets so their order stays as it was
    for k in range(p["targets"]):
        place = PLACES[(k + n) % len(PLACES)]
        tough = p["tough"] and k == 0
        health = 200 if tough else 100
        name = "Fruit%d" % (k + 1)
        colour = "Melon" if tough else ("Apple" if place == "apple" else "Orange")
        # A melon is bigger: the tough target still covers 24 px scoped at the farthest level.
        radius = 0.21 if tough else 0.16
        broken = "template:AppleDrop" if place == "apple" else "template:FruitBroken"
        if place == "head":
            children.append(fruit(name, (0, 1.76 + radius, 0), health, broken, colour, radius=radius, drops=True))
        elif place in ("hand", "handLeft"):
            x = 0.62 if place == "hand" else -0.62
            children.append(fruit(name, (x, 1.25, 0.15), health, broken, colour, radius=radius, drops=True))
        elif place.startswith("shelf"):
            x = (2.2 + 0.4 * k) * (1 if place == "shelfRight" else -1) * side
            # The fruit rides on the shelf: once the shelf drops, both fall as one body.
            children.append(obj("Shelf%d" % (k + 1), (x, 1.0, 0.3), components=[
                {"type": "BoxShape", "size": [1.2, 0.1, 0.5]}, {"type": "FallDown"}], children=[
                obj("Board", scale=[1.2, 0.1, 0.5], components=[mesh("box", "Wood")]),
                fruit(name, (0, 0.23, 0), health, broken, colour, radius=radius)]))
        elif place.startswith("spin"):
            x = (3.4 + 0.3 * k) * (1 if place == "spinRight" else -1) * side
            children.append(obj("Spinner%d" % (k + 1), (x, 1.6, 0.5), components=[
                mesh("cylinder", "Metal"), {"type": "Rotate", "x": 0, "y": 0, "z": p["spin"]}],
                children=[fruit(name, (0.9, 0, 0), health, broken, colour, radius=radius)]))
            # The stand it turns on, behind the arm's circle, so the spinner does not float.
            stands.append(obj("SpinnerStand%d" % (k + 1), (x, 0.8, 1.1), scale=[0.12, 1.6, 0.12],
                              components=[mesh("cylinder", "Wood")]))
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
            # A small crate: it breaks into splinters and falling boards.
            obj("Vase", (0, 0.72, 0), scale=[0.4, 0.4, 0.4], components=[
                mesh("box", "Crate"), {"type": "BoxShape"},
                {"type": "HealthController", "health": 100, "PrefabObject": "template:FallShard",
                 "BreakPrefab": "template:Splinters"}])]))
    assert hits >= p["targets"], n
    return obj("Level%d" % n, (0, 0, z), active=False, children=children + stands), p


rect, ui_text, button = look.rect, look.text, look.button
BUTTON = skin.colour("secondary")  # the curved-world switch of the test copy


def level_sound(clip, loop=False):
    # The level switches these holders on to play them: music and ambience loop, jingles play once.
    return {"type": "AudioSource", "clip": clip, "playOnAwake": True, "loop": loop}


def make_scene(scene, challenge):
    levels, plans = zip(*[make_level(n) for n in range(1, LEVELS + 1)])
    for i, lv in enumerate(levels):
        lv["id"] = "level%d" % (i + 1)
    objectives = [look.dialog("Objective%d" % k, "objective%d" % k, "Loadout %d" % k,
                              [button("Ok", "OkObjective", "OK", at=(0, -130))],
                              message="Shoot the fruit,\nnever the person.") for k in range(1, LOADOUTS + 1)]
    leave = [button("Restart", "restart", "Restart", at=(-140, -130), style="secondary"),
             button("Menu", "Menu", "Menu", at=(140, -130), style="secondary")]

    # The endings' choices in one row along the bottom of their band.
    def row(*choices, width=180, font=26):
        step = width + 12
        return [button(name, op, label, at=(step * (i - (len(choices) - 1) / 2), -60), size=(width, 100),
                       style=style, font=font, **extra)
                for i, (name, op, label, style, extra) in enumerate(choices)]
    restart = ("Restart", "restart", "Restart", "secondary", {})
    menu = ("Menu", "Menu", "Menu", "secondary", {})
    canvas = obj("Canvas", components=[skin.canvas()], children=[
        look.scope_view(),
        look.controls(),
    ] + look.hud() + [
        look.outcome("GameComplete", "complete", "Level Complete", row(
            restart, menu, ("Next", "Next", "Next", "accent", {"id": "next", "more": [{"type": "HideWithoutNextLevel"}]}))),
        look.outcome("TimeOverDialog", "timeOver", "Time Over", row(restart, menu), message="The clock ran out."),
        look.outcome("GameOver", "gameOver", "Mission Failed", row(
            restart, menu, ("MoreGames", "InHouseAd", "More games", "calm", {}),
            ("MoreGames2", "InHouseAdTwo", "Try this", "calm", {}), width=158, font=22), width=680),
        look.dialog("PauseMenu", "pause", "Paused", leave + [button("Resume", "resumeFunction", "Resume", at=(0, -10),
                                                                    size=(260, 100))]),
        look.loading(),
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
        look.ground(), look.sky(), look.farmyard(),
        obj("FruitBasket", (0, 0.3, 30), components=[
            {"type": "BoxShape", "size": [80, 0.6, 70], "isTrigger": True},
            {"type": "AudioSource", "clip": "clip:crack"},
            {"type": "PlayerTriger", "Fruits": ["template:Loadout%dFruit" % k for k in range(1, LOADOUTS + 1)],
             "PlusOne": "#plusOne", "crack": "#basket/AudioSource"}], id="basket"),
    ])
    rig = obj("CameraRig", (0, 1.6, 0), id="rig", tag="MainCamera", components=[
        # The rifle sits right of the eye: in portrait the angle spans the short side, so the
        # rifle is framed as in landscape instead of falling outside the view.
        {"type": "Camera", "fieldOfView": 60, "fitShortSide": True},
        # A 4x scope: the farthest fruit still covers 24 px of a 720 px-high view.
        # The view starts turned a little right of the person, so the crosshair is not on them.
        {"type": "AimRig", "sensitivity": 1, "zoomedFactor": 0.25, "rifle": "#rifle/WeaponScript", "yaw": 7,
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
             "AmmoText": "#ammoText/Text", "FruitText": "#fruitText/Text", "ps": ["#muzzleFlash/ParticleSystem"]},
            # Aiming puts the eye at the scope: the scope view shows, the rifle's model goes.
            {"type": "ScopeSight", "weapon": "#rifle/WeaponScript", "view": "#scopeView", "model": "#rifleModel"},
        ], children=[
            look.rifle_model(),
            obj("CasingSpawn", (0.05, 0.05, 0.05), id="casingSpawn"),
            obj("MuzzleFlash", (0, 0.03, 0.75), id="muzzleFlash", components=[look.muzzle_flash()]),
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
        "settings": look.settings(),
        "objects": [ads, music, ammo, obj("Levels", children=list(levels)), stage, rig, canvas, sounds, game],
    }


def broken_fruit(colour):
    """Three pieces in the fruit's own colour, pushed apart."""
    return obj("FruitBroken", children=[
        obj("Piece%d" % i, (0.1 * math.cos(i * 2.1), 0, 0.1 * math.sin(i * 2.1)), scale=[0.13] * 3, components=[
            mesh("sphere", colour), {"type": "RigidBody", "mass": 0.1},
            {"type": "AddForce", "actionNo": 1 if i % 2 else 2}]) for i in range(3)])


def templates():
    t = {
        "PersonHit": look.person_hit(),
        **{"FruitBroken" + colour: broken_fruit(colour) for colour in ("Orange", "Apple", "Melon")},
        # Knocked off its stand: one push away from the rifle, so it rolls into the basket.
        "AppleDrop": obj("AppleDrop", tag="apple", scale=[0.3] * 3, components=[
            mesh("sphere", "Apple"), {"type": "RigidBody", "mass": 0.2},
            {"type": "SphereShape", "radius": 0.5}, {"type": "AddForce", "actionNo": 2}]),
        "FallShard": obj("FallShard", tag="fall", scale=[0.3, 0.08, 0.2], components=[
            mesh("box", "Crate"), {"type": "RigidBody", "mass": 0.5},
            {"type": "BoxShape"}, {"type": "AddForce", "actionNo": 2}]),
        **look.effect_templates(),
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
                        # The sky dome keeps its own shader: it is around the eye, not on the ground.
                        if m and m.startswith("mat:") and m not in mats and m != "mat:Sky":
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
        # The farmyard's models keep their own materials, which do not bend: left out.
        for o in data["objects"]:
            if o["name"] == "Stage":
                o["children"] = [c for c in o["children"] if c["name"] != "Farmyard"]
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
    for name, material in look.MATERIALS.items():
        write(os.path.join(ROOT, "materials", name + ".json"), material)
    for k, colour in enumerate(FRUIT_COLOURS, 1):
        write(os.path.join(ROOT, "materials", "Loadout%dFruit.json" % k), {"colour": colour})
    for name, graph in look.anim_graphs().items():
        write(os.path.join(ROOT, "anim", name + ".json"), graph)
    for name, data in templates().items():
        write(os.path.join(ROOT, "templates", name + ".json"), data)
    for scene, challenge in (("GamePlaySurvival", False), ("GamePlayChallenge", True)):
        write(os.path.join(ROOT, "scenes", scene + ".json"), make_scene(scene, challenge))
    # The loadout shop loads "GamePlay" and the restart button "Gameplay": the same level scene.
    write(os.path.join(ROOT, "config", "scenes.json"),
          {"sharedFiles": {"GamePlay": "GamePlaySurvival", "Gameplay": "GamePlaySurvival"}})


if __name__ == "__main__":
    main()
