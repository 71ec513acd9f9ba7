#pragma once
// A scratch path for one benchmark process: the process id in the name keeps two
// runs of the same program (a CI run beside a developer's) out of each other's files.
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace quorvel::bench {

inline std::filesystem::path benchTempPath(std::string_view name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

}  // namespace quorvel::bench
