/*
 * Poses a skin from its joints' current world matrices. setSkin() stores joints and inverse binds
 * as parallel lists, updatePalette() combines them into matrices in the object's space, and
 * posedBounds() uses the same products in world space to find the box. Both go through
 * jointWorld(), so a lost joint is treated alike in each.
 */
#include "platform/gfx/SkinnedMesh.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"

namespace quorvel {
namespace {
// a * b where both keep (0, 0, 0, 1) as their last row, as scene transforms and inverse binds do:
// a quarter of the work of a full product, and this runs per joint and frame.
Mat4 affineProduct(const Mat4& a, const Mat4& b) {
    // Each column is assigned below. Only a[3] carries a last component of 1, so the result keeps
    // the same last row and can be fed into another product.
    Mat4 r;
    r[0] = a[0] * b[0].x + a[1] * b[0].y + a[2] * b[0].z;
    r[1] = a[0] * b[1].x + a[1] * b[1].y + a[2] * b[1].z;
    r[2] = a[0] * b[2].x + a[1] * b[2].y + a[2] * b[2].z;
    r[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
    return r;
}
}  // namespace

QUORVEL_REGISTER_COMPONENT(SkinnedMesh)

void SkinnedMesh::describe(TypeBuilder<SkinnedMesh>& type) {
    type.state("joints", [](const SkinnedMesh& s) { return Json(s.jointCount()); });
}

void SkinnedMesh::setSkin(std::vector<SceneObject*> joints, std::vector<Mat4> inverseBind) {
    // The old skin goes before the check, so a refused call leaves no joints rather than the
    // previous ones.
    joints_.clear();
    inverseBind_.clear();
    palette_.clear();
    if (joints.size() > kMaxSkinJoints || joints.size() != inverseBind.size()) {
        componentError(*this, "setSkin", joints.size(), " joints and ", inverseBind.size(),
                       " inverse bind matrices (at most ", kMaxSkinJoints, " joints, one matrix each)");
        return;
    }
    for (SceneObject* j : joints) joints_.emplace_back(j);
    inverseBind_ = std::move(inverseBind);
    // Identity until the first updatePalette(), so palette() has one entry per joint from the
    // start.
    palette_.assign(joints_.size(), Mat4(1));
}

// For a lost joint, the inverse of the inverse bind cancels against the inverse bind in
// updatePalette(), leaving identity: its vertices stay at their bind pose and follow the object.
Mat4 SkinnedMesh::jointWorld(std::size_t j) const {
    const SceneObject* joint = joints_[j].get();
    // A lost joint stays where the bind pose put it.
    return joint ? joint->worldMatrix() : object().worldMatrix() * glm::inverse(inverseBind_[j]);
}

const std::vector<Mat4>& SkinnedMesh::updatePalette() {
    const Mat4 toObject = glm::inverse(object().worldMatrix());
    for (std::size_t j = 0; j < joints_.size(); ++j)
        palette_[j] = affineProduct(toObject, affineProduct(jointWorld(j), inverseBind_[j]));
    return palette_;
}

Bounds SkinnedMesh::posedBounds(const Mesh& mesh) const {
    // Joint boxes are matched to joints by index, so a mesh whose count differs from the skin's
    // falls back to its unposed box.
    if (joints_.empty() || mesh.jointBounds.size() != joints_.size())
        return mesh.bounds.transformed(object().worldMatrix());
    // Starts inside out, so the first joint box replaces both corners.
    Bounds out{Vec3(1e30f), Vec3(-1e30f)};
    bool any = false;
    for (std::size_t j = 0; j < joints_.size(); ++j) {
        const Bounds& b = mesh.jointBounds[j];
        // Counting such a box would stretch the result to a point where nothing is drawn.
        if (b.min == b.max && b.min == Vec3(0)) continue;  // moves no vertex
        const Bounds moved = b.transformed(affineProduct(jointWorld(j), inverseBind_[j]));
        out.min = glm::min(out.min, moved.min);
        out.max = glm::max(out.max, moved.max);
        any = true;
    }
    // With each joint skipped, `out` would still be inside out.
    return any ? out : mesh.bounds.transformed(object().worldMatrix());
}

}  // namespace quorvel
