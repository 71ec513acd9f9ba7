#include "platform/scene/AssetFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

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

namespace {

// Deepest nesting of arrays and objects, found without recursion.
std::size_t nestingDepth(const Json& root) {
    std::size_t deepest = 0;
    std::vector<std::pair<const Json*, std::size_t>> todo{{&root, 1}};
    while (!todo.empty()) {
        auto [j, depth] = todo.back();
        todo.pop_back();
        if (!j->is_structured()) continue;
        deepest = std::max(deepest, depth);
        for (const auto& child : *j) todo.emplace_back(&child, depth + 1);
    }
    return deepest;
}

}  // namespace

namespace {

bool parseInto(Json& out, std::string_view text, std::string_view label, std::string& error) {
    try {
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        error = std::string(label) + ": malformed JSON: " + e.what();
        return false;
    }
    // The JSON library copies, compares and prints recursively; a hostile file must not
    // reach that with a nesting that would exhaust the stack.
    if (nestingDepth(out) > kMaxJsonDepth) {
        error = std::string(label) + ": JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    return true;
}

std::optional<std::string> readFileText(const std::string& path, std::string_view label, std::string& error) {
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
    return text;
}

// The arena is declared first so it goes last, after every node of the root.
struct ArenaDocument {
    DocumentArena arena;
    Json root;
};

}  // namespace

std::optional<Json> parseJsonText(std::string_view text, std::string_view label, std::string& error) {
    std::optional<Json> doc(std::in_place);
    if (!parseInto(*doc, text, label, error)) return std::nullopt;
    return doc;
}

std::shared_ptr<const Json> parseJsonDocument(std::string_view text, std::string_view label, std::string& error) {
    auto held = std::make_shared<ArenaDocument>();
    {
        DocumentArena::Use use(held->arena);
        if (!parseInto(held->root, text, label, error)) return nullptr;
    }
    // Shares ownership of the arena: the root cannot outlive its nodes.
    return std::shared_ptr<const Json>(held, &held->root);
}

std::optional<Json> readJsonFile(const std::string& path, std::string_view label, std::string& error) {
    const auto text = readFileText(path, label, error);
    if (!text) return std::nullopt;
    return parseJsonText(*text, label, error);
}

std::shared_ptr<const Json> readJsonDocument(const std::string& path, std::string_view label, std::string& error) {
    const auto text = readFileText(path, label, error);
    if (!text) return nullptr;
    return parseJsonDocument(*text, label, error);
}

std::shared_ptr<const Json> readAssetDocument(std::string_view relative, std::string& error) {
    const std::string path = locateAssetFile(relative, error);
    if (path.empty()) return nullptr;
    return readJsonDocument(path, relative, error);
}

std::optional<Json> readAssetJson(std::string_view relative, std::string& error) {
    const std::string path = locateAssetFile(relative, error);
    if (path.empty()) return std::nullopt;
    return readJsonFile(path, relative, error);
}

}  // namespace quorvel
