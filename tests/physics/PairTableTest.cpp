// The contact-pair table against a plain ordered map, over random steps in which many pairs
// appear and vanish at once (probe runs broken by removals, growth, wrap-around at the end).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "platform/physics/PairTable.h"

using namespace quorvel;

namespace {

// A plain reference for the table under test, driven with the same calls so that results can be
// compared after each one. A pair starts out seen, so it outlives the step it began in; after that
// it must be marked again in each step, or the next endStep removes it and reports its value.
struct Model {
    struct Pair {
        int value;
        std::uint64_t order;
        bool seen;
    };
    std::map<std::uint64_t, Pair> pairs;
    std::uint64_t nextOrder = 0;

    // An existing pair is left as it is, with its seen flag untouched, so the caller has to follow
    // up with markSeen. The order number advances only on a real insertion.
    bool findOrAdd(std::uint64_t key, int value) {
        auto [it, added] = pairs.try_emplace(key, Pair{value, nextOrder, true});
        if (added) ++nextOrder;
        return added;
    }
    // Returns true only for the first mark since the last endStep. The key must be present, as
    // at() throws otherwise.
    bool markSeen(std::uint64_t key) {
        Pair& p = pairs.at(key);
        const bool first = !p.seen;
        p.seen = true;
        return first;
    }
    std::vector<int> endStep() {
        std::vector<std::pair<std::uint64_t, int>> ended;
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (!it->second.seen) {
                ended.emplace_back(it->second.order, it->second.value);
                it = pairs.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
        // The map was walked in key order, so sorting by order number restores oldest first. Order
        // numbers are unique, so values never decide.
        std::sort(ended.begin(), ended.end());
        std::vector<int> values;
        for (const auto& e : ended) values.push_back(e.second);
        return values;
    }
};

// The smaller id goes in the high half, so both argument orders give one key: (2, 7) and (7, 2)
// are both 2 * 2^32 + 7.
std::uint64_t keyOf(std::uint32_t x, std::uint32_t y) { return std::uint64_t(std::min(x, y)) << 32 | std::max(x, y); }

TEST(PairTable, MatchesAnOrderedMapOverRandomSteps) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        PairTable<int> table;
        Model model;
        // Up to 45 * 44 / 2 = 990 pairs: the table grows past 1,024 slots and shrinks back in use.
        const std::uint32_t colliders = seed % 2 ? 45 : 12;
        std::vector<std::uint64_t> keys;
        for (std::uint32_t a = 1; a <= colliders; ++a)
            for (std::uint32_t b = a + 1; b <= colliders; ++b) keys.push_back(keyOf(a, b));
        int nextValue = 0;
        // A phase lasts 7 steps: steps 14 to 20 touch every pair, then step 21 touches none and
        // ends all that remain at once.
        for (int step = 0; step < 200; ++step) {
            // Phases: most pairs touching, a few, all at once, none at once.
            const double touch = std::array{0.9, 0.1, 1.0, 0.0, 0.5}[static_cast<std::size_t>(step / 7 % 5)];
            std::shuffle(keys.begin(), keys.end(), rng);
            std::bernoulli_distribution touched(touch), twice(0.2), drop(0.02);
            for (std::uint64_t key : keys) {
                if (!touched(rng)) continue;
                bool added = false;
                const std::size_t at = table.findOrAdd(key, [&] { return nextValue; }, added);
                ASSERT_EQ(added, model.findOrAdd(key, nextValue)) << "seed " << seed << " step " << step;
                // Advanced only after both sides have used the value, so each pair gets its own
                // number and a mix-up shows.
                if (added) ++nextValue;
                ASSERT_EQ(table.value(at), model.pairs.at(key).value);
                if (!added) {
                    ASSERT_EQ(table.markSeen(at), model.markSeen(key));
                }
                // New or just marked, the pair is already seen here, so another mark must report
                // false.
                if (twice(rng)) {
                    ASSERT_FALSE(table.markSeen(at));
                }
            }
            // Pairs not touched this step are still found until the step ends.
            for (int probe = 0; probe < 20; ++probe) {
                const std::uint64_t key = keys[rng() % keys.size()];
                const std::size_t at = table.find(key);
                ASSERT_EQ(at != PairTable<int>::kNone, model.pairs.count(key) == 1);
                if (at != PairTable<int>::kNone) {
                    ASSERT_EQ(table.value(at), model.pairs.at(key).value);
                }
            }
            if (drop(rng) || step % 50 == 49) {  // a collider leaves: its pairs go without an end
                const int cut = static_cast<int>(rng() % 3);
                // Runs before endStep with the same test on both sides, so the dropped pairs must
                // not show up among the ended ones.
                table.removeIf([&](int v) { return v % 3 == cut; });
                std::erase_if(model.pairs, [&](const auto& kv) { return kv.second.value % 3 == cut; });
            }
            std::vector<int> ended;
            table.endStep([&](int v) { ended.push_back(v); });
            ASSERT_EQ(ended, model.endStep()) << "seed " << seed << " step " << step;
            ASSERT_EQ(table.size(), model.pairs.size());
        }
    }
}

TEST(PairTable, EndsPairsOldestFirstWhateverTheirKeys) {
    PairTable<int> table;
    bool added = false;
    // Begun in this order; the keys sort and hash differently.
    const std::uint64_t keys[] = {keyOf(9, 40), keyOf(1, 2), keyOf(30, 31), keyOf(2, 7)};
    // Each value is its key's index. By key the order would be 1, 3, 0, 2.
    for (int i = 0; i < 4; ++i) table.findOrAdd(keys[i], [i] { return i; }, added);
    table.endStep([](int) { FAIL() << "all were seen in the step they began"; });
    // The endStep above cleared all the seen flags, so only pair 2 survives the next one.
    table.markSeen(table.find(keys[2]));
    std::vector<int> ended;
    table.endStep([&](int v) { ended.push_back(v); });
    EXPECT_EQ(ended, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(keys[1]), PairTable<int>::kNone);
    ASSERT_NE(table.find(keys[2]), PairTable<int>::kNone);
    EXPECT_EQ(table.value(table.find(keys[2])), 2);
}

}  // namespace
