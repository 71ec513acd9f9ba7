/*
 * Hands out slots for live targets and recycles them through a free list. Releasing a slot bumps
 * its generation, so handles kept from the previous occupant stop matching in resolve() even after
 * the index is reused.
 */
#include "platform/core/HandleTable.h"

#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace quorvel {

HandleTable& HandleTable::get() {
    static HandleTable table;
    return table;
}

Handle HandleTable::allocate(void* target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // The constructor fills slot 0, so the first index handed out here is 1.
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].target = target;
    return {index, slots_[index].generation};
}

void HandleTable::release(Handle h) {
    if (h.index == 0 || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    // A repeated release stops here, so one index does not enter free_ twice.
    if (s.generation != h.generation) return;
    s.target = nullptr;
    ++s.generation;
    if (s.generation == 0) s.generation = 1;  // never hand out generation 0 again
    free_.push_back(h.index);
}

}  // namespace quorvel

namespace quorvel {
void reportEmptyRef(std::string_view who, std::string_view what) {
    if (what.empty())
        logError(who, ": empty reference");
    else
        logError(who, ": empty reference '", what, "'");
}
}  // namespace quorvel
