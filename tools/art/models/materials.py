"""Materials the props and buildings share, by name (the importer exposes them as "mat:" names)."""
import textures
from artlib.gltf import Material


def textured(name, tex, colour=(1, 1, 1), rough=0.85, metallic=0.0):
    return Material(name, colour, metallic=metallic, roughness=rough, texture=textures.png(tex))


WOOD = textured("Wood", "Wood")
DARK_WOOD = textured("DarkWood", "Wood", (0.6, 0.5, 0.45))
BARK = textured("Bark", "Bark")
STONE = textured("Stone", "Stone")
ROOF = textured("Roof", "Roof")
PLASTER = textured("Plaster", "Plaster")
HAY = textured("Hay", "Hay")
IRON = Material("Iron", (0.32, 0.33, 0.35), metallic=0.9, roughness=0.45)
LEAVES = Material("Leaves", (0.22, 0.5, 0.18), roughness=0.9)
PINE_LEAVES = Material("PineLeaves", (0.12, 0.36, 0.18), roughness=0.9)
BUSH = Material("Bush", (0.25, 0.52, 0.2), roughness=0.9)
ROCK = Material("Rock", (0.5, 0.5, 0.48), roughness=0.95)
CLOTH = Material("Cloth", (0.88, 0.86, 0.8), roughness=0.95, double_sided=True)
FLAME = Material("Flame", (1.0, 0.65, 0.15, 0.85), roughness=1.0, emissive=(1.0, 0.55, 0.1), alpha="BLEND")
BLACK = Material("Black", (0.05, 0.05, 0.05), roughness=0.6)
