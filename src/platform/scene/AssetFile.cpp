#include "platform/scene/AssetFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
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
    // Directories are refused as well, and the error code keeps file system failures from
    // throwing.
    if (!fs::is_regular_file(path, ec)) {
        error = std::string(relative) + ": no such file";
        return {};
    }
    return path;
}

namespace {

// Strings whose text is on the heap (longer than the inline part), values and keys, in a
// document whose nodes are all arena memory: dropping it frees these and the arena's chunks
// instead of walking every node.
using HeapTexts = std::vector<const Json::string_t*>;

// Builds the document as the library's own builder does, and on the way counts nesting (a
// hostile depth is refused during the parse instead of by a second walk over the whole
// document) and, when asked, notes the strings whose text went to the heap.
class DocumentBuilder {
public:
    DocumentBuilder(Json& root, HeapTexts* heapTexts) : root_(root), heapTexts_(heapTexts) {}
    bool tooDeep = false;
    // Heap memory the noted texts do not account for: a key given twice replaces (and frees)
    // its first value, binary bytes are the heap's.
    bool untracked = false;

    bool null() { return place(nullptr), true; }
    bool boolean(bool v) { return place(v), true; }
    bool number_integer(Json::number_integer_t v) { return place(v), true; }
    bool number_unsigned(Json::number_unsigned_t v) { return place(v), true; }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return place(v), true; }
    bool string(Json::string_t& v) {
        note(*place(v)->get_ptr<const Json::string_t*>());
        return true;
    }
    bool binary(Json::binary_t& v) {
        untracked = true;
        return place(std::move(v)), true;
    }
    bool start_object(std::size_t) {
        if (!deeper()) return false;
        stack_.push_back(place(Json::value_t::object));
        return true;
    }
    bool start_array(std::size_t) {
        if (!deeper()) return false;
        stack_.push_back(place(Json::value_t::array));
        return true;
    }
    bool key(Json::string_t& k) {
        auto [it, fresh] = stack_.back()->get_ptr<Json::object_t*>()->try_emplace(k);
        if (fresh)
            note(it->first);
        else
            untracked = true;
        element_ = &it->second;
        return true;
    }
    bool end_object() { return --depth_, stack_.pop_back(), true; }
    bool end_array() { return --depth_, stack_.pop_back(), true; }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;  // as the library's builder does: parseInto reports it
    }

private:
    template <class Value>
    Json* place(Value&& v) {
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(v));
            return &root_;
        }
        Json* parent = stack_.back();
        if (auto* array = parent->get_ptr<Json::array_t*>()) return &array->emplace_back(std::forward<Value>(v));
        *element_ = Json(std::forward<Value>(v));
        return element_;
    }
    void note(const Json::string_t& s) {
        const auto* self = reinterpret_cast<const char*>(&s);
        if (heapTexts_ && (s.data() < self || s.data() >= self + sizeof(s))) heapTexts_->push_back(&s);
    }
    bool deeper() {
        tooDeep = ++depth_ > kMaxJsonDepth;
        return !tooDeep;
    }

    Json& root_;
    HeapTexts* heapTexts_;
    std::vector<Json*> stack_;
    Json* element_ = nullptr;
    std::size_t depth_ = 0;
};

// Reads the rest of a text for its syntax only, keeping the library's message.
struct SyntaxOnly {
    std::string message;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
    bool string(Json::string_t&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(Json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        message = e.what();
        return false;
    }
};

bool parseInto(Json& out, std::string_view text, std::string_view label, std::string& error,
               HeapTexts* heapTexts = nullptr, bool* untracked = nullptr) {
    DocumentBuilder builder(out, heapTexts);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        error = std::string(label) + ": malformed JSON: " + e.what();
        return false;
    }
    // The JSON library copies, compares and prints recursively; a hostile file must not
    // reach that with a nesting that would exhaust the stack. Broken syntax further on is
    // reported first, as when the depth was measured after a whole parse.
    if (builder.tooDeep) {
        SyntaxOnly syntax;
        if (!Json::sax_parse(text.begin(), text.end(), &syntax) && !syntax.message.empty())
            error = std::string(label) + ": malformed JSON: " + syntax.message;
        else
            error = std::string(label) + ": JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        out = Json();
        return false;
    }
    if (untracked) *untracked = builder.untracked;
    return true;
}

// A file's bytes, read once into a buffer sized from the file and left uninitialised before
// the read: zeroing a scene file's megabytes first was a second pass over fresh memory.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

std::optional<FileText> readFileText(const std::string& path, std::string_view label, std::string& error) {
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
    FileText text;
    text.bytes.reset(new char[static_cast<std::size_t>(size)]);
    in.read(text.bytes.get(), static_cast<std::streamsize>(size));
    // A file that shrank since its size was read parses as what was read, as before.
    text.size = static_cast<std::size_t>(in.gcount());
    return text;
}

// The arena is declared first so it goes last, after every node of the root. A document
// that parsed whole is arena memory but for the noted heap texts, and is const from then on:
// it drops by freeing those and the chunks, without visiting a node.
struct ArenaDocument {
    DocumentArena arena;
    HeapTexts heapTexts;
    bool walkOnDrop = true;
    union {
        Json root;
    };
    ArenaDocument() : root() {}
    ~ArenaDocument() {
        if (walkOnDrop) {
            std::destroy_at(&root);
            return;
        }
        for (const Json::string_t* s : heapTexts) std::destroy_at(s);
    }
    ArenaDocument(const ArenaDocument&) = delete;
    ArenaDocument& operator=(const ArenaDocument&) = delete;
};

}  // namespace

std::optional<Json> parseJsonText(std::string_view text, std::string_view label, std::string& error) {
    std::optional<Json> doc(std::in_place);
    if (!parseInto(*doc, text, label, error)) return std::nullopt;
    return doc;
}

std::shared_ptr<const Json> parseJsonDocument(std::string_view text, std::string_view label, std::string& error) {
    auto held = std::make_shared<ArenaDocument>();
    bool untracked = false;
    {
        DocumentArena::Use use(held->arena);
        if (!parseInto(held->root, text, label, error, &held->heapTexts, &untracked)) return nullptr;
    }
    held->walkOnDrop = untracked;
    // Shares ownership of the arena: the root cannot outlive its nodes.
    return std::shared_ptr<const Json>(held, &held->root);
}

std::optional<Json> readJsonFile(const std::string& path, std::string_view label, std::string& error) {
    const auto text = readFileText(path, label, error);
    if (!text) return std::nullopt;
    return parseJsonText(text->view(), label, error);
}

std::shared_ptr<const Json> readJsonDocument(const std::string& path, std::string_view label, std::string& error) {
    const auto text = readFileText(path, label, error);
    if (!text) return nullptr;
    return parseJsonDocument(text->view(), label, error);
}

std::shared_ptr<const Json> readAssetDocument(std::string_view relative, std::string& error) {
    const std::string path = locateAssetFile(relative, error);
    if (path.empty()) return nullptr;
    return readJsonDocument(path, relative, error);
}

std::optional<Json> readAssetJson(std::string_view relative, std::string& error) {
    const std::string path = locateAssetFile(relative, error);
    if (path.empty()) return std::nullopt;
    // Passes the relative name as label, so messages show that instead of the resolved path.
    return readJsonFile(path, relative, error);
}

}  // namespace quorvel
