#pragma once
// Stands in for the engine's mesh renderer until that lands: holds a shared
// mesh the way a renderer would, so copies pay for one shared reference each.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel::workloads {

struct StandInMesh {
    std::vector<Vec3> positions;
    std::vector<unsigned> indices;
    // The one shared 1 m cube.
    static std::shared_ptr<const StandInMesh> cube();
};

class MeshRendererStandIn : public Component {
    QUORVEL_COMPONENT(MeshRendererStandIn, Component)
public:
    std::shared_ptr<const StandInMesh> mesh;
};

}  // namespace quorvel::workloads
