#pragma once
// PairTable: what is tracked for each pair of colliders in touch, found again every step. An
// open-addressed table (linear probing) of 8-byte keys beside the values, each value stamped with
// the step it was last seen in: a step's lookups read one small key array, and the pairs left
// unseen end in the order they began, whatever the keys hash to.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvel {

template <class Value>
class PairTable {
public:
    struct Slot {
        Value value{};
        std::uint32_t seen = 0;   // the step it was last seen in
        std::uint64_t order = 0;  // when it began: ended pairs are handed out oldest first
    };

    // The slot under `key` (never 0), made with `value` when the pair is new, which
    // `added` tells. Added pairs count as seen this step. Valid until the next add or removal.
    Slot& findOrAdd(std::uint64_t key, Value value, bool& added) {
        if ((count_ + 1) * 2 > keys_.size()) grow();
        std::size_t i = home(key);
        while (keys_[i] != 0) {
            if (keys_[i] == key) {
                added = false;
                return slots_[i];
            }
            i = (i + 1) & mask();
        }
        keys_[i] = key;
        slots_[i] = Slot{std::move(value), stamp_, nextOrder_++};
        ++count_;
        added = true;
        return slots_[i];
    }

    Slot* find(std::uint64_t key) {
        const std::size_t i = indexOf(key);
        return i == kNone ? nullptr : &slots_[i];
    }

    // Marks the slot seen in this step; false when it already was.
    bool markSeen(Slot& s) {
        if (s.seen == stamp_) return false;
        s.seen = stamp_;
        return true;
    }

    // Ends the step: pairs not seen in it are removed and handed to `ended` (value) oldest first.
    template <class F>
    void endStep(F&& ended) {
        ending_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != 0 && slots_[i].seen != stamp_) ending_.push_back({slots_[i].order, keys_[i]});
        std::sort(ending_.begin(), ending_.end());
        for (const auto& [order, key] : ending_) {
            const std::size_t i = indexOf(key);
            Value value = std::move(slots_[i].value);
            erase(i);
            ended(value);
        }
        ++stamp_;
    }

    // Removes every pair whose value `drop` accepts, without telling anyone.
    template <class F>
    void removeIf(F&& drop) {
        ending_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != 0 && drop(slots_[i].value)) ending_.push_back({0, keys_[i]});
        for (const auto& [order, key] : ending_) erase(indexOf(key));
    }

    std::size_t size() const { return count_; }

private:
    static constexpr std::size_t kNone = ~std::size_t(0);

    std::size_t mask() const { return keys_.size() - 1; }
    // Fibonacci hashing: keys are two small handle indices, so their low bits alone cluster.
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    std::size_t indexOf(std::uint64_t key) const {
        if (count_ == 0) return kNone;
        for (std::size_t i = home(key); keys_[i] != 0; i = (i + 1) & mask())
            if (keys_[i] == key) return i;
        return kNone;
    }

    // Backward-shift deletion: later keys of the run move up so no probe meets a hole early.
    void erase(std::size_t hole) {
        for (std::size_t j = (hole + 1) & mask(); keys_[j] != 0; j = (j + 1) & mask()) {
            const std::size_t h = home(keys_[j]);
            // The key at j may fill the hole unless its home lies cyclically in (hole, j].
            const bool staysPut = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
            if (staysPut) continue;
            keys_[hole] = keys_[j];
            slots_[hole] = std::move(slots_[j]);
            hole = j;
        }
        keys_[hole] = 0;
        slots_[hole] = Slot{};
        --count_;
    }

    void grow() {
        const std::size_t size = keys_.empty() ? 64 : keys_.size() * 2;
        std::vector<std::uint64_t> keys(size, 0);
        std::vector<Slot> slots(size);
        keys.swap(keys_);
        slots.swap(slots_);
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1) --shift_;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == 0) continue;
            std::size_t j = home(keys[i]);
            while (keys_[j] != 0) j = (j + 1) & mask();
            keys_[j] = keys[i];
            slots_[j] = std::move(slots[i]);
        }
    }

    std::vector<std::uint64_t> keys_;  // 0: empty
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;
    std::uint32_t stamp_ = 1;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ending_;  // (order, key), kept for its storage
};

}  // namespace quorvel
