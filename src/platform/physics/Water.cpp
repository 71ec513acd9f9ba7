/*
 * Keeps a water object's trigger volume and surface mesh in step with its fields, and drives its
 * wave clock. Enabling the component runs refresh(), which first sets up the child that carries
 * the trigger box, then hands a newly built grid to the MeshDrawer if there is one. The per-frame
 * hook touches only the material, so a field changed later reaches box and mesh through another
 * refresh(), while contains() reads the fields directly.
 */
#include "platform/physics/Water.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/physics/BoxShape.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Water)

void Water::describe(TypeBuilder<Water>& type) {
    type.field("size", &Water::size)
        .field("depth", &Water::depth)
        .field("aboveSurface", &Water::aboveSurface)
        .field("cells", &Water::cells)
        .field("waveSpeed", &Water::waveSpeed)
        .field("volumeTag", &Water::volumeTag)
        .loadCheck([](const Water& w, CheckContext& ctx) {
            // The isfinite tests are what reject infinity, which would pass the > 0 comparison.
            if (!(std::isfinite(w.size.x) && std::isfinite(w.size.y) && w.size.x > 0 && w.size.y > 0))
                ctx.error(fmt::format("size: ({}, {}) must be positive", w.size.x, w.size.y));
            if (!(std::isfinite(w.depth) && w.depth > 0)) ctx.error(fmt::format("depth: {} must be positive", w.depth));
            if (!(std::isfinite(w.aboveSurface) && w.aboveSurface >= 0))
                ctx.error(fmt::format("aboveSurface: {} must be zero or more", w.aboveSurface));
            if (w.cells < 1 || w.cells > 1024) ctx.error(fmt::format("cells: {} must be within 1..1024", w.cells));
            if (!std::isfinite(w.waveSpeed)) ctx.error("waveSpeed: not finite");
        });
}

BoxShape* Water::volume() const { return volume_.get(); }

void Water::onEnable() { refresh(); }

void Water::refresh() {
    placeVolume();
    if (MeshDrawer* drawer = object().getComponent<MeshDrawer>()) drawer->setMesh(buildSurface());
}

void Water::placeVolume() {
    // The child is looked up by name first, so a repeated refresh() reuses it and its box instead
    // of adding a second volume.
    SceneObject* node = object().findChild(kVolumeName);
    if (!node) node = world().createObject(kVolumeName, &object());
    node->setTag(volumeTag);
    node->setLocalPosition(Vec3(0));
    BoxShape* box = node->getComponent<BoxShape>();
    if (!box) box = node->addComponent<BoxShape>();
    const float d = std::isfinite(depth) && depth > 0 ? depth : 0.01f;
    const float up = std::isfinite(aboveSurface) && aboveSurface >= 0 ? aboveSurface : 0;
    box->isTrigger = true;
    // The box spans -d to up around the surface at y = 0, so its centre lies midway: depth 4 and
    // aboveSurface 1 give a height of 5 centred at -1.5.
    box->center = Vec3(0, (up - d) * 0.5f, 0);
    box->size = Vec3(std::max(size.x, 0.01f), d + up, std::max(size.y, 0.01f));
    box->refresh();
    volume_ = box;
}

bool Water::contains(const Vec3& p) const {
    // In local space the surface is y = 0 and the object is the centre, so half the size bounds
    // each side. Points exactly on a boundary count as inside.
    const Vec3 local = object().inverseTransformPoint(p);
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.z) <= size.y * 0.5f && local.y <= aboveSurface &&
           local.y >= -depth;
}

void Water::onFrame() {
    MeshDrawer* drawer = object().getComponent<MeshDrawer>();
    if (!drawer || drawer->materialCount() == 0) return;
    // The curved shader does not wave (it scrolls): its lake keeps the shared material, which
    // the curved world's offsets are written to; an own copy would stay unbent.
    if (const Material* shared = drawer->sharedMaterial(0); shared && shared->shader == "Curved") return;
    if (Material* m = drawer->material(0)) m->setFloat("_WaveTime", static_cast<float>(time().time) * waveSpeed);
}

std::shared_ptr<Mesh> Water::buildSurface() const {
    auto mesh = std::make_shared<Mesh>();
    // n cells need n + 1 vertices per side, as neighbours share them: 32 cells make 33 x 33 = 1089
    // vertices and 32 x 32 x 6 = 6144 indices.
    const int n = std::clamp(cells, 1, 1024);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float u = static_cast<float>(x) / n, v = static_cast<float>(z) / n;
            mesh->positions.emplace_back((u - 0.5f) * size.x, 0, (v - 0.5f) * size.y);
            mesh->normals.emplace_back(0, 1, 0);
            mesh->uvs.emplace_back(u * size.x * 0.1f, v * size.y * 0.1f);  // one texture repeat per 10 m
        }
    // Must match the order of the loops above, x fastest: with n = 32, vertex (0, 1) is number 33.
    const auto index = [&](int x, int z) { return static_cast<std::uint32_t>(z * (n + 1) + x); };
    // Both triangles of a cell run counter-clockwise seen from above, which agrees with the upward
    // normals.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            mesh->indices.insert(mesh->indices.end(), {index(x, z), index(x, z + 1), index(x + 1, z), index(x + 1, z),
                                                       index(x, z + 1), index(x + 1, z + 1)});
    mesh->recomputeBounds();
    return mesh;
}

}  // namespace quorvel
