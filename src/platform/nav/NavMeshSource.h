#pragma once
// NavMeshSource: the colliders on this object (and its children) are static
// geometry for the navigation bake. Walkable surfaces become the mesh;
// with `walkable` off they only block (obstacles).
#include "platform/core/Component.h"

namespace quorvel {

struct NavGeometry;

class NavMeshSource : public Component {
    QUORVEL_COMPONENT(NavMeshSource, Component)
public:
    bool walkable = true;
    bool includeChildren = true;

    // Adds the world-space triangles of its active, enabled, non-trigger colliders.
    void collect(NavGeometry& out) const;
};

}  // namespace quorvel
