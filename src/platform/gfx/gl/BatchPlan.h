#pragma once
// Which draw calls a pass makes: culled by the frustum, opaque items grouped by
// material then mesh (one instanced call per group), transparent items back to
// front with only neighbours of the same material and mesh merged.
#include <cstdint>
#include <vector>

#include "platform/gfx/gl/Frustum.h"
#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

struct Batch {
    std::uint32_t mesh = 0;
    std::uint32_t material = 0;
    std::uint32_t first = 0;  // into BatchPlan::instances
    std::uint32_t count = 0;
    bool transparent = false;
};

struct BatchPlan {
    std::vector<std::uint32_t> instances;  // item indices, in draw order
    std::vector<Batch> batches;            // opaque first, then transparent
    std::size_t culled = 0;
};

struct BatchOptions {
    bool batching = true;          // off: one call per item
    bool shadowCastersOnly = false;
    bool skipTransparent = false;  // shadow pass
    std::uint32_t maxInstances = 1024;
};

BatchPlan planBatches(const RenderList& list, const Frustum& frustum, const Vec3& eye, const BatchOptions& options);

}  // namespace quorvel
