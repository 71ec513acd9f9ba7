#pragma once
// Upper bounds on what scene data may ask for, so a file that passes --check
// cannot make the game allocate without end (docs/scene-format.md lists them).
#include <cstddef>

namespace quorvel {

// Any text value: UI text, names, tags, ids, asset names.
inline constexpr std::size_t kMaxTextBytes = 16384;
// Any list field, unless its type sets its own (FieldSize).
inline constexpr std::size_t kMaxListEntries = 10000;

// A number field's allowed values, both ends included.
struct FieldRange {
    double min;
    double max;
};

// A list field's own largest size.
struct FieldSize {
    std::size_t maxEntries;
};

}  // namespace quorvel
