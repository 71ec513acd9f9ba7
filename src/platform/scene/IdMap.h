#pragma once
// The "#id" table of one scene or template copy while it is built, sized from the
// load's estimate: a small open-addressed index over entries kept in insertion order.
// A lookup reads one index slot and one entry (short ids sit in the entry itself,
// longer ones point into the document, which outlives the build), where a node-based
// map reads a bucket, a node and the document's text, each a cache miss once a scene
// has many thousand objects.
//
// A scene's ids are almost all new, and the slot an insert would probe is a miss in a big
// table: a bit filter (16 bits an id, in cache) answers "new" at once, and the new id's
// slot is written a few inserts later, fetched ahead meanwhile. Only when the filter says
// "maybe" is the table searched there and then, so a duplicate is refused by the insert
// that brings it, as before.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace quorvel {

class IdMap {
public:
    // Room for `ids` entries without growing.
    void reserve(std::size_t ids);
    // False when a live object holds the id already (an entry whose object is gone is taken over).
    bool insert(std::string_view id, SceneObject& object);
    // The live object with that id, or null.
    SceneObject* find(std::string_view id) const;
    std::size_t size() const { return entries_.size(); }
    // Fetches the slot an id with this hash starts at, for a find soon after.
    void prefetch(std::uint32_t hash) const;
    static std::uint32_t hashOf(std::string_view id);

private:
    static constexpr std::size_t kInline = 16;
    struct Entry {
        std::uint32_t hash = 0;
        std::uint32_t length = 0;
        Ref<SceneObject> object;
        union {
            char text[kInline];
            const char* far;  // ids longer than kInline: the document's own text
        };
        std::string_view id() const { return {length <= kInline ? text : far, length}; }
    };
    // The table position holding `id`, or the empty one where it would go.
    std::size_t positionOf(std::string_view id, std::uint32_t hash) const;
    void rehash(std::size_t capacity);

    // Entries in insertion order (a scene's objects are looked up in about that order, so
    // they are read in sequence). The table, a power of two long and at most half full,
    // holds entry index + 1 (0: empty) beside the entry's hash, so probing past other ids
    // reads no entry: 8 bytes a slot, 2 MB for 100,000 ids.
    struct Slot {
        std::uint32_t entry = 0;
        std::uint32_t hash = 0;
    };
    std::vector<Entry> entries_;
    mutable std::vector<Slot> table_;  // a find first writes the deferred slots

    bool mayHold(std::uint32_t hash) const;
    void addToFilter(std::uint32_t hash);
    void place(Slot slot) const;  // into the first empty slot of its probe sequence
    void placeDeferred() const;   // every slot still to be written
    static constexpr std::size_t kDeferred = 8;
    std::vector<std::uint64_t> filter_;  // a power of two long, 8 bits a table slot
    // New entries whose slots are not written yet, oldest first from deferredHead_.
    mutable Slot deferred_[kDeferred] = {};
    mutable std::size_t deferredHead_ = 0, deferredCount_ = 0;
};

}  // namespace quorvel
