#pragma once
// Skinning for the MeshDrawer on the same object: the joints (objects of the
// model's hierarchy) with their inverse bind matrices. The palette, one matrix
// per joint from the mesh's bind pose to its pose now (in the object's space),
// is computed on the CPU, headless as well; the GL renderer blends the vertices
// with it. Set up by the model import, not by scene files.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Mesh.h"

namespace quorvel {

// Joints a skin may have: the renderer's bone palette holds this many (see docs/models.md).
inline constexpr std::size_t kMaxSkinJoints = 64;

class SkinnedMesh : public Component {
    QUORVEL_COMPONENT(SkinnedMesh, Component)
public:
    // `inverseBind` has one affine matrix per joint (last row 0, 0, 0, 1); more than kMaxSkinJoints
    // joints give an error line and no skin (the mesh then draws in its bind pose).
    void setSkin(std::vector<SceneObject*> joints, std::vector<Mat4> inverseBind);
    std::size_t jointCount() const { return joints_.size(); }

    // inverse(object's world) * joint's world * inverse bind, per joint; a joint that has
    // gone keeps its bind pose. Recomputed on each call.
    const std::vector<Mat4>& updatePalette();
    const std::vector<Mat4>& palette() const { return palette_; }
    // World box around `mesh` in the current pose: each joint's bind-pose box moved by that joint.
    Bounds posedBounds(const Mesh& mesh) const;

private:
    Mat4 jointWorld(std::size_t j) const;
    std::vector<Ref<SceneObject>> joints_;
    std::vector<Mat4> inverseBind_;
    std::vector<Mat4> palette_;
};

}  // namespace quorvel
