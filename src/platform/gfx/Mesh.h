#pragma once
// Triangle meshes: the built-in primitives (box, sphere, capsule, cylinder, plane,
// quad, sized as their usual unit shapes), meshes combined from several and
// imported models. A mesh may be split into sub-meshes (index ranges), each drawn
// with the material slot of the same index; a skinned mesh also carries four
// joints and weights per vertex.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"

namespace quorvel {

struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    // The box around this one after `m` (all eight corners).
    Bounds transformed(const Mat4& m) const;
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

enum class Primitive { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

// A run of a mesh's index list: whole triangles, drawn with one material slot.
struct SubMesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

using JointIndices = std::array<std::uint16_t, 4>;

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Empty: one sub-mesh over every index.
    std::vector<SubMesh> subMeshes;
    // Skinned meshes only (one entry per vertex, else empty): joints into the skin's joint
    // list and their weights, summing to 1.
    std::vector<JointIndices> joints;
    std::vector<Vec4> weights;
    // Per joint, the box around the bind-pose vertices it moves (for posed bounds).
    std::vector<Bounds> jointBounds;
    Bounds bounds;

    void recomputeBounds();
    // Fills jointBounds from joints and weights (`jointCount` entries).
    void recomputeJointBounds(std::size_t jointCount);
    std::size_t triangleCount() const { return indices.size() / 3; }
    bool skinned() const { return !joints.empty() && joints.size() == positions.size(); }

    std::size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    // Range i clamped to the index list (an empty range past the end).
    SubMesh subMesh(std::size_t i) const;

    // Shared, built once. Box 1 m cube; sphere 1 m across; capsule 2 m tall, 1 m across;
    // cylinder 2 m tall, 1 m across; plane 10 m × 10 m facing +Y; quad 1 m facing -Z.
    static const Mesh& primitive(Primitive kind);
    // One mesh from several, each moved by its matrix (normals follow). Sub-mesh k of
    // the result holds sub-mesh k of every part, so each slot keeps its material. Skin
    // data is dropped: a combined mesh is static.
    struct Part {
        const Mesh* mesh;
        Mat4 transform;
    };
    static Mesh combine(const std::vector<Part>& parts);
    // One single-slot mesh from chosen sub-meshes of several meshes, each moved by its matrix.
    struct RangePart {
        const Mesh* mesh;
        Mat4 transform;
        std::uint32_t subMesh;
    };
    static Mesh combineRanges(const std::vector<RangePart>& parts);
};

template <>
struct EnumTraits<Primitive> {
    static constexpr std::array entries{std::pair{Primitive::None, "none"},       std::pair{Primitive::Box, "box"},
                                        std::pair{Primitive::Sphere, "sphere"},   std::pair{Primitive::Capsule, "capsule"},
                                        std::pair{Primitive::Cylinder, "cylinder"}, std::pair{Primitive::Plane, "plane"},
                                        std::pair{Primitive::Quad, "quad"}};
};

}  // namespace quorvel
