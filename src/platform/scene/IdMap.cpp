/*
 * Maps id text to scene objects through a vector of entries, a probed table of indices into it, a
 * bit filter and a ring of up to eight table writes still to be made. An insert asks the filter
 * first: a "no" skips the search and queues the write, a "maybe" searches at once. The ring must
 * be emptied before a search, since an entry waiting there is not yet in the table.
 */
#include "platform/scene/IdMap.h"

#include <cstring>
#include <functional>

#include "platform/core/SceneObject.h"

namespace quorvel {

std::uint32_t IdMap::hashOf(std::string_view id) {
    const std::uint64_t h = std::hash<std::string_view>()(id);
    const auto folded = static_cast<std::uint32_t>(h ^ (h >> 32));
    // Zero is never returned, so a caller can keep 0 for "no id", as FieldValue::idHash does.
    return folded == 0 ? 1 : folded;
}

void IdMap::reserve(std::size_t ids) {
    entries_.reserve(ids);
    // For 100 ids the loop stops at 256, the first power of two that is at least 200; the filter
    // then gets 32 words.
    std::size_t capacity = 16;
    while (capacity < ids * 2) capacity *= 2;
    if (capacity > table_.size()) rehash(capacity);
}

void IdMap::rehash(std::size_t capacity) {
    deferredCount_ = 0;  // every entry is placed below
    table_.assign(capacity, Slot{});
    filter_.assign(capacity / 8, 0);
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        place(Slot{static_cast<std::uint32_t>(e + 1), entries_[e].hash});
        addToFilter(entries_[e].hash);
    }
}

// Two bits in one 64-bit word: one cache line read per question.
bool IdMap::mayHold(std::uint32_t hash) const {
    const std::uint64_t word = filter_[(hash * 0x9E3779B1u) & (filter_.size() - 1)];
    const std::uint64_t bits = (1ull << (hash >> 26)) | (1ull << ((hash >> 20) & 63));
    return (word & bits) == bits;
}

void IdMap::addToFilter(std::uint32_t hash) {
    filter_[(hash * 0x9E3779B1u) & (filter_.size() - 1)] |= (1ull << (hash >> 26)) | (1ull << ((hash >> 20) & 63));
}

// Compares no ids, so the caller must know the id is new. The loop ends because the table is at
// most half full.
void IdMap::place(Slot slot) const {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (table_[i].entry != 0) i = (i + 1) & mask;
    table_[i] = slot;
}

void IdMap::placeDeferred() const {
    for (; deferredCount_ > 0; --deferredCount_, deferredHead_ = (deferredHead_ + 1) % kDeferred)
        place(deferred_[deferredHead_]);
}

void IdMap::prefetch(std::uint32_t hash) const {
    if (!table_.empty()) __builtin_prefetch(&table_[hash & (table_.size() - 1)]);
}

std::size_t IdMap::positionOf(std::string_view id, std::uint32_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = table_[i];
        if (slot.entry == 0) return i;
        if (slot.hash != hash) continue;
        const Entry& e = entries_[slot.entry - 1];
        if (e.length == id.size() && e.id() == id) return i;
    }
}

bool IdMap::insert(std::string_view id, SceneObject& object) {
    // The ninth id makes 18 > 16 and doubles the table to 32. This comes before the entry is
    // appended, or rehash would place it and the code below would place it again.
    if ((entries_.size() + 1) * 2 > table_.size()) rehash(table_.empty() ? 16 : table_.size() * 2);
    const std::uint32_t hash = hashOf(id);
    const bool known = mayHold(hash);
    std::size_t at = 0;
    if (known) {
        placeDeferred();
        at = positionOf(id, hash);
        if (const std::uint32_t slot = table_[at].entry; slot != 0) {
            Entry& e = entries_[slot - 1];
            // Entries are not removed when their object dies, so the same id takes over the old
            // entry and its table slot.
            if (e.object.get()) return false;
            e.object = Ref<SceneObject>(&object);
            return true;
        }
    }
    addToFilter(hash);
    Entry& e = entries_.emplace_back();
    e.hash = hash;
    e.length = static_cast<std::uint32_t>(id.size());
    if (id.size() <= kInline)
        std::memcpy(e.text, id.data(), id.size());
    else
        e.far = id.data();
    e.object = Ref<SceneObject>(&object);
    const Slot slot{static_cast<std::uint32_t>(entries_.size()), hash};
    if (known) {
        table_[at] = slot;
        return true;
    }
    // Written kDeferred inserts from now; its first slot is on its way meanwhile.
    __builtin_prefetch(&table_[hash & (table_.size() - 1)], 1);
    // With the ring full, the oldest slot goes into the table and the new one takes its cell; the
    // count stays at eight.
    if (deferredCount_ == kDeferred) {
        place(deferred_[deferredHead_]);
        deferred_[deferredHead_] = slot;
        deferredHead_ = (deferredHead_ + 1) % kDeferred;
    } else {
        deferred_[(deferredHead_ + deferredCount_++) % kDeferred] = slot;
    }
    return true;
}

SceneObject* IdMap::find(std::string_view id) const {
    if (table_.empty()) return nullptr;
    placeDeferred();
    const std::uint32_t slot = table_[positionOf(id, hashOf(id))].entry;
    return slot != 0 ? entries_[slot - 1].object.get() : nullptr;
}

}  // namespace quorvel
