/*
 * Turns a world's colliders, navigation mesh edges and agents' paths into one flat list of
 * coloured world-space segments. `gatherDebugLines` is the way in: it walks the layers that are
 * switched on and appends to a list built afresh on each call. Nothing here projects or draws;
 * that is left to the caller.
 */
#include "platform/devtools/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/Shape.h"
#include "platform/physics/SphereShape.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kSolid = 0xff40d040;
constexpr std::uint32_t kTrigger = 0xff30e0f0;
constexpr std::uint32_t kNavMesh = 0x90f0a040;
constexpr std::uint32_t kPath = 0xfff040f0;
// At three edges per triangle this caps a shape at 900 segments; an edge shared by two triangles
// is added twice.
constexpr std::size_t kMaxTrianglesPerShape = 300;

void circle(std::vector<DebugLine>& out, Vec3 centre, Vec3 u, Vec3 v, float r, std::uint32_t colour) {
    constexpr int kSegments = 24;
    Vec3 last = centre + u * r;
    for (int i = 1; i <= kSegments; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / kSegments;
        const Vec3 p = centre + (u * std::cos(t) + v * std::sin(t)) * r;
        out.push_back({last, p, colour});
        last = p;
    }
}

void shapeLines(std::vector<DebugLine>& out, Shape& shape, std::vector<Vec3>& scratch) {
    const std::uint32_t colour = shape.isTrigger ? kTrigger : kSolid;
    if (auto* sphere = dynamic_cast<SphereShape*>(&shape)) {
        SceneObject& o = sphere->object();
        // The largest axis sets the radius, so uneven scale still draws a sphere: radius 0.5 under
        // scale (1, -2, 0.5) gives 1. Without the absolute value, the mirrored axis would lose to
        // the smaller 1.
        const Vec3 s = glm::abs(o.lossyScale());
        const float r = sphere->radius * std::max({s.x, s.y, s.z});
        const Vec3 c = o.transformPoint(sphere->center);
        circle(out, c, Vec3(1, 0, 0), Vec3(0, 1, 0), r, colour);
        circle(out, c, Vec3(1, 0, 0), Vec3(0, 0, 1), r, colour);
        circle(out, c, Vec3(0, 1, 0), Vec3(0, 0, 1), r, colour);
        return;
    }
    scratch.clear();
    shape.appendTriangles(scratch);
    const std::size_t n = std::min(scratch.size() / 3, kMaxTrianglesPerShape);
    for (std::size_t t = 0; t < n; ++t) {
        const Vec3* p = &scratch[t * 3];
        out.push_back({p[0], p[1], colour});
        out.push_back({p[1], p[2], colour});
        out.push_back({p[2], p[0], colour});
    }
}

}  // namespace

std::vector<DebugLine> gatherDebugLines(World& world, const DebugLayers& layers) {
    std::vector<DebugLine> out;
    if (layers.colliders) {
        std::vector<Vec3> scratch;
        for (Shape* s : world.findComponents<Shape>())
            if (s->isActiveAndEnabled()) shapeLines(out, *s, scratch);
    }
    // `findSystem` returns null where `system` would create a missing NavWorld, so drawing never
    // adds a system to the world.
    if (NavWorld* nav = world.findSystem<NavWorld>()) {
        // A hair above the mesh, so the lines are not hidden in the floor they lie on.
        const Vec3 lift(0, 0.05f, 0);
        if (layers.navMesh)
            nav->forEachMeshEdge([&](const Vec3& a, const Vec3& b) { out.push_back({a + lift, b + lift, kNavMesh}); });
        if (layers.agentPaths)
            nav->forEachAgentPath([&](const std::vector<Vec3>& points) {
                // Starts at the second point, so a path of no points or one gives no segment.
                for (std::size_t i = 1; i < points.size(); ++i)
                    out.push_back({points[i - 1] + lift, points[i] + lift, kPath});
            });
    }
    return out;
}

}  // namespace quorvel
