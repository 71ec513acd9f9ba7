#pragma once
// What one frame draws, without GL: meshes, materials, placed items, lights,
// cameras, particles and the scene's light and fog. The render system fills it
// from the world's components; GlRenderer draws it. Spans point into data that
// must outlive the draw call (the components' meshes).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/Mesh.h"  // Bounds
#include "platform/gfx/VertexBend.h"

namespace quorvel {

struct DrawMesh {
    const void* key = nullptr;  // identity for the GPU cache (a mesh lives at one address)
    std::uint64_t version = 0;  // changed geometry under the same key
    std::span<const Vec3> positions;
    std::span<const Vec3> normals;  // may be empty
    std::span<const Vec2> uvs;      // may be empty
    std::span<const std::uint32_t> indices;
    // Skinned meshes: per vertex, four joints and their weights (else empty).
    std::span<const JointIndices> joints;
    std::span<const Vec4> weights;
    Bounds bounds;
};

struct DrawMaterial {
    const void* key = nullptr;  // batches group by it
    std::string shader = "Standard";
    Colour colour{1, 1, 1, 1};
    std::string texturePath;  // empty: plain white
    std::shared_ptr<const std::vector<unsigned char>> textureBytes;  // encoded image from a model file, or null
    float alphaCutoff = 0;  // fragments with less alpha are dropped (cut-out materials)
    Vec2 textureOffset{0, 0};
    Vec2 textureScale{1, 1};
    // Passed to the shader as uniforms of the same names (when it declares them); one value
    // per name, as a Material holds them.
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, Vec4>> vectors;
    bool transparent = false;
    // What a bending shader moves its vertices by (none for the others): culling grows bounds by it.
    VertexBend bend;
};

struct DrawItem {
    const void* key = nullptr;   // the same drawable from frame to frame (static batching); null: never merged
    std::uint32_t subMesh = 0;   // with `key`, names the item (one renderer draws one item per sub-mesh)
    std::uint32_t mesh = 0;      // index into RenderList::meshes
    std::uint32_t material = 0;  // index into RenderList::materials
    // The run of the mesh's indices drawn; a count of 0 draws them all.
    std::uint32_t firstIndex = 0, indexCount = 0;
    Mat4 model{1};
    Bounds worldBounds;
    bool castShadows = true;
    // A skinned item's joint matrices (mesh space, bind pose to pose now); empty for the others.
    // Skinned items are drawn one by one, never merged.
    std::span<const Mat4> palette;
};

enum class DrawLightKind { Directional, Point, Spot };

struct DrawLight {
    DrawLightKind kind = DrawLightKind::Directional;
    Vec3 position{0};
    Vec3 direction{0, 0, 1};  // where it shines
    Colour colour{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // full cone, degrees
    bool shadows = false;
};

struct DrawCamera {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000;
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as parts of the screen, origin bottom-left
    bool clearColour = true;
    Colour background{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;  // lower draws first
};

struct DrawParticle {
    Vec3 position{0};
    float size = 1;
    Colour colour{1, 1, 1, 1};
    std::uint32_t material = 0;
};

struct DrawEnvironment {
    Colour ambient{0.2f, 0.2f, 0.2f, 1};  // colour times intensity
    float reflection = 1;
    bool fog = false;
    float fogStart = 0, fogEnd = 300;
    Colour fogColour{0.5f, 0.5f, 0.5f, 1};
};

// The indices `item` draws of `mesh`, clamped to the list.
std::span<const std::uint32_t> itemIndices(const DrawItem& item, const DrawMesh& mesh);

struct RenderList {
    std::vector<DrawMesh> meshes;
    std::vector<DrawMaterial> materials;
    std::vector<DrawItem> items;
    std::vector<DrawLight> lights;
    std::vector<DrawCamera> cameras;
    std::vector<DrawParticle> particles;
    DrawEnvironment environment;

    void clear();
};

// The view and projection of a camera for a target of `aspect` (width / height).
// Left-handed, +Z forward; clip depth -1..1.
Mat4 viewMatrix(const DrawCamera& camera);
Mat4 projectionMatrix(const DrawCamera& camera, float aspect);

}  // namespace quorvel
