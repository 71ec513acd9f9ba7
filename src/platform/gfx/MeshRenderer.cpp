/*
 * Pairs the shared material of each slot with an optional copy owned by this renderer. material()
 * fills a copy on first use, setSharedMaterial() drops it again, and drawnMaterial() picks between
 * the two, which is also how the state dump shows what is really in use. The two lists are matched
 * by slot index, so code that indexes own_ either calls syncSlots() first or checks the size.
 */
#include "platform/gfx/MeshRenderer.h"

#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& type) {
    type.field("mesh", &MeshRenderer::mesh)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .state("bounds",
               [](const MeshRenderer& r) {
                   const Bounds b = r.bounds();
                   return Json{{"center", FieldCodec<Vec3>::write(b.center())},
                               {"size", FieldCodec<Vec3>::write(b.size())}};
               })
        .state("materialState", [](const MeshRenderer& r) {
            Json list = Json::array();
            for (std::size_t i = 0; i < r.materials.size(); ++i) {
                const Material* m = r.drawnMaterial(i);
                Json j = m ? m->toJson() : Json(nullptr);
                // `materials` is a public field and can grow without syncSlots(), so own_ may be
                // shorter here.
                if (m) j["own"] = i < r.own_.size() && r.own_[i] != nullptr;
                list.push_back(j);
            }
            return list;
        });
}

// Resizing keeps the copies already made, adds null slots for new materials and drops copies past
// the end.
void MeshRenderer::syncSlots() { own_.resize(materials.size()); }

Bounds MeshRenderer::bounds() const { return meshData().bounds.transformed(object().worldMatrix()); }

Material* MeshRenderer::sharedMaterial(std::size_t i) const {
    if (i >= materials.size() || !materials[i].asset) {
        componentError(*this, "sharedMaterial", "no material in slot ", i, " (", materials.size(), " slots)");
        return nullptr;
    }
    return materials[i].asset->shared.get();
}

Material* MeshRenderer::material(std::size_t i) {
    // After this, a slot that sharedMaterial() accepts is also a valid index into own_, which the
    // assignment below relies on.
    syncSlots();
    if (i < own_.size() && own_[i]) return own_[i].get();
    Material* shared = sharedMaterial(i);
    if (!shared) return nullptr;
    own_[i] = std::make_shared<Material>(*shared);
    own_[i]->name = shared->name + " (Instance)";
    return own_[i].get();
}

// Gives null for an empty or missing slot without an error line, so the state dump can ask about
// each slot quietly.
const Material* MeshRenderer::drawnMaterial(std::size_t i) const {
    if (i < own_.size() && own_[i]) return own_[i].get();
    if (i < materials.size() && materials[i].asset) return materials[i].asset->shared.get();
    return nullptr;
}

void MeshRenderer::setSharedMaterial(std::size_t i, std::shared_ptr<Material> m) {
    // Setting slot 3 of a one-slot list grows it to four; slots 1 and 2 stay empty.
    if (i >= materials.size()) materials.resize(i + 1);
    // Copied now because `m` is moved from on the next line.
    const std::string name = m ? m->name : std::string();
    materials[i].asset = m ? MaterialAsset::wrap(std::move(m)) : nullptr;
    materials[i].name = name;
    syncSlots();
    // A copy left here would still win in drawnMaterial() and hide the new material.
    own_[i].reset();
}

}  // namespace quorvel
