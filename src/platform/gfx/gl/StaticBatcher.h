#pragma once
// Static batching. Opaque items that have kept their pose, mesh and material
// for a few frames are merged, per material, into one mesh in world space, so a
// material whose props use different meshes still draws in one call (one per
// run of visible members after culling). Items that move drop out and draw
// instanced; one that keeps coming and going waits longer each time before it
// is merged again, so a moving prop cannot make the group rebuild every frame.
// GL-free: the renderer uploads a group's mesh when its version changes.
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gfx/gl/RenderList.h"

namespace quorvel {

// An item from frame to frame: its renderer and which of its sub-meshes.
struct ItemKey {
    const void* key = nullptr;
    std::uint32_t subMesh = 0;
    bool operator==(const ItemKey&) const = default;
};
struct ItemKeyHash {
    std::size_t operator()(const ItemKey& k) const {
        return std::hash<const void*>()(k.key) ^ (static_cast<std::size_t>(k.subMesh) * 0x9e3779b97f4a7c15ull);
    }
};

struct StaticGroup {
    struct Member {
        std::uint32_t firstIndex = 0, indexCount = 0;
    };
    struct Built {
        std::uint64_t epoch = 0;   // the item's pose when the group was built
        std::int32_t member = -1;  // -1: left out (broken indices, or the group was full)
    };
    std::uint32_t material = 0;  // into this frame's RenderList::materials
    std::uint64_t version = 0;   // new geometry: a new number, never reused
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<Member> members;                   // in index order; neighbours in space sit close
    std::unordered_map<ItemKey, Built, ItemKeyHash> built;  // every item the group was built from
    std::int64_t lastUsed = 0;

    // The merged geometry as a mesh for the GPU cache (keyed by this group's address).
    DrawMesh mesh() const;
};

struct StaticSlot {
    std::int32_t group = -1;  // into StaticBatcher::active(); -1: drawn on its own
    std::uint32_t member = 0;
};

class StaticBatcher {
public:
    // Frames an item must stay unchanged before it is merged (doubled each time it leaves a group).
    static constexpr int kSettleFrames = 2;
    static constexpr int kMaxSettleFrames = 512;
    static constexpr std::size_t kMaxGroupVertices = std::size_t{1} << 20;

    // Once per frame, before planning: tracks the items by key and builds or keeps the groups.
    void update(const RenderList& list);
    // Per item of the last update's list.
    const std::vector<StaticSlot>& slots() const { return slots_; }
    const std::vector<const StaticGroup*>& active() const { return active_; }
    std::uint64_t rebuilds() const { return rebuilds_; }
    void clear();

private:
    struct Track {
        ItemKey key;
        Mat4 model{1};
        const void* mesh = nullptr;
        std::uint64_t meshVersion = 0;
        std::size_t vertices = 0, indices = 0;
        std::uint32_t firstIndex = 0, indexCount = 0;
        const void* material = nullptr;
        bool castShadows = true;
        std::int64_t lastFrame = -1;
        std::uint64_t epoch = 0;
        int still = 0;
        int needed = kSettleFrames;
        bool merged = false;
    };
    using GroupKey = std::pair<const void*, bool>;  // material, casts shadows

    bool reusable(const StaticGroup& group, const std::vector<std::uint32_t>& items, const RenderList& list) const;
    void rebuild(StaticGroup& group, std::vector<std::uint32_t>& items, const RenderList& list);

    // The track of an item in the list drawn, found through `tracks_` or the hint; null: not followed.
    Track* trackOf(std::uint32_t item) const { return itemTracks_[item]; }

    std::unordered_map<ItemKey, Track, ItemKeyHash> tracks_;  // its nodes stay put, so pointers hold
    // Per item of this frame's list and the last one's: lists keep their order from frame to
    // frame, so item i's track is usually the one item i had last time, found without hashing.
    std::vector<Track*> itemTracks_, lastTracks_;
    std::map<GroupKey, StaticGroup> groups_;
    std::vector<StaticSlot> slots_;
    std::vector<const StaticGroup*> active_;
    std::int64_t frame_ = 0;
    std::uint64_t nextVersion_ = 0;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace quorvel
