/*
 * Turns a render list into an ordered list of draw calls. Each item is filtered and culled, then
 * goes one of three ways: a visibility mark in its static group, the opaque list or the
 * transparent list. Opaque items are sorted so that equal ones become neighbours, which is what
 * emit() needs to merge them, while transparent ones are sorted by distance. Static runs and
 * opaque batches are then ordered together by material, and transparent batches are added last.
 */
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
        // Each item is appended whether or not it starts a batch, so a batch's items are always
        // the `count` entries from `first` on.
        const auto index = static_cast<std::uint32_t>(plan.instances.size());
        plan.instances.push_back(item);
        // Skinned items each have their own joint matrices: one call each.
        if (options.batching && !plan.batches.empty() && d.palette.empty()) {
            // Only the latest batch is tried, so the draw order is never changed: materials A A B
            // A give three batches, of 2, 1 and 1.
            Batch& last = plan.batches.back();
            // A static run has no instances and cannot be joined. The final test looks at the
            // batch's first item, so that a plain item does not join a skinned one.
            if (last.group < 0 && last.transparent == transparent && last.material == d.material &&
                last.mesh == d.mesh && last.firstIndex == d.firstIndex && last.indexCount == d.indexCount &&
                last.count < options.maxInstances && list.items[plan.instances[last.first]].palette.empty()) {
                ++last.count;
                continue;
            }
        }
        Batch batch{d.mesh, d.material, index, 1, transparent};
        batch.firstIndex = d.firstIndex;
        batch.indexCount = d.indexCount;
        plan.batches.push_back(batch);
    }
}

// One batch per run of visible members, in index order.
void emitRuns(const StaticGroup& group, std::int32_t id, const std::vector<char>& visible, const BatchOptions& options,
              std::vector<Batch>& out) {
    // Members must lie in ascending index order without overlap: the gap below is unsigned and
    // would wrap to a huge value otherwise.
    std::size_t m = 0;
    const std::size_t n = group.members.size();
    while (m < n) {
        while (m < n && !visible[m]) ++m;
        if (m == n) break;
        Batch run;
        run.material = group.material;
        run.group = id;
        run.firstIndex = group.members[m].firstIndex;
        std::size_t last = m;  // last visible member of the run
        run.count = 1;
        for (std::size_t k = m + 1; k < n; ++k) {
            if (!visible[k]) continue;
            // Indices of the hidden members in between. If one visible member covers 0 to 299 and
            // the next starts at 1300, the gap is 1000, within the default 3072, so one call
            // covers both.
            const std::uint32_t gap =
                group.members[k].firstIndex - (group.members[last].firstIndex + group.members[last].indexCount);
            if (gap > options.mergeGapIndices) break;
            last = k;
            // Counts visible members only; hidden ones drawn inside a gap are not included.
            ++run.count;
        }
        run.indexCount = group.members[last].firstIndex + group.members[last].indexCount - run.firstIndex;
        out.push_back(run);
        // Restarts just after the last member drawn, so the one that broke the run is found again
        // and opens the next.
        m = last + 1;
    }
}

}  // namespace

BatchPlan planBatches(const RenderList& list, const Frustum& frustum, const Vec3& eye, const BatchOptions& options,
                      const StaticBatcher* statics) {
    BatchPlan plan;
    std::vector<std::uint32_t> opaque, transparent;
    // Slots are looked up by item index, so a batcher whose slot count does not match this list is
    // ignored and its items are drawn the ordinary way.
    const bool merged = options.batching && statics && statics->slots().size() == list.items.size();
    std::vector<std::vector<char>> visible;
    if (merged) {
        // One row of flags per active group. Without merging it stays empty, which also keeps the
        // emitRuns() loop from touching a null `statics`.
        visible.resize(statics->active().size());
        for (std::size_t g = 0; g < visible.size(); ++g) visible[g].assign(statics->active()[g]->members.size(), 0);
    }
    for (std::uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        // Items that point outside the mesh or material list are dropped and not counted as
        // culled.
        if (d.mesh >= list.meshes.size() || d.material >= list.materials.size()) continue;
        if (options.shadowCastersOnly && !d.castShadows) continue;
        const bool isTransparent = list.materials[d.material].transparent;
        if (isTransparent && options.skipTransparent) continue;
        // `itemBounds`, when set, is read by item index and so needs an entry for each item of the
        // list.
        if (!frustum.intersects(options.itemBounds ? options.itemBounds[i] : d.worldBounds)) {
            ++plan.culled;
            continue;
        }
        if (merged && statics->slots()[i].group >= 0) {
            // Only marked here; emitRuns() makes the draw calls once the visibility of the whole
            // group is known.
            const StaticSlot& slot = statics->slots()[i];
            visible[static_cast<std::size_t>(slot.group)][slot.member] = 1;
            continue;
        }
        (isTransparent ? transparent : opaque).push_back(i);
    }
    // Material comes first, so changes of material are fewest. The sort is stable, so equal items
    // keep their list order; with batching off the list order stands.
    if (options.batching)
        std::stable_sort(opaque.begin(), opaque.end(), [&](std::uint32_t a, std::uint32_t b) {
            const DrawItem& x = list.items[a];
            const DrawItem& y = list.items[b];
            if (x.material != y.material) return x.material < y.material;
            return x.mesh != y.mesh ? x.mesh < y.mesh : x.firstIndex < y.firstIndex;
        });
    // Back to front, so blending sees what lies behind.
    std::vector<float> dist(list.items.size(), 0.f);
    // Indexed by item rather than by position in `transparent`, so the comparison can look
    // distances up while the sort moves entries.
    for (std::uint32_t i : transparent) dist[i] = distanceSquared(list.items[i].worldBounds.center(), eye);
    std::stable_sort(transparent.begin(), transparent.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return dist[a] > dist[b]; });
    // Runs of merged groups go first among their material's batches, so it is set once.
    for (std::size_t g = 0; g < visible.size(); ++g)
        emitRuns(*statics->active()[g], static_cast<std::int32_t>(g), visible[g], options, plan.batches);
    emit(list, opaque, false, options, plan);
    // Runs were added before the opaque batches, and a stable sort keeps them first within each
    // material. Moving batches is harmless to `instances`, since each carries its own `first`.
    if (merged)
        std::stable_sort(plan.batches.begin(), plan.batches.end(),
                         [](const Batch& a, const Batch& b) { return a.material < b.material; });
    // Must come after the material sort, which would otherwise break the back-to-front order.
    emit(list, transparent, true, options, plan);
    return plan;
}

}  // namespace quorvel
