#pragma once
// Which draw calls a pass makes: culled by the frustum, opaque items grouped by
// material then mesh (one instanced call per group), merged static items as
// runs of their group's index buffer, transparent items back to front with only
// neighbours of the same material and mesh merged.
#include <cstdint>
#include <vector>

#include "platform/gfx/gl/Frustum.h"
#include "platform/gfx/gl/RenderList.h"
#include "platform/gfx/gl/StaticBatcher.h"

namespace quorvel {

struct Batch {
    std::uint32_t mesh = 0;
    std::uint32_t material = 0;
    std::uint32_t first = 0;  // into BatchPlan::instances
    std::uint32_t count = 0;  // instances, or the merged members a run draws
    bool transparent = false;
    std::int32_t group = -1;  // a run of StaticBatcher::active()[group]: one call, no instances
    // A group's run, or the items' range of their mesh (a count of 0: every index).
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct BatchPlan {
    std::vector<std::uint32_t> instances;  // item indices, in draw order
    std::vector<Batch> batches;            // opaque first, then transparent
    std::size_t culled = 0;
};

struct BatchOptions {
    bool batching = true;  // off: one call per item
    bool shadowCastersOnly = false;
    bool skipTransparent = false;  // shadow pass
    std::uint32_t maxInstances = 1024;
    // Culled members between two visible runs of a group are drawn anyway (left to clipping) when they hold at most
    // this many indices: cheaper than another call.
    std::uint32_t mergeGapIndices = 3072;
    // Culling boxes per item (the world bounds, grown by the bend for bending materials); null:
    // the items' world bounds.
    const Bounds* itemBounds = nullptr;
};

// `statics`, when given with batching on, draws the items it merged through
// their groups.
BatchPlan planBatches(const RenderList& list, const Frustum& frustum, const Vec3& eye, const BatchOptions& options,
                      const StaticBatcher* statics = nullptr);

}  // namespace quorvel
