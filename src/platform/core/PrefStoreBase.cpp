/*
 * Walks the map returned by all(), whose ordering fixes the line order, and writes ints in decimal
 * and strings unchanged.
 */
#include "platform/core/PrefStoreBase.h"

namespace quorvel {

std::string dumpPrefs(const PrefStoreBase& store) {
    std::string out;
    for (const auto& [key, value] : store.all()) {
        out += key;
        out += '=';
        if (const int* i = std::get_if<int>(&value))
            out += std::to_string(*i);
        else
            out += std::get<std::string>(value);
        out += '\n';
    }
    return out;
}

}  // namespace quorvel
