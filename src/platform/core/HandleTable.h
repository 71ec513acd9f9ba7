#pragma once
// Generational slots behind Ref<T>: a handle is (index, generation); it is
// valid while the slot's generation matches, so checking costs one compare.
#include <cstdint>
#include <vector>

namespace quorvel {

struct Handle {
    std::uint32_t index = 0;  // 0 is the null handle
    std::uint32_t generation = 0;
    friend bool operator==(const Handle&, const Handle&) = default;
};

class HandleTable {
public:
    static HandleTable& get();

    Handle allocate(void* target);
    void release(Handle h);
    void* resolve(Handle h) const {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.target : nullptr;
    }

private:
    HandleTable() { slots_.push_back({}); }
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace quorvel
