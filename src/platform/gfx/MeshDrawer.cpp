/*
 * Resolves what a drawer draws in each slot and the box it fills. `materials` holds the shared
 * assets and own_ a private copy per slot, made on the first call to material(); drawnMaterial
 * prefers the copy and falls back to the shared one. own_ is resized only in material() and
 * setSharedMaterial(), so readers check its length separately.
 */
#include "platform/gfx/MeshDrawer.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/gfx/SkinnedMesh.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(MeshDrawer)

void MeshDrawer::describe(TypeBuilder<MeshDrawer>& type) {
    type.field("mesh", &MeshDrawer::mesh)
        .field("materials", &MeshDrawer::materials)
        .field("castShadows", &MeshDrawer::castShadows)
        .state("bounds",
               [](const MeshDrawer& r) {
                   const Bounds b = r.bounds();
                   return Json{{"center", FieldCodec<Vec3>::write(b.center())},
                               {"size", FieldCodec<Vec3>::write(b.size())}};
               })
        .state("materialState", [](const MeshDrawer& r) {
            Json list = Json::array();
            for (std::size_t i = 0; i < r.materials.size(); ++i) {
                // Uses drawnMaterial, not material(), so that reading the state makes no copies.
                const Material* m = r.drawnMaterial(i);
                Json j = m ? m->toJson() : Json(nullptr);
                if (m) j["own"] = i < r.own_.size() && r.own_[i] != nullptr;
                list.push_back(j);
            }
            return list;
        });
}

void MeshDrawer::syncSlots() { own_.resize(materials.size()); }

// posedBounds is returned as it comes; an unskinned mesh, or a skinned one on an object without a
// SkinnedMesh, has its stored box moved by the object's matrix.
Bounds MeshDrawer::bounds() const {
    const Mesh& drawn = meshData();
    if (drawn.skinned())
        if (const SkinnedMesh* skin = object().getComponent<SkinnedMesh>()) return skin->posedBounds(drawn);
    return drawn.bounds.transformed(object().worldMatrix());
}

Material* MeshDrawer::sharedMaterial(std::size_t i) const {
    if (i >= materials.size() || !materials[i].asset) {
        componentError(*this, "sharedMaterial", "no material in slot ", i, " (", materials.size(), " slots)");
        return nullptr;
    }
    return materials[i].asset->shared.get();
}

Material* MeshDrawer::material(std::size_t i) {
    syncSlots();
    if (i < own_.size() && own_[i]) return own_[i].get();
    Material* shared = sharedMaterial(i);
    if (!shared) return nullptr;
    // Past sharedMaterial the slot exists in `materials`, and syncSlots gave own_ the same length,
    // so the index is in range.
    own_[i] = std::make_shared<Material>(*shared);
    own_[i]->name = shared->name + " (Instance)";
    return own_[i].get();
}

const Material* MeshDrawer::drawnMaterial(std::size_t i) const {
    if (i < own_.size() && own_[i]) return own_[i].get();
    if (i < materials.size() && materials[i].asset) return materials[i].asset->shared.get();
    return nullptr;
}

void MeshDrawer::setSharedMaterial(std::size_t i, std::shared_ptr<Material> m) {
    if (i >= materials.size()) materials.resize(i + 1);
    // Read before the move below empties `m`.
    const std::string name = m ? m->name : std::string();
    materials[i].asset = m ? MaterialAsset::wrap(std::move(m)) : nullptr;
    materials[i].name = name;
    syncSlots();
    // An older private copy would otherwise still be drawn in place of the new material.
    own_[i].reset();
}

}  // namespace quorvel
