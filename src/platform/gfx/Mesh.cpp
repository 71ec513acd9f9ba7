/*
 * Computes mesh bounds, generates the built-in shapes and merges several meshes into one. The
 * shapes come from three generators: quads for the box, a lathe for the round ones, a grid for the
 * plane and quad; build picks one and primitive keeps the results. Both combine functions move
 * positions and normals by each part's matrix, rebase the indices onto the joined vertex list and
 * finish with recomputeBounds, since bounds are stored, not derived on demand.
 */
#include "platform/gfx/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

Bounds Bounds::transformed(const Mat4& m) const {
    // The centre moves with the matrix; each half-extent spreads over the axes by the
    // matrix's absolute values (the same box as all eight corners, for a quarter of the work).
    const Vec3 centre = (min + max) * 0.5f, half = (max - min) * 0.5f;
    // w = 1 lets the translation act on the centre; the resulting w is dropped, so the matrix must
    // be affine.
    const Vec3 movedCentre = Vec3(m * Vec4(centre, 1));
    // Each column is one axis's contribution, made positive so that none cancel. Turned 45 degrees
    // about Z, half-extents (1, 1, 0) become about (1.41, 1.41, 0).
    const glm::mat3 spread(glm::abs(Vec3(m[0])), glm::abs(Vec3(m[1])), glm::abs(Vec3(m[2])));
    const Vec3 movedHalf = spread * half;
    return {movedCentre - movedHalf, movedCentre + movedHalf};
}

void Mesh::recomputeBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starts from a real vertex: a zero box would take in the origin even for a mesh lying away
    // from it.
    bounds = {positions[0], positions[0]};
    for (const Vec3& p : positions) {
        bounds.min = glm::min(bounds.min, p);
        bounds.max = glm::max(bounds.max, p);
    }
}

// A vertex moved by two joints widens both boxes. The loop ends at the shortest of the three
// arrays, so a mesh without skin data gets only empty boxes.
void Mesh::recomputeJointBounds(std::size_t jointCount) {
    // Inside out to begin with, so the first vertex sets both corners; joints that get none are
    // reset at the end.
    jointBounds.assign(jointCount, Bounds{Vec3(1e30f), Vec3(-1e30f)});
    std::vector<char> used(jointCount, 0);
    for (std::size_t v = 0; v < positions.size() && v < joints.size() && v < weights.size(); ++v)
        for (int k = 0; k < 4; ++k) {
            const std::size_t j = joints[v][static_cast<std::size_t>(k)];
            // An influence of weight 0 moves nothing, so counting it would stretch that joint's
            // box for no reason.
            if (weights[v][k] <= 0 || j >= jointCount) continue;
            jointBounds[j].min = glm::min(jointBounds[j].min, positions[v]);
            jointBounds[j].max = glm::max(jointBounds[j].max, positions[v]);
            used[j] = 1;
        }
    for (std::size_t j = 0; j < jointCount; ++j)
        if (!used[j]) jointBounds[j] = {};  // moves nothing: an empty box at its origin
}

// Clamps the start first so the subtraction cannot wrap: with 36 indices, {30, 12} becomes {30, 6}
// and {40, 12} becomes {36, 0}. combine and combineRanges rely on this when they index the list
// directly.
SubMesh Mesh::subMesh(std::size_t i) const {
    const auto total = static_cast<std::uint32_t>(indices.size());
    if (subMeshes.empty()) return i == 0 ? SubMesh{0, total} : SubMesh{total, 0};
    if (i >= subMeshes.size()) return {total, 0};
    const SubMesh& r = subMeshes[i];
    const std::uint32_t first = std::min(r.firstIndex, total);
    return {first, std::min(r.indexCount, total - first)};
}

namespace {
constexpr float kPi = 3.14159265358979f;

// Adds four vertices of its own instead of sharing corners, so each box face keeps a flat normal
// and a full 0..1 texture square. A corner's uv doubles as its position along u and v.
void addQuad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const std::array<Vec2, 4> uv{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    for (const Vec2& t : uv) {
        m.positions.push_back(origin + u * t.x + v * t.y);
        m.normals.push_back(normal);
        m.uvs.push_back(t);
    }
    // Counter-clockwise seen from the normal's side.
    const bool flip = glm::dot(glm::cross(u, v), normal) < 0;
    const std::array<std::uint32_t, 6> tri = flip ? std::array<std::uint32_t, 6>{0, 2, 1, 0, 3, 2}
                                                  : std::array<std::uint32_t, 6>{0, 1, 2, 0, 2, 3};
    for (auto i : tri) m.indices.push_back(base + i);
}

Mesh box() {
    Mesh m;
    const float h = 0.5f;
    addQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    addQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    addQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    addQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    addQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    addQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    return m;
}

// A lathe: rings of (radius, height) around Y. Caps are flat discs when asked.
Mesh lathe(const std::vector<std::pair<float, float>>& profile, int segments, bool caps) {
    // The profile must run from bottom to top for the sides to face outwards, and needs at least
    // two rings because the v coordinate divides by rings - 1.
    Mesh m;
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        const auto [radius, y] = profile[static_cast<std::size_t>(r)];
        // One vertex more than there are segments: the last lies on the first but has u = 1, so
        // the texture does not run backwards across the seam. 24 segments give 25 vertices a ring.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 dir{std::sin(a), 0, std::cos(a)};
            m.positions.push_back(dir * radius + Vec3(0, y, 0));
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings - 1)});
            m.normals.push_back(dir);  // fixed below for curved profiles
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
        }
    if (caps) {
        // Caps repeat the rim vertices because their normals point along Y while the wall's point
        // outwards.
        for (int end = 0; end < 2; ++end) {
            const auto [radius, y] = end == 0 ? profile.front() : profile.back();
            const Vec3 n{0, end == 0 ? -1.f : 1.f, 0};
            const auto centre = static_cast<std::uint32_t>(m.positions.size());
            m.positions.push_back({0, y, 0});
            m.normals.push_back(n);
            m.uvs.push_back({0.5f, 0.5f});
            for (int s = 0; s <= segments; ++s) {
                const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
                m.positions.push_back({std::sin(a) * radius, y, std::cos(a) * radius});
                m.normals.push_back(n);
                m.uvs.push_back({0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
            }
            for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
                const std::uint32_t a = centre + 1 + s, b = a + 1;
                if (end == 0)
                    m.indices.insert(m.indices.end(), {centre, b, a});
                else
                    m.indices.insert(m.indices.end(), {centre, a, b});
            }
        }
    }
    return m;
}

// Sphere-like profiles get radial normals from a centre on the axis.
void roundNormals(Mesh& m, float lowCentre, float highCentre) {
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3 p = m.positions[i];
        // Clamping to the stretch between the two centres gives a capsule's ends spherical normals
        // and its straight wall horizontal ones; with both centres at 0 this is a plain sphere.
        const float cy = std::clamp(p.y, lowCentre, highCentre);
        const Vec3 d = p - Vec3(0, cy, 0);
        const float len = glm::length(d);
        m.normals[i] = len > 1e-6f ? d / len : Vec3(0, p.y >= 0 ? 1.f : -1.f, 0);
    }
}

// The lower half is shifted down and the upper half up. A capsule gets a second middle ring, and
// the gap between the two is its wall: with radius and halfHeight 0.5 they sit at -0.5 and 0.5,
// and the poles at -1 and 1. `rings` must be even to put the split on the equator.
Mesh sphere(float radius, float halfHeight, int rings) {
    std::vector<std::pair<float, float>> profile;
    for (int i = 0; i <= rings; ++i) {
        const float t = kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 at the bottom
        const float y = -std::cos(t) * radius;
        const float shift = i <= rings / 2 ? -halfHeight : halfHeight;
        profile.emplace_back(std::sin(t) * radius, y + shift);
        if (halfHeight > 0 && i == rings / 2) profile.emplace_back(std::sin(t) * radius, y + halfHeight);
    }
    Mesh m = lathe(profile, 24, false);
    roundNormals(m, -halfHeight, halfHeight);
    return m;
}

Mesh plane(float size, int cells, Vec3 normal) {
    Mesh m;
    const int n = cells + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cells);
            const float v = static_cast<float>(z) / static_cast<float>(cells);
            m.positions.push_back(normal.y != 0 ? Vec3((u - 0.5f) * size, 0, (v - 0.5f) * size)
                                                : Vec3((u - 0.5f) * size, (v - 0.5f) * size, 0));
            m.normals.push_back(normal);
            m.uvs.push_back({u, v});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const auto a = static_cast<std::uint32_t>(z * n + x), b = a + 1, c = a + static_cast<std::uint32_t>(n),
                       d = c + 1;
            // This one order faces +Y when the grid lies in XZ and -Z when it stands in XY,
            // matching the two normals build passes in.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

Mesh build(Primitive kind) {
    Mesh m;
    switch (kind) {
        case Primitive::None: break;
        case Primitive::Box: m = box(); break;
        case Primitive::Sphere: m = sphere(0.5f, 0, 16); break;
        case Primitive::Capsule: m = sphere(0.5f, 0.5f, 16); break;
        case Primitive::Cylinder: m = lathe({{0.5f, -1.f}, {0.5f, 1.f}}, 24, true); break;
        case Primitive::Plane: m = plane(10, 10, {0, 1, 0}); break;
        case Primitive::Quad: m = plane(1, 1, {0, 0, -1}); break;
    }
    m.recomputeBounds();
    return m;
}
}  // namespace

const Mesh& Mesh::primitive(Primitive kind) {
    // Built together on the first call and kept until the program ends, so the references stay
    // valid. The order must match the Primitive enum, whose value is the index.
    static const std::array<Mesh, 7> meshes{build(Primitive::None),    build(Primitive::Box),
                                            build(Primitive::Sphere),  build(Primitive::Capsule),
                                            build(Primitive::Cylinder), build(Primitive::Plane),
                                            build(Primitive::Quad)};
    return meshes[static_cast<std::size_t>(kind)];
}

Mesh Mesh::combineRanges(const std::vector<RangePart>& parts) {
    Mesh out;
    std::size_t indices = 0, vertices = 0;
    for (const RangePart& part : parts)
        if (part.mesh) {
            indices += part.mesh->subMesh(part.subMesh).indexCount;
            vertices += part.mesh->positions.size();
        }
    out.indices.reserve(indices);
    out.positions.reserve(vertices);
    out.normals.reserve(vertices);
    out.uvs.reserve(vertices);
    // Only the vertices a range uses are copied, each once per part.
    std::vector<std::uint32_t> remap;
    constexpr std::uint32_t kUnused = 0xffffffffu;
    for (const RangePart& part : parts) {
        if (!part.mesh) continue;
        const Mesh& m = *part.mesh;
        const SubMesh r = m.subMesh(part.subMesh);
        if (r.indexCount == 0) continue;
        // The inverse transpose keeps normals at right angles to the surface under uneven scale;
        // the matrix itself would tilt them.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        const auto count = static_cast<std::uint32_t>(m.positions.size());
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        const glm::mat3 linear(part.transform);
        const Vec3 offset(part.transform[3]);
        auto addVertex = [&](std::uint32_t v) {
            out.positions.push_back(linear * m.positions[v] + offset);
            const Vec3 n = v < m.normals.size() ? normalMatrix * m.normals[v] : Vec3(0);
            out.normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : kUp);
            out.uvs.push_back(v < m.uvs.size() ? m.uvs[v] : Vec2(0));
        };
        if (r.firstIndex == 0 && r.indexCount == m.indices.size()) {
            // The whole mesh (the usual prop): every vertex, in order.
            for (std::uint32_t v = 0; v < count; ++v) addVertex(v);
            // The vertices were copied in order, so an index needs only the base added.
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
                if (m.indices[t] < count && m.indices[t + 1] < count && m.indices[t + 2] < count) {
                    out.indices.push_back(base + m.indices[t]);
                    out.indices.push_back(base + m.indices[t + 1]);
                    out.indices.push_back(base + m.indices[t + 2]);
                }
            continue;
        }
        // Reset for each part: a mesh used twice needs separate vertices, as each use has its own
        // transform.
        remap.assign(count, kUnused);
        for (std::size_t t = r.firstIndex; t + 2 < r.firstIndex + r.indexCount; t += 3) {
            const std::uint32_t tri[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
            if (tri[0] >= count || tri[1] >= count || tri[2] >= count) continue;  // past the vertices: left out
            for (std::uint32_t v : tri) {
                if (remap[v] == kUnused) {
                    // Taken before addVertex, while the size is still the index the new vertex
                    // will get.
                    remap[v] = static_cast<std::uint32_t>(out.positions.size());
                    addVertex(v);
                }
                out.indices.push_back(remap[v]);
            }
        }
    }
    out.recomputeBounds();
    return out;
}

Mesh Mesh::combine(const std::vector<Part>& parts) {
    Mesh out;
    // The part with the most sub-meshes decides the slot count: a one-slot mesh joined with a
    // two-slot one gives slot 0 from both and slot 1 from the second alone.
    std::size_t slots = 1;
    for (const Part& part : parts)
        if (part.mesh) slots = std::max(slots, part.mesh->subMeshCount());
    std::vector<std::vector<std::uint32_t>> perSlot(slots);
    for (const Part& part : parts) {
        if (!part.mesh) continue;
        const auto base = static_cast<std::uint32_t>(out.positions.size());
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        for (std::size_t i = 0; i < part.mesh->positions.size(); ++i) {
            out.positions.push_back(Vec3(part.transform * Vec4(part.mesh->positions[i], 1)));
            // Meshes made by code may come without normals.
            const Vec3 n = i < part.mesh->normals.size() ? normalMatrix * part.mesh->normals[i] : Vec3(0);
            out.normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : kUp);
            out.uvs.push_back(i < part.mesh->uvs.size() ? part.mesh->uvs[i] : Vec2(0));
        }
        const auto count = static_cast<std::uint32_t>(part.mesh->positions.size());
        // Triangles with an index past the vertices are left out.
        const auto& in = part.mesh->indices;
        for (std::size_t s = 0; s < part.mesh->subMeshCount(); ++s) {
            const SubMesh r = part.mesh->subMesh(s);
            auto& dst = perSlot[s];
            for (std::size_t t = r.firstIndex; t + 2 < r.firstIndex + r.indexCount; t += 3)
                if (in[t] < count && in[t + 1] < count && in[t + 2] < count)
                    dst.insert(dst.end(), {base + in[t], base + in[t + 1], base + in[t + 2]});
        }
    }
    for (const auto& slot : perSlot) {
        // With one slot subMeshes stays empty, which already means one range over everything.
        // Otherwise the range is recorded before its indices are appended, while the size is still
        // its start; an empty slot keeps its entry so later slots hold their numbers.
        if (slots > 1)
            out.subMeshes.push_back({static_cast<std::uint32_t>(out.indices.size()), static_cast<std::uint32_t>(slot.size())});
        out.indices.insert(out.indices.end(), slot.begin(), slot.end());
    }
    out.recomputeBounds();
    return out;
}

}  // namespace quorvel
