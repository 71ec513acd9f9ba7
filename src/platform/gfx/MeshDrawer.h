#pragma once
// Draws a mesh with a list of materials (one per sub-mesh; primitives have one).
// Headless it keeps everything the renderer would read: enabled flag, mesh,
// materials and world bounds.
#include <memory>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"

namespace quorvel {

class MeshDrawer : public Component {
    QUORVEL_COMPONENT(MeshDrawer, Component)
public:
    Primitive mesh = Primitive::Box;
    std::vector<AssetRef<MaterialAsset>> materials;
    bool castShadows = true;

    // The mesh drawn: a primitive unless code set its own.
    const Mesh& meshData() const { return custom_ ? *custom_ : Mesh::primitive(mesh); }
    void setMesh(std::shared_ptr<const Mesh> custom) { custom_ = std::move(custom); }
    // World-space box around the mesh (posed, when a SkinnedMesh on the object skins it).
    Bounds bounds() const;

    std::size_t materialCount() const { return materials.size(); }
    // The shared material in slot i (changing it changes every user); null after an error line.
    Material* sharedMaterial(std::size_t i = 0) const;
    // This renderer's own copy of slot i, made on first use; null after an error line.
    Material* material(std::size_t i = 0);
    // What is drawn in slot i: the own copy if one was made, else the shared one.
    const Material* drawnMaterial(std::size_t i) const;
    void setSharedMaterial(std::size_t i, std::shared_ptr<Material> m);

private:
    void onCreate() override { syncSlots(); }
    void syncSlots();
    std::shared_ptr<const Mesh> custom_;
    std::vector<std::shared_ptr<Material>> own_;  // per slot; null = uses the shared one
};

}  // namespace quorvel
