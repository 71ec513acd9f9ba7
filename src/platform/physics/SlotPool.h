#pragma once
// Slots for what a physics wrapper owns: index 0 means "none" and freed slots are reused,
// so components keep a small index instead of a pointer into the wrapper.
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

template <class T>
class SlotPool {
public:
    SlotPool() { slots_.emplace_back(); }

    std::uint32_t add(std::unique_ptr<T> item) {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[slot] = std::move(item);
        return slot;
    }
    T* get(std::uint32_t slot) const { return slot > 0 && slot < slots_.size() ? slots_[slot].get() : nullptr; }
    void remove(std::uint32_t slot) {
        if (!get(slot)) return;
        slots_[slot].reset();
        free_.push_back(slot);
    }
    // Slots in use.
    std::size_t size() const { return slots_.size() - 1 - free_.size(); }
    // One past the highest slot; empty slots read as null.
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(slots_.size()); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    std::vector<std::unique_ptr<T>> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace quorvel
