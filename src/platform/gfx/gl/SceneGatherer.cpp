/*
 * Walks the world's active cameras, mesh drawers, lights and particle systems and appends what
 * they show to a RenderList, after copying the scene settings into its environment. Drawables
 * refer to meshes and materials by index, and a Builder that lives for one gathering hands those
 * indices out, adding an entry the first time it meets an address. Geometry and joint matrices are
 * not copied: the list holds spans into the components' data, which must stay alive and unchanged
 * in size until the list is drawn.
 */
#include "platform/gfx/gl/SceneGatherer.h"

#include <algorithm>
#include <map>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/SceneSettings.h"
#include "platform/gfx/SkinnedMesh.h"
#include "platform/media/ParticleSystem.h"

namespace quorvel {
namespace {

// Drawn where a renderer has no usable material, and for particles.
const Material& fallbackMaterial() {
    // Built once and kept for the program's life: the Builder and DrawMaterial::key identify a
    // material by its address, so drawables that fall back to this one share an entry and can
    // batch.
    static const Material m = [] {
        Material x;
        x.name = "Default";
        x.colour = {0.8f, 0.8f, 0.8f, 1};
        return x;
    }();
    return m;
}
const Material& particleMaterial() {
    static const Material m = [] {
        Material x;
        x.name = "Particle";
        x.colour = {1, 1, 1, 0.8f};
        return x;
    }();
    return m;
}

// The maps hold positions in list_, so entries must not be removed or reordered while a Builder is
// in use.
class Builder {
public:
    explicit Builder(RenderList& list) : list_(list) {}

    std::uint32_t mesh(const Mesh& m) {
        // The size before the push is the index the new entry will get. With two meshes listed, a
        // third gets 2; asking for it again finds the stored 2 and pushes nothing.
        auto [it, added] = meshes_.emplace(&m, static_cast<std::uint32_t>(list_.meshes.size()));
        if (added) list_.meshes.push_back(drawMeshOf(m));
        return it->second;
    }

    std::uint32_t material(const Material& m) {
        auto [it, added] = materials_.emplace(&m, static_cast<std::uint32_t>(list_.materials.size()));
        if (added) {
            DrawMaterial d;
            d.key = &m;
            d.shader = m.shader.empty() ? "Standard" : m.shader;
            d.colour = m.colour;
            if (m.mainTexture) {
                d.texturePath = m.mainTexture->path;
                d.textureBytes = m.mainTexture->encoded;
            }
            d.textureOffset = m.mainTextureOffset;
            d.textureScale = m.mainTextureScale;
            for (const auto& [name, v] : m.floats()) d.floats.emplace_back(name, v);
            for (const auto& [name, v] : m.vectors()) d.vectors.emplace_back(name, v);
            // An opaque material with colour alpha 0.5 counts as transparent, while a Mask
            // material with the same alpha does not, unless its shader's name contains
            // "Transparent".
            d.transparent = m.alphaMode == AlphaMode::Blend ||
                            (m.alphaMode == AlphaMode::Opaque && m.colour.a < 1) ||
                            d.shader.find("Transparent") != std::string::npos;
            // In the other modes the cutoff stays 0, so no fragment is dropped for its alpha.
            if (m.alphaMode == AlphaMode::Mask) d.alphaCutoff = m.alphaCutoff;
            d.bend = vertexBendOf(m);
            list_.materials.push_back(std::move(d));
        }
        return it->second;
    }

private:
    RenderList& list_;
    std::map<const Mesh*, std::uint32_t> meshes_;
    std::map<const Material*, std::uint32_t> materials_;
};

}  // namespace

DrawMesh drawMeshOf(const Mesh& m) {
    DrawMesh d;
    d.key = &m;
    d.positions = m.positions;
    d.normals = m.normals;
    d.uvs = m.uvs;
    d.indices = m.indices;
    // Joints and weights are handed over together or not at all; a weight list of another length
    // than the positions leaves both spans empty.
    if (m.skinned() && m.weights.size() == m.positions.size()) {
        d.joints = m.joints;
        d.weights = m.weights;
    }
    d.bounds = m.bounds;
    return d;
}

void gatherScene(World& world, RenderList& list) {
    Builder build(list);
    const SceneSettings& settings = SceneSettings::of(world);
    list.environment.ambient = settings.ambientColour * settings.ambientIntensity;
    list.environment.reflection = settings.reflectionIntensity;
    list.environment.fog = settings.fog.on;
    list.environment.fogStart = settings.fog.start;
    list.environment.fogEnd = settings.fog.end;
    list.environment.fogColour = settings.fog.colour;

    // The main camera first; the others (scope views, minimaps) over it in creation order.
    Camera* main = Camera::main(world);
    for (Camera* c : world.findComponents<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        DrawCamera d;
        d.position = c->object().position();
        d.rotation = c->object().rotation();
        d.fieldOfView = c->verticalFieldOfView();
        d.nearPlane = c->nearClipPlane;
        d.farPlane = c->farClipPlane;
        d.viewport = c->rect;
        // With fog on, the background takes the fog's colour, so distant geometry fades into it
        // instead of standing out against the sky.
        d.background = settings.fog.on ? settings.fog.colour : kSkyColour;
        d.depth = c == main ? 0.f : 1.f;
        list.cameras.push_back(d);
    }

    for (MeshDrawer* r : world.findComponents<MeshDrawer>()) {
        if (!r->isActiveAndEnabled()) continue;
        const Mesh& mesh = r->meshData();
        // Tested before build.mesh, so a mesh with nothing to draw takes no entry in the list.
        if (mesh.indices.empty()) continue;
        const std::uint32_t meshIndex = build.mesh(mesh);
        const Mat4 model = r->object().worldMatrix();
        const Bounds placed = r->bounds();
        // Fetched once per drawer and shared by its sub-meshes' items; it stays empty for an
        // unskinned mesh or a skin without joints.
        std::span<const Mat4> palette;
        if (mesh.skinned())
            if (SkinnedMesh* skin = r->object().getComponent<SkinnedMesh>(); skin && skin->jointCount() > 0)
                palette = skin->updatePalette();
        // Sub-mesh i draws with slot i; one without a material draws with the fallback.
        for (std::size_t s = 0; s < mesh.subMeshCount(); ++s) {
            const SubMesh range = mesh.subMesh(s);
            // An empty range must be skipped here, because an indexCount of 0 in a DrawItem means
            // the whole mesh.
            if (range.indexCount == 0) continue;
            const Material* m = s < r->materialCount() ? r->drawnMaterial(s) : nullptr;
            DrawItem item;
            item.key = r;
            item.subMesh = static_cast<std::uint32_t>(s);
            item.mesh = meshIndex;
            item.material = build.material(m ? *m : fallbackMaterial());
            item.firstIndex = range.firstIndex;
            item.indexCount = range.indexCount;
            item.model = model;
            // These are the bounds of the whole drawer, so its sub-meshes carry the same box
            // however small their own part is.
            item.worldBounds = placed;
            item.castShadows = r->castShadows;
            item.palette = palette;
            list.items.push_back(item);
        }
    }

    for (Light* l : world.findComponents<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        DrawLight d;
        d.kind = l->type == LightType::Directional ? DrawLightKind::Directional
                 : l->type == LightType::Point     ? DrawLightKind::Point
                                                   : DrawLightKind::Spot;
        d.position = l->object().position();
        d.direction = l->object().forward();
        d.colour = l->colour;
        d.intensity = l->intensity;
        d.range = l->range;
        d.spotAngle = l->spotAngle;
        d.shadows = l->shadows;
        list.lights.push_back(d);
    }
    // The main directional light (the one that casts the shadow map) leads the list.
    std::stable_partition(list.lights.begin(), list.lights.end(),
                          [](const DrawLight& l) { return l.kind == DrawLightKind::Directional && l.shadows; });

    // Registered even when no particle follows, so the index is ready for the loop below.
    const std::uint32_t particleMat = build.material(particleMaterial());
    for (ParticleSystem* p : world.findComponents<ParticleSystem>()) {
        if (!p->isActiveAndEnabled()) continue;
        const auto& pos = p->positions();
        const auto& size = p->sizes();
        // Stops at the shorter of the two arrays, so a position without a size is not drawn.
        for (std::size_t i = 0; i < pos.size() && i < size.size(); ++i)
            list.particles.push_back({pos[i], size[i], p->colourOf(i), particleMat});
    }
}

}  // namespace quorvel
