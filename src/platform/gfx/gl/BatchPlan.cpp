#include "platform/gfx/gl/BatchPlan.h"

#include <algorithm>

namespace quorvel {
namespace {

float distanceSquared(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d);
}

// Groups runs of equal (material, mesh) in `order` into batches.
void emit(const RenderList& list, const std::vector<std::uint32_t>& order, bool transparent,
          const BatchOptions& options, BatchPlan& plan) {
    for (std::uint32_t item : order) {
        const DrawItem& d = list.items[item];
        const auto index = static_cast<std::uint32_t>(plan.instances.size());
        plan.instances.push_back(item);
        if (options.batching && !plan.batches.empty()) {
            Batch& last = plan.batches.back();
            if (last.transparent == transparent && last.material == d.material && last.mesh == d.mesh &&
                last.count < options.maxInstances) {
                ++last.count;
                continue;
            }
        }
        plan.batches.push_back({d.mesh, d.material, index, 1, transparent});
    }
}

}  // namespace

BatchPlan planBatches(const RenderList& list, const Frustum& frustum, const Vec3& eye, const BatchOptions& options) {
    BatchPlan plan;
    std::vector<std::uint32_t> opaque, transparent;
    for (std::uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        if (d.mesh >= list.meshes.size() || d.material >= list.materials.size()) continue;
        if (options.shadowCastersOnly && !d.castShadows) continue;
        const bool isTransparent = list.materials[d.material].transparent;
        if (isTransparent && options.skipTransparent) continue;
        if (!frustum.intersects(d.worldBounds)) {
            ++plan.culled;
            continue;
        }
        (isTransparent ? transparent : opaque).push_back(i);
    }
    if (options.batching)
        std::stable_sort(opaque.begin(), opaque.end(), [&](std::uint32_t a, std::uint32_t b) {
            const DrawItem& x = list.items[a];
            const DrawItem& y = list.items[b];
            return x.material != y.material ? x.material < y.material : x.mesh < y.mesh;
        });
    // Back to front, so blending sees what lies behind.
    std::vector<float> dist(list.items.size(), 0.f);
    for (std::uint32_t i : transparent) dist[i] = distanceSquared(list.items[i].worldBounds.center(), eye);
    std::stable_sort(transparent.begin(), transparent.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return dist[a] > dist[b]; });
    emit(list, opaque, false, options, plan);
    emit(list, transparent, true, options, plan);
    return plan;
}

}  // namespace quorvel
