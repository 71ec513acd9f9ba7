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
    static constexpr std::size_t kNone = ~std::size_t(0);

    // The place of the pair under `key` (never 0), its value made by `make()` when the pair is new,
    // which `added` tells. Added pairs count as seen this step. Valid until the next add or removal.
    template <class Make>
    std::size_t findOrAdd(std::uint64_t key, Make&& make, bool& added) {
        if ((count_ + 1) * 2 > keys_.size()) grow();
        std::size_t i = home(key);
        while (keys_[i].key != 0) {
            if (keys_[i].key == key) {
                added = false;
                return i;
            }
            i = (i + 1) & mask();
        }
        keys_[i] = {key, stamp_};
        values_[i] = {make(), nextOrder_++};
        ++count_;
        ++seenNow_;
        added = true;
        return i;
    }

    // The place of the pair under `key`, or kNone.
    std::size_t find(std::uint64_t key) const {
        if (count_ == 0) return kNone;
        for (std::size_t i = home(key); keys_[i].key != 0; i = (i + 1) & mask())
            if (keys_[i].key == key) return i;
        return kNone;
    }

    Value& value(std::size_t at) { return values_[at].value; }

    // Marks the pair seen in this step; false when it already was.
    bool markSeen(std::size_t at) {
        if (keys_[at].seen == stamp_) return false;
        keys_[at].seen = stamp_;
        ++seenNow_;
        return true;
    }

    // Ends the step: pairs not seen in it are removed and handed to `ended` (value) oldest first.
    template <class F>
    void endStep(F&& ended) {
        ending_.clear();
        // Every pair seen again (a pile at rest): nothing to look for.
        if (seenNow_ != count_)
            for (std::size_t i = 0; i < keys_.size(); ++i)
                if (keys_[i].key != 0 && keys_[i].seen != stamp_) ending_.push_back({values_[i].order, keys_[i].key});
        std::sort(ending_.begin(), ending_.end());
        for (const auto& [order, key] : ending_) {
            const std::size_t i = find(key);
            Value value = std::move(values_[i].value);
            erase(i);
            ended(value);
        }
        ++stamp_;
        seenNow_ = 0;
    }

    // Removes every pair whose value `drop` accepts, without telling anyone.
    template <class F>
    void removeIf(F&& drop) {
        ending_.clear();
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i].key != 0 && drop(values_[i].value)) ending_.push_back({0, keys_[i].key});
        for (const auto& [order, key] : ending_) erase(find(key));
    }

    std::size_t size() const { return count_; }

private:
    // A probe reads the key and its stamp from one line; the values are read only when needed.
    struct Key {
        std::uint64_t key = 0;    // 0: empty
        std::uint32_t seen = 0;   // the step it was last seen in
    };
    struct Held {
        Value value{};
        std::uint64_t order = 0;  // when it began: ended pairs are handed out oldest first
    };

    std::size_t mask() const { return keys_.size() - 1; }
    // Fibonacci hashing: keys are two small handle indices, so their low bits alone cluster.
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    // Backward-shift deletion: later keys of the run move up so no probe meets a hole early.
    void erase(std::size_t hole) {
        if (keys_[hole].seen == stamp_) --seenNow_;
        for (std::size_t j = (hole + 1) & mask(); keys_[j].key != 0; j = (j + 1) & mask()) {
            const std::size_t h = home(keys_[j].key);
            // The key at j may fill the hole unless its home lies cyclically in (hole, j].
            const bool staysPut = hole < j ? (h > hole && h <= j) : (h > hole || h <= j);
            if (staysPut) continue;
            keys_[hole] = keys_[j];
            values_[hole] = std::move(values_[j]);
            hole = j;
        }
        keys_[hole] = Key{};
        values_[hole] = Held{};
        --count_;
    }

    void grow() {
        const std::size_t size = keys_.empty() ? 64 : keys_.size() * 2;
        std::vector<Key> keys(size);
        std::vector<Held> values(size);
        keys.swap(keys_);
        values.swap(values_);
        shift_ = 64;
        for (std::size_t s = size; s > 1; s >>= 1) --shift_;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].key == 0) continue;
            std::size_t j = home(keys[i].key);
            while (keys_[j].key != 0) j = (j + 1) & mask();
            keys_[j] = keys[i];
            values_[j] = std::move(values[i]);
        }
    }

    std::vector<Key> keys_;
    std::vector<Held> values_;
    std::size_t count_ = 0;
    std::size_t seenNow_ = 0;  // pairs seen in this step
    unsigned shift_ = 64;
    std::uint32_t stamp_ = 1;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ending_;  // (order, key), kept for its storage
};

}  // namespace quorvel
