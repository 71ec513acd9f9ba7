#pragma once
// Triangle meshes: the built-in primitives (box, sphere, capsule, cylinder, plane,
// quad, sized as their usual unit shapes) and meshes combined from several.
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

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    Bounds bounds;

    void recomputeBounds();
    std::size_t triangleCount() const { return indices.size() / 3; }

    // Shared, built once. Box 1 m cube; sphere 1 m across; capsule 2 m tall, 1 m across;
    // cylinder 2 m tall, 1 m across; plane 10 m × 10 m facing +Y; quad 1 m facing -Z.
    static const Mesh& primitive(Primitive kind);
    // One mesh from several, each moved by its matrix (normals follow).
    struct Part {
        const Mesh* mesh;
        Mat4 transform;
    };
    static Mesh combine(const std::vector<Part>& parts);
};

template <>
struct EnumTraits<Primitive> {
    static constexpr std::array entries{std::pair{Primitive::None, "none"},       std::pair{Primitive::Box, "box"},
                                        std::pair{Primitive::Sphere, "sphere"},   std::pair{Primitive::Capsule, "capsule"},
                                        std::pair{Primitive::Cylinder, "cylinder"}, std::pair{Primitive::Plane, "plane"},
                                        std::pair{Primitive::Quad, "quad"}};
};

}  // namespace quorvel
