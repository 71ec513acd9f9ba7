#pragma once
// The key-value preference store as the world and the game see it.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quorvel {

using PrefValue = std::variant<int, std::string>;

class PrefStoreBase {
public:
    virtual ~PrefStoreBase() = default;
    // The stored int, or `absent` when the key is missing or holds a string.
    virtual int readInt(std::string_view key, int absent = 0) const = 0;
    // The stored string, or `absent` when missing or an int.
    virtual std::string readString(std::string_view key, std::string_view absent = {}) const = 0;
    virtual void writeInt(std::string_view key, int value) = 0;
    virtual void writeString(std::string_view key, std::string_view value) = 0;
    virtual bool has(std::string_view key) const = 0;
    // Every key with its value, sorted by key.
    virtual std::map<std::string, PrefValue> all() const = 0;
    // Makes this frame's writes durable (called at the end of every frame).
    virtual void commitFrame() = 0;
};

// key=value lines sorted by key, as `--dump-prefs` prints them.
std::string dumpPrefs(const PrefStoreBase& store);

}  // namespace quorvel
