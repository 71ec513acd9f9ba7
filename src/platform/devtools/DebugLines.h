#pragma once
// World-space line segments for the overlay's debug drawing: colliders (solid
// green, triggers yellow), the navigation mesh (blue) and agents' paths (magenta).
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace quorvel {

class World;

struct DebugLine {
    Vec3 a, b;
    std::uint32_t colour;  // 0xAABBGGRR
};

struct DebugLayers {
    bool colliders = true;
    bool navMesh = true;
    bool agentPaths = true;
};

// Everything the layers ask for in `world`; shapes with many triangles are drawn by
// their first few hundred edges.
std::vector<DebugLine> gatherDebugLines(World& world, const DebugLayers& layers);

}  // namespace quorvel
