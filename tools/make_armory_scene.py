#!/usr/bin/env python3
"""Writes assets/scenes/GamePlayArmory.json: the Survival level scene with a
second, automatic gun beside the rifle and Tab switching between the two.
Built on the level scenes' generator, so the levels stay the same. Run from
anywhere: python3 tools/make_armory_scene.py"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_look as look  # noqa: E402
import make_level_scenes as levels  # noqa: E402
from make_level_scenes import obj  # noqa: E402


def find(node, name):
    if node.get("name") == name:
        return node
    for c in node.get("children", []):
        hit = find(c, name)
        if hit:
            return hit
    return None


def gun():
    return obj("Gun", (0.2, -0.25, 0.4), id="gun", components=[
        {"type": "AnimationController", "controller": "anim:Gun"},
        {"type": "AudioSource"},
        {"type": "Gameplay", "bulletsLeft": 90, "range": 200, "shootingMode": "Auto",
         "hitParticles": "template:HitSparks", "bulletImpact": "template:BulletHole",
         "part": "#gunFlash/ParticleSystem", "gunClip": "clip:gunShot", "shootPoint": "#muzzle",
         "aimPosition": [0, -0.14, 0.3]},
    ], children=[
        obj("Model", children=[
            obj("GunModel", (0, 0, -0.05), scale=[0.55] * 3, model="model:Gun"),
            obj("GunFlash", (0, 0.01, 0.33), id="gunFlash", components=[
                dict(look.muzzle_flash(), emissionRate=200, duration=0.05)]),
        ]),
    ])


def make():
    scene = levels.make_scene("GamePlayArmory", False)
    rig = next(o for o in scene["objects"] if o.get("name") == "CameraRig")
    rifle = find(rig, "Rifle")
    rig["children"].remove(rifle)
    # The rifle keeps its own controller; the mount around it carries the lower-and-raise one.
    mount = obj("RifleMount", id="rifleMount", components=[{"type": "AnimationController", "controller": "anim:WeaponSwap"}],
                children=[rifle])
    weapons = obj("Weapons", id="weapons", components=[
        {"type": "WeaponControl", "weapons": ["#rifleMount", "#gun"], "cur": 1}], children=[mount, gun()])
    rig["children"].append(weapons)

    controls = find(next(o for o in scene["objects"] if o.get("name") == "Canvas"), "Controls")
    fire = find(controls, "FireButton")
    # One finger on the fire button: "Fire1" for the rifle and the gun, FireNow/FireStop for the gun.
    touch = next(c for c in fire["components"] if c["type"] == "TouchButton")
    touch["pressed"] = [{"target": "#gun", "op": "FireNow"}]
    touch["released"] = [{"target": "#gun", "op": "FireStop"}]
    controls["children"] += [
        look.button("ReloadButton", "ReLoadMyGunonButton", "R", anchor=(1, 0), at=(-120, 300), target="#gun",
                    size=(110, 110), style="secondary", font=34),
        look.round_touch("SwitchButton", "Tab", "Swap", "calm", (1, 0), (-300, 250), 120),
    ]
    # The gun's magazine and reserve under the rifle's counters, kept up by GunHud.
    canvas = next(o for o in scene["objects"] if o.get("name") == "Canvas")
    at = next(i for i, c in enumerate(canvas["children"]) if c.get("name") == "Time")
    canvas["children"][at + 1:at + 1] = look.gun_counter()
    gun_object = find(weapons, "Gun")
    gun_object["components"].append({"type": "GunHud", "gun": "#gun/Gameplay", "rounds": "#gunText/Text"})
    return scene


def main():
    levels.write(os.path.join(levels.ROOT, "scenes", "GamePlayArmory.json"), make())


if __name__ == "__main__":
    main()
