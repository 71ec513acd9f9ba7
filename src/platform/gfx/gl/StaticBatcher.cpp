#include "platform/gfx/gl/StaticBatcher.h"

#include <algorithm>
#include <tuple>

namespace quorvel {
namespace {

// Spreads the low 10 bits of v to every third bit.
std::uint32_t spread(std::uint32_t v) {
    v &= 0x3ff;
    v = (v | (v << 16)) & 0x030000ff;
    v = (v | (v << 8)) & 0x0300f00f;
    v = (v | (v << 4)) & 0x030c30c3;
    v = (v | (v << 2)) & 0x09249249;
    return v;
}

// Z-order of the box centres, so members close in space are close in the index
// buffer and what the camera sees tends to be a few long runs.
void orderInSpace(std::vector<std::uint32_t>& items, const RenderList& list) {
    Vec3 lo(1e30f), hi(-1e30f);
    for (std::uint32_t i : items) {
        const Vec3 c = list.items[i].worldBounds.center();
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    const Vec3 extent = glm::max(hi - lo, Vec3(1e-6f));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed;
    keyed.reserve(items.size());
    for (std::uint32_t i : items) {
        const Vec3 t = glm::clamp((list.items[i].worldBounds.center() - lo) / extent, Vec3(0), Vec3(1)) * 1023.f;
        const std::uint32_t code = spread(static_cast<std::uint32_t>(t.x)) |
                                   (spread(static_cast<std::uint32_t>(t.y)) << 1) |
                                   (spread(static_cast<std::uint32_t>(t.z)) << 2);
        keyed.emplace_back(code, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < keyed.size(); ++k) items[k] = keyed[k].second;
}

bool indicesInside(const DrawMesh& m) {
    return std::all_of(m.indices.begin(), m.indices.end(), [&](std::uint32_t i) { return i < m.positions.size(); });
}

ItemKey keyOf(const DrawItem& item) { return {item.key, item.subMesh}; }

}  // namespace

DrawMesh StaticGroup::mesh() const {
    DrawMesh d;
    d.key = this;
    d.version = version;
    d.positions = positions;
    d.normals = normals;
    d.uvs = uvs;
    d.indices = indices;
    return d;
}

void StaticBatcher::clear() {
    tracks_.clear();
    itemTracks_.clear();
    lastTracks_.clear();
    groups_.clear();
    slots_.clear();
    active_.clear();
}

void StaticBatcher::update(const RenderList& list) {
    ++frame_;
    slots_.assign(list.items.size(), StaticSlot{});
    itemTracks_.assign(list.items.size(), nullptr);
    active_.clear();

    std::map<GroupKey, std::vector<std::uint32_t>> candidates;
    for (std::uint32_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (!item.key || item.mesh >= list.meshes.size() || item.material >= list.materials.size()) continue;
        const DrawMesh& mesh = list.meshes[item.mesh];
        const DrawMaterial& material = list.materials[item.material];
        // Transparent items draw back to front one by one; keyless ones cannot be followed; skinned ones move.
        if (material.transparent || !material.key || !mesh.key || !item.palette.empty()) continue;
        const std::span<const std::uint32_t> range = itemIndices(item, mesh);
        const auto first = static_cast<std::uint32_t>(range.data() - mesh.indices.data());
        const auto count = static_cast<std::uint32_t>(range.size());
        const ItemKey key = keyOf(item);
        Track* hint = i < lastTracks_.size() ? lastTracks_[i] : nullptr;
        if (!hint || !(hint->key == key)) {
            hint = &tracks_[key];
            hint->key = key;
        }
        Track& t = *hint;
        itemTracks_[i] = hint;
        if (t.lastFrame == frame_) {  // two items under one key: neither can be told apart
            t.still = 0;
            continue;
        }
        const bool same = t.lastFrame + 1 == frame_ && t.model == item.model && t.mesh == mesh.key &&
                          t.meshVersion == mesh.version && t.vertices == mesh.positions.size() &&
                          t.indices == mesh.indices.size() && t.firstIndex == first && t.indexCount == count &&
                          t.material == material.key &&
                          t.castShadows == item.castShadows;
        if (same) {
            t.still = std::min(t.still + 1, kMaxSettleFrames);
        } else {
            if (t.merged) t.needed = std::min(t.needed * 2, kMaxSettleFrames);
            t.merged = false;
            t.still = 0;
            ++t.epoch;
            t.model = item.model;
            t.mesh = mesh.key;
            t.meshVersion = mesh.version;
            t.vertices = mesh.positions.size();
            t.indices = mesh.indices.size();
            t.firstIndex = first;
            t.indexCount = count;
            t.material = material.key;
            t.castShadows = item.castShadows;
        }
        t.lastFrame = frame_;
        if (t.still >= t.needed) candidates[{material.key, item.castShadows}].push_back(i);
    }

    for (auto& candidate : candidates) {
        // Named, not bound: lambdas below capture them (clang 14 cannot capture bindings).
        const auto& key = candidate.first;
        auto& items = candidate.second;
        // A key that came twice this frame was reset by its second item: not merged.
        std::erase_if(items, [&](std::uint32_t i) { return trackOf(i)->still == 0; });
        // One mesh (and range) only: instancing already draws it in one call.
        auto shape = [&](std::uint32_t i) {
            const Track& t = *trackOf(i);
            return std::tuple(t.mesh, t.firstIndex, t.indexCount);
        };
        if (items.empty() ||
            std::all_of(items.begin(), items.end(), [&](std::uint32_t i) { return shape(i) == shape(items[0]); }))
            continue;
        StaticGroup& group = groups_[key];
        if (!reusable(group, items, list)) rebuild(group, items, list);
        group.material = list.items[items[0]].material;
        group.lastUsed = frame_;
        const auto id = static_cast<std::int32_t>(active_.size());
        active_.push_back(&group);
        for (std::uint32_t i : items) {
            const StaticGroup::Built& b = group.built.at(keyOf(list.items[i]));
            if (b.member < 0) continue;
            slots_[i] = {id, static_cast<std::uint32_t>(b.member)};
            trackOf(i)->merged = true;
        }
    }
    std::erase_if(groups_, [&](const auto& g) { return g.second.lastUsed != frame_; });
    // Only tracks unseen this frame go, and no item of this frame points at one.
    if (frame_ % 256 == 0) std::erase_if(tracks_, [&](const auto& t) { return t.second.lastFrame < frame_ - 1; });
    lastTracks_.swap(itemTracks_);
}

// The group was built from every candidate as it is now; items that have gone
// are skipped when drawing, until they are half of what it was built from.
bool StaticBatcher::reusable(const StaticGroup& group, const std::vector<std::uint32_t>& items,
                             const RenderList& list) const {
    if (group.built.empty() || items.size() * 2 < group.built.size()) return false;
    for (std::uint32_t i : items) {
        auto it = group.built.find(keyOf(list.items[i]));
        if (it == group.built.end() || it->second.epoch != trackOf(i)->epoch) return false;
    }
    return true;
}

void StaticBatcher::rebuild(StaticGroup& group, std::vector<std::uint32_t>& items, const RenderList& list) {
    ++rebuilds_;
    group.version = ++nextVersion_;
    group.positions.clear();
    group.normals.clear();
    group.uvs.clear();
    group.indices.clear();
    group.members.clear();
    group.built.clear();
    orderInSpace(items, list);
    constexpr std::uint32_t kUnmapped = 0xffffffffu;
    std::vector<std::uint32_t> remap;
    for (std::uint32_t i : items) {
        const DrawItem& item = list.items[i];
        const DrawMesh& mesh = list.meshes[item.mesh];
        StaticGroup::Built& built = group.built[keyOf(item)];
        built.epoch = trackOf(i)->epoch;
        // A broken mesh stays out, so it is reported where it is drawn on its own.
        if (!indicesInside(mesh)) continue;
        // Only the vertices this item's range uses (a sub-mesh of a bigger mesh), in first-use order.
        const std::span<const std::uint32_t> range = itemIndices(item, mesh);
        remap.assign(mesh.positions.size(), kUnmapped);
        std::size_t used = 0;
        for (std::uint32_t index : range)
            if (remap[index] == kUnmapped) remap[index] = static_cast<std::uint32_t>(used++);
        if (group.positions.size() + used > kMaxGroupVertices) continue;
        const auto base = static_cast<std::uint32_t>(group.positions.size());
        group.positions.resize(base + used);
        group.normals.resize(base + used);
        group.uvs.resize(base + used);
        // As the vertex shader would: normals through the model's upper 3x3, the shader normalises.
        const glm::mat3 turn(item.model);
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            if (remap[v] == kUnmapped) continue;
            const std::size_t at = base + remap[v];
            group.positions[at] = Vec3(item.model * Vec4(mesh.positions[v], 1));
            group.normals[at] = turn * (v < mesh.normals.size() ? mesh.normals[v] : kUp);
            group.uvs[at] = v < mesh.uvs.size() ? mesh.uvs[v] : Vec2(0);
        }
        StaticGroup::Member member;
        member.firstIndex = static_cast<std::uint32_t>(group.indices.size());
        member.indexCount = static_cast<std::uint32_t>(range.size());
        for (std::uint32_t index : range) group.indices.push_back(base + remap[index]);
        built.member = static_cast<std::int32_t>(group.members.size());
        group.members.push_back(member);
    }
}

}  // namespace quorvel
