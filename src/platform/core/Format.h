#pragma once
// Text formatting for code above the engine layer: "{}" placeholders with the
// usual format options ("{:02}"), checked at compile time.
#include <string>
#include <utility>

#include <fmt/format.h>

namespace quorvel {

template <class... Args>
std::string formatText(fmt::format_string<Args...> pattern, Args&&... args) {
    return fmt::format(pattern, std::forward<Args>(args)...);
}

}  // namespace quorvel
