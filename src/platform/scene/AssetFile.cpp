#include "platform/scene/AssetFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Assets.h"

namespace quorvel {

std::string locateAssetFile(std::string_view relative, std::string& error) {
    namespace fs = std::filesystem;
    std::string why;
    std::string path = Assets::get().resolvePath(relative, why);
    if (path.empty()) {
        error = std::string(relative) + ": " + why;
        return {};
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = std::string(relative) + ": no such file";
        return {};
    }
    return path;
}

std::optional<Json> parseJsonText(std::string_view text, std::string_view label, std::string& error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = std::string(label) + ": malformed JSON: " + e.what();
        return std::nullopt;
    }
}

std::optional<Json> readJsonFile(const std::string& path, std::string_view label, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        error = std::string(label) + ": cannot read: " + ec.message();
        return std::nullopt;
    }
    // Checked before reading, so a huge file costs nothing.
    if (size > kMaxAssetFileBytes) {
        error = std::string(label) + ": file is " + std::to_string(size) + " bytes, over the limit of " +
                std::to_string(kMaxAssetFileBytes);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string(label) + ": cannot open";
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseJsonText(text, label, error);
}

std::optional<Json> readAssetJson(std::string_view relative, std::string& error) {
    const std::string path = locateAssetFile(relative, error);
    if (path.empty()) return std::nullopt;
    return readJsonFile(path, relative, error);
}

}  // namespace quorvel
