#pragma once
// Turns the world's cameras, mesh renderers, lights, particle systems and
// scene settings into a RenderList (the render system's scene gatherer).
#include "platform/core/World.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

// The sky behind everything a camera does not cover with geometry.
inline constexpr Colour kSkyColour{0.53f, 0.70f, 0.88f, 1};

void gatherScene(World& world, RenderList& list);
// A mesh as the renderer reads it (spans into `mesh`, keyed by its address).
DrawMesh drawMeshOf(const Mesh& mesh);

}  // namespace quorvel
