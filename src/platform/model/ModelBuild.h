#pragma once
// The scene objects of a model: one object per node under the given root (same
// names, local poses), a MeshDrawer with the node's mesh and one material per
// sub-mesh, a SkinnedMesh where the node is skinned, and the model's clips on an
// Animation component of the root (added when the root has none).
#include "platform/core/World.h"
#include "platform/model/ModelAsset.h"

namespace quorvel {

// Objects go into `batch` when given (a scene being built), else straight into the world.
void buildModel(World& world, const ModelAsset& model, SceneObject& root, ObjectBatch* batch = nullptr);

}  // namespace quorvel
