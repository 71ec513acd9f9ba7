/*
 * Registers the component and builds the cube mesh that its users can share.
 */
#include "components/MeshRendererStandIn.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(MeshRendererStandIn)

void MeshRendererStandIn::describe(TypeBuilder<MeshRendererStandIn>&) {}

std::shared_ptr<const StandInMesh> StandInMesh::cube() {
    // Built once, on the first call; later calls return the same mesh.
    static const auto shared = [] {
        auto m = std::make_shared<StandInMesh>();
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: corner 5 is (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            m->positions.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        // Twelve triangles, two for each face.
        m->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        return std::shared_ptr<const StandInMesh>(std::move(m));
    }();
    return shared;
}

}  // namespace quorvel::workloads
