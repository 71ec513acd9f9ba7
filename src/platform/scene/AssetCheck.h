#pragma once
// `quorvel --check`: builds every scene and template of the assets folder in a
// scratch world (no hook runs), resolves every reference and runs the data
// checks components register; then imports every model of assets/models
// (errors name the file and the node).
#include <string>
#include <vector>

namespace quorvel {

struct CheckReport {
    int scenes = 0;
    int templates = 0;
    int models = 0;
    std::vector<std::string> errors;  // "<file>: <path>: <what>"
};

CheckReport checkAssets();

}  // namespace quorvel
