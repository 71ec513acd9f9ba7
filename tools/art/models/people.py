"""The people: the range's person in four looks, the village player and four villagers.
All share the humanoid skeleton; each file carries the clips its role plays."""
import os

from artlib import mesh as M
from artlib.gltf import Material, Node, write_glb

from . import humanoid_clips as clips
from .humanoid import SKIN_TONES, Outfit, model

# name: (outfit, clip set, description for the docs)
PEOPLE = {
    "Person": (Outfit(SKIN_TONES["light"], (0.35, 0.2, 0.08), (0.15, 0.35, 0.75), (0.18, 0.2, 0.3), (0.3, 0.15, 0.08)),
               clips.person_clips, "blue shirt, dark trousers, short brown hair, light skin"),
    "Person2": (Outfit(SKIN_TONES["brown"], (0.05, 0.04, 0.03), (0.85, 0.3, 0.15), (0.25, 0.25, 0.25), (0.9, 0.9, 0.85),
                       hair_style="long", legwear="skirt"),
                clips.person_clips, "orange top, grey skirt, long black hair, brown skin"),
    "Person3": (Outfit(SKIN_TONES["dark"], (0.08, 0.06, 0.05), (0.2, 0.55, 0.25), (0.45, 0.35, 0.2), (0.15, 0.1, 0.08),
                       hair_style="bald", legwear="shorts", hat="cap"),
                clips.person_clips, "green shirt, khaki shorts, a cap, dark skin"),
    "Person4": (Outfit(SKIN_TONES["medium"], (0.6, 0.4, 0.15), (0.8, 0.75, 0.2), (0.2, 0.3, 0.55), (0.8, 0.2, 0.2),
                       hair_style="ponytail", sleeves="long"),
                clips.person_clips, "yellow long-sleeved top, jeans, blond ponytail, medium skin"),
    "Player": (Outfit(SKIN_TONES["tan"], (0.2, 0.12, 0.06), (0.55, 0.15, 0.12), (0.3, 0.25, 0.2), (0.25, 0.15, 0.1),
                      sleeves="long"),
               clips.player_clips, "red long-sleeved tunic, brown trousers, tan skin"),
    "Villager1": (Outfit(SKIN_TONES["light"], (0.5, 0.3, 0.1), (0.85, 0.82, 0.7), (0.35, 0.4, 0.25), (0.3, 0.2, 0.1),
                         hat="straw"),
                  clips.villager_clips, "farmer: straw hat, linen shirt, green trousers"),
    "Villager2": (Outfit(SKIN_TONES["tan"], (0.1, 0.08, 0.06), (0.35, 0.3, 0.28), (0.2, 0.18, 0.16), (0.15, 0.1, 0.08),
                         hair_style="bald", apron=(0.4, 0.25, 0.12), build=1.15),
                  clips.villager_clips, "smith: leather apron, broad, holds a hammer (node hammer)"),
    "Villager3": (Outfit(SKIN_TONES["dark"], (0.1, 0.07, 0.05), (0.55, 0.3, 0.55), (0.35, 0.2, 0.4), (0.3, 0.2, 0.12),
                         hair_style="bun", legwear="skirt", sleeves="long"),
                  clips.villager_clips, "purple dress, hair in a bun"),
    "Villager4": (Outfit(SKIN_TONES["medium"], (0.75, 0.75, 0.72), (0.3, 0.45, 0.6), (0.4, 0.3, 0.2), (0.2, 0.15, 0.1),
                         hat="cap"),
                  clips.villager_clips, "miller: grey hair, blue shirt, a cap"),
}


def hammer():
    wood = Material("ToolWood", (0.45, 0.3, 0.15))
    iron = Material("ToolIron", (0.3, 0.3, 0.32), metallic=0.8, roughness=0.4)
    # Held in the right hand: the handle along the forearm's direction, head at the far end.
    handle = M.cylinder(0.015, 0.34, 6, y=-0.1).rotated(x=90).moved(0, -0.06, 0.0)
    head = M.box(0.05, 0.05, 0.12, 0, -0.06, 0.24).rotated(x=0)
    return Node("hammer", translation=(0, -0.0, 0.03), parts=[(wood, handle), (iron, head)])


def build(out):
    written = []
    for name, (outfit, clip_fn, _) in PEOPLE.items():
        extra = [("hand.R", hammer())] if name == "Villager2" else None
        root, clip_list, _sk = model(name, outfit, clip_fn, extra)
        path = os.path.join(out, name + ".glb")
        write_glb(path, root, clip_list)
        written.append(path)
    return written
