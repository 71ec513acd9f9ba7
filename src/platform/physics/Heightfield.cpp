/*
 * Turns a grid of height samples into a Bullet collider, a drawable mesh, a triangle list and
 * height queries. They all ask dataProblem() first, so grid code further down can rely on at least
 * 2 x 2 finite samples. Collider, mesh and queries split cells along the same diagonal, which
 * keeps what is seen, hit and measured in agreement. The grid starts at the object's origin and
 * runs along local X and Z.
 */
#include "platform/physics/Heightfield.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <optional>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/physics/ShapeChecks.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Heightfield)

void Heightfield::describe(TypeBuilder<Heightfield>& type) {
    type.field("columns", &Heightfield::columns)
        .field("rows", &Heightfield::rows)
        .field("cellSize", &Heightfield::cellSize)
        .field("heights", &Heightfield::heights, FieldSize{kMaxSamples})
        .field("rampLow", &Heightfield::rampLow)
        .field("rampHigh", &Heightfield::rampHigh)
        .loadCheck([](const Heightfield& h, CheckContext& ctx) {
            if (std::string why = h.dataProblem(); !why.empty()) ctx.error(why);
        });
}

Heightfield::Heightfield() = default;
Heightfield::~Heightfield() = default;

// Returns the first problem found, led by a field name, or an empty string when the data is
// usable. The order matters: the counts are checked before they are multiplied and compared with
// the number of samples.
std::string Heightfield::dataProblem() const {
    if (!(std::isfinite(cellSize) && cellSize > 0)) return fmt::format("cellSize: {} must be positive", cellSize);
    if (columns < 2 || rows < 2) return fmt::format("columns: {} x {} rows; both need at least 2", columns, rows);
    // Widened before multiplying, so large counts do not overflow an int; the check above has
    // already ruled out negative ones.
    const auto samples = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (samples > kMaxSamples) return fmt::format("columns: {} x {} samples, over the limit of {}", columns, rows, kMaxSamples);
    if (heights.size() != samples)
        return fmt::format("heights: {} values for {} columns x {} rows ({})", heights.size(), columns, rows, samples);
    for (std::size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i])) return fmt::format("heights[{}]: {} is not finite", i, heights[i]);
    if (!(std::isfinite(rampLow) && std::isfinite(rampHigh))) return "rampLow: the ramp heights must be finite";
    if (center != Vec3(0)) return "center: a heightfield starts at its object's origin; move the object instead";
    return {};
}

void Heightfield::setHeights(int cols, int rowCount, float cell, std::vector<float> h) {
    // All four change together before refresh(), since new counts with old heights would fail
    // dataProblem().
    columns = cols, rows = rowCount, cellSize = cell, heights = std::move(h);
    refresh();
    giveMeshToDrawer();
}

void Heightfield::onEnable() {
    Shape::onEnable();
    giveMeshToDrawer();
}

void Heightfield::giveMeshToDrawer() {
    if (!dataProblem().empty()) return;  // the collider reports it once
    if (MeshDrawer* drawer = object().getComponent<MeshDrawer>()) drawer->setMesh(buildMesh());
}

std::unique_ptr<btCollisionShape> Heightfield::makeShape(const Vec3& scale) const {
    if (std::string why = dataProblem(); !why.empty()) {
        reportBad(why);
        return nullptr;
    }
    const Vec3 s = shape::absScale(scale);
    if (!shape::positive(s)) {
        reportBad("scale " + shape::text(scale) + " must not be zero");
        return nullptr;
    }
    // Bullet keeps a pointer to the samples instead of copying them, so they are held in data_,
    // and later edits to heights leave the collider alone until the next makeShape.
    data_ = heights;
    const auto [lo, hi] = std::minmax_element(data_.begin(), data_.end());
    // A flat field still needs a box with some thickness: all samples at 2 give 2 to 2.001.
    const float low = *lo, high = std::max(*hi, *lo + 1e-3f);
    // The compound returned below does not own its child, so field_ must stay alive as long as
    // that compound is in use. The 1 after the height range makes Y the up axis.
    field_ = std::make_unique<btHeightfieldTerrainShape>(columns, rows, data_.data(), 1.0f, low, high, 1, PHY_FLOAT, false);
    field_->setLocalScaling(btVector3(cellSize * s.x, s.y, cellSize * s.z));
    // Bullet centres the grid on its box; our origin is the first sample's corner.
    const btVector3 offset((columns - 1) * cellSize * s.x * 0.5f, (low + high) * 0.5f * s.y,
                           (rows - 1) * cellSize * s.z * 0.5f);
    auto compound = std::make_unique<btCompoundShape>(false, 1);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), offset), field_.get());
    return compound;
}

void Heightfield::appendTriangles(std::vector<Vec3>& out) const {
    if (!dataProblem().empty()) return;
    const Mat4& m = object().worldMatrix();
    const auto at = [&](int x, int z) { return Vec3(m * Vec4(x * cellSize, sample(x, z), z * cellSize, 1)); };
    for (int z = 0; z + 1 < rows; ++z)
        for (int x = 0; x + 1 < columns; ++x) {
            // Both triangles share the edge from b to c and wind so that they face up in local
            // space.
            const Vec3 a = at(x, z), b = at(x, z + 1), c = at(x + 1, z), d = at(x + 1, z + 1);
            out.insert(out.end(), {a, b, c, c, b, d});
        }
}

std::optional<float> Heightfield::heightAt(float worldX, float worldZ) const {
    if (!dataProblem().empty()) return std::nullopt;
    const Vec3 local = object().inverseTransformPoint(Vec3(worldX, object().position().y, worldZ));
    const float gx = local.x / cellSize, gz = local.z / cellSize;
    // Borders count as inside; the negated test also turns NaN away.
    if (!(gx >= 0 && gz >= 0 && gx <= columns - 1 && gz <= rows - 1)) return std::nullopt;
    // On the far border the last cell is used: with 5 columns, gx 4 gives x 3 and fx 1, so x + 1
    // stays in range.
    const int x = std::min(static_cast<int>(gx), columns - 2), z = std::min(static_cast<int>(gz), rows - 2);
    const float fx = gx - x, fz = gz - z;
    // The same diagonal as the collider: from (x, z + 1) to (x + 1, z).
    const float h = fx + fz <= 1 ? sample(x, z) + (sample(x + 1, z) - sample(x, z)) * fx +
                                       (sample(x, z + 1) - sample(x, z)) * fz
                                 : sample(x + 1, z + 1) + (sample(x, z + 1) - sample(x + 1, z + 1)) * (1 - fx) +
                                       (sample(x + 1, z) - sample(x + 1, z + 1)) * (1 - fz);
    return object().transformPoint(Vec3(local.x, h, local.z)).y;
}

Vec3 Heightfield::normalAt(int x, int z) const {
    // Inner samples compare both neighbours across two cells; border samples use one cell. With at
    // least two samples each way, the divisors below are not zero.
    const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, columns - 1);
    const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, rows - 1);
    const float dx = (sample(x1, z) - sample(x0, z)) / ((x1 - x0) * cellSize);
    const float dz = (sample(x, z1) - sample(x, z0)) / ((z1 - z0) * cellSize);
    return glm::normalize(Vec3(-dx, 1, -dz));
}

std::shared_ptr<Mesh> Heightfield::buildMesh() const {
    auto mesh = std::make_shared<Mesh>();
    // Bad data gives an empty mesh, not null.
    if (!dataProblem().empty()) return mesh;
    const float span = rampHigh - rampLow;
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const float h = sample(x, z);
            const Vec3 n = normalAt(x, z);
            mesh->positions.emplace_back(x * cellSize, h, z * cellSize);
            mesh->normals.push_back(n);
            // U places the height on the ramp: from 0 to 10, a height of 2.5 gives 0.25. Equal
            // ramp ends would divide by zero, so they give 0.
            const float u = span != 0 ? std::clamp((h - rampLow) / span, 0.f, 1.f) : 0.f;
            // V is the steepness, with 45 degrees as 0.5; the clamp keeps rounding from pushing
            // n.y outside what acos accepts.
            const float slope = glm::degrees(std::acos(std::clamp(n.y, -1.f, 1.f))) / 90.f;
            mesh->uvs.emplace_back(u, std::clamp(slope, 0.f, 1.f));
        }
    // Matches the order in which vertices were added, row by row: with 5 columns, x 2 and z 1 give
    // 7.
    const auto index = [&](int x, int z) { return static_cast<std::uint32_t>(z * columns + x); };
    for (int z = 0; z + 1 < rows; ++z)
        for (int x = 0; x + 1 < columns; ++x)
            mesh->indices.insert(mesh->indices.end(), {index(x, z), index(x, z + 1), index(x + 1, z), index(x + 1, z),
                                                       index(x, z + 1), index(x + 1, z + 1)});
    // Bounds come last, once all positions are in place.
    mesh->recomputeBounds();
    return mesh;
}

}  // namespace quorvel
