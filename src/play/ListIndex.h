#pragma once
// Stored level and loadout numbers are 1-based; the lists they pick from are
// 0-based. A number outside the list is bad data: one error line, and the
// first entry is used instead of reading past the list.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quorvel {

// Index for `stored` in a list of `count` entries; 0 (after an error line
// naming component, operation and value) when it lies outside 1..count.
// A loadout of 0 means the shop was never visited: pass zeroIsFirst.
int listIndexFor(int stored, std::size_t count, std::string_view component, std::string_view operation,
                 std::int64_t frame, bool zeroIsFirst = false);

// Counters that only grow stop at the int32 maximum.
inline int saturatingIncrement(int value) {
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

}  // namespace quorvel
