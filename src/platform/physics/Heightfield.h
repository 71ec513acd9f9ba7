#pragma once
// Heightfield: terrain as a grid of heights. One collider (Bullet's heightfield
// shape), the triangles the navigation bake walks on, and the mesh a MeshDrawer
// on the same object draws. The object's origin is the grid's corner: sample
// (x, z) lies at (x * cellSize, heights[z * columns + x], z * cellSize) in its space.
// The mesh's texture coordinates select by height (u, from rampLow to rampHigh)
// and by slope (v, 0 flat to 1 vertical), so one ramp texture paints grass,
// rock and snow.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/Shape.h"

class btHeightfieldTerrainShape;

namespace quorvel {

struct Mesh;

class Heightfield : public Shape {
    QUORVEL_COMPONENT(Heightfield, Shape)
public:
    Heightfield();
    ~Heightfield() override;

    int columns = 2;             // samples along X
    int rows = 2;                // samples along Z
    float cellSize = 1;          // metres between samples
    std::vector<float> heights;  // rows * columns, row by row (z), metres
    float rampLow = 0;           // heights mapped onto the texture's u from 0 ...
    float rampHigh = 50;         // ... to 1

    static constexpr std::size_t kMaxSamples = std::size_t{1} << 24;

    // "<field>: <what>" for data that cannot make a terrain, or empty.
    std::string dataProblem() const;
    // World height of the surface under a world point (x, z), or nothing off the grid.
    std::optional<float> heightAt(float worldX, float worldZ) const;
    // The drawn surface in the object's space (two triangles per cell, as the collider has them).
    std::shared_ptr<Mesh> buildMesh() const;
    void setHeights(int cols, int rowCount, float cell, std::vector<float> h);

    std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) const override;
    void appendTriangles(std::vector<Vec3>& out) const override;

protected:
    void onEnable() override;

private:
    float sample(int x, int z) const {
        return heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)];
    }
    Vec3 normalAt(int x, int z) const;
    void giveMeshToDrawer();
    // Bullet reads the heights in place; the copy lives as long as the shape.
    mutable std::vector<float> data_;
    mutable std::unique_ptr<btHeightfieldTerrainShape> field_;
};

}  // namespace quorvel
