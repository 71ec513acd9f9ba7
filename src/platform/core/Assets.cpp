/*
 * Hands out shared assets by kind and name from one registry for the whole process, and turns
 * relative names into paths inside the assets folder. A kind's loader has to be registered before
 * anything of that kind can be loaded; a load tries the cache first and the loader second.
 */
#include "platform/core/Assets.h"

#include <filesystem>

#include "platform/core/Log.h"

namespace quorvel {

Assets& Assets::get() {
    static Assets assets;
    return assets;
}

void Assets::registerKind(std::string kind, Loader loader) { loaders_[std::move(kind)] = std::move(loader); }

bool Assets::hasKind(std::string_view kind) const { return loaders_.find(kind) != loaders_.end(); }

std::shared_ptr<const void> Assets::load(std::string_view kind, std::string_view name, std::string& error) {
    const std::string key = std::string(kind) + ":" + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto loader = loaders_.find(kind);
    if (loader == loaders_.end()) {
        error = "unknown asset kind \"" + std::string(kind) + "\"";
        return nullptr;
    }
    // A NUL would cut the path short at the file system, so the file opened would not match the
    // name in the cache key.
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        error = "empty or invalid asset name in \"" + key + "\"";
        return nullptr;
    }
    auto asset = loader->second(name, error);
    // Failures are not cached: a later load of the same name runs the loader again.
    if (asset) cache_[key] = asset;
    return asset;
}

std::string Assets::resolvePath(std::string_view relative, std::string& error) const {
    namespace fs = std::filesystem;
    const fs::path rel(relative);
    if (rel.is_absolute()) {
        error = "path \"" + std::string(relative) + "\" leaves assets/";
        return {};
    }
    // The error-code forms: a name the file system refuses (too long, say) is an error, not a throw.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::path(root_.empty() ? "." : root_), ec);
    const fs::path full = ec ? fs::path() : fs::weakly_canonical(base / rel, ec);
    if (ec) {
        error = "path \"" + outsideText(relative) + "\" cannot be resolved: " + ec.message();
        return {};
    }
    // Compares whole path components after ".." and links are resolved. With base /a/assets,
    // /a/assets2/x stops at "assets" and is refused, though a plain string prefix test would pass
    // it.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) {
        error = "path \"" + std::string(relative) + "\" leaves assets/";
        return {};
    }
    return full.string();
}

}  // namespace quorvel
