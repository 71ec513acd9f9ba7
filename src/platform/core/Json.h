#pragma once
// The engine's JSON value: nlohmann's, with its nodes from DocumentAllocator so a
// document can be parsed into an arena (platform/core/DocumentArena.h).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/DocumentArena.h"

namespace quorvel {

using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, double,
                                  DocumentAllocator>;

}  // namespace quorvel
