#pragma once
// The log: plain lines to standard error, optionally mirrored to a file with
// the frame number in front, and captured in memory for tests.
#include <fmt/format.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/EnumNames.h"

namespace quorvel {

class Log {
public:
    static Log& get();

    // Writes one line as given (no prefix, blanks kept). Control characters are
    // escaped as in outsideText() and a line over kLineLimit characters is clipped,
    // so one call is always one line of bounded length.
    void line(std::string_view text);
    static constexpr std::size_t kLineLimit = 2000;

    void setStderr(bool on) { toStderr_ = on; }
    // Mirror every line to a file, prefixed with "<frame> ". Returns false if it cannot be opened.
    bool openFile(const std::string& path);
    void closeFile();
    void setFrame(std::int64_t frame) { frame_ = frame; }

    // Capture lines in memory (tests). Captured lines are the plain lines, without frame prefix.
    void startCapture();
    std::vector<std::string> stopCapture();
    const std::vector<std::string>& captured() const { return captured_; }
    bool capturing() const { return capturing_; }
    void clearCaptured() { captured_.clear(); }

    // Called for every line (the trace writer and tools may listen).
    void setListener(std::function<void(std::string_view)> listener) { listener_ = std::move(listener); }

private:
    Log() = default;
    std::mutex mutex_;
    bool toStderr_ = true;
    std::FILE* file_ = nullptr;
    std::int64_t frame_ = 0;
    bool capturing_ = false;
    std::vector<std::string> captured_;
    std::function<void(std::string_view)> listener_;
};

// Outside text (a URL, a store page, a name from a scene or script file) as it may
// stand inside a log or trace line: control characters escaped ("\n", "\t",
// "\x1b"), and clipped after kOutsideTextLimit characters (UTF-8 sequences kept
// whole) with "..." appended. Callers wrap every such value with it.
inline constexpr std::size_t kOutsideTextLimit = 200;
std::string outsideText(std::string_view value, std::size_t limit = kOutsideTextLimit);
// Byte offset at which `value` is cut to keep `limit` characters, or npos when it fits.
std::size_t clipPoint(std::string_view value, std::size_t limit);
// True when `text` has no control character and at most `limit` bytes: written as it is.
bool fitsOneLine(std::string_view text, std::size_t limit);

// How a value reads in the log: booleans as "True"/"False", enumerations by
// name, numbers in decimal (floats in their shortest form), text as is.
template <class T>
std::string logText(const T& value) {
    using V = std::decay_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_enum_v<V>) {
        return std::string(enumName(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        return fmt::format("{}", value);
    }
}

// logInfo("Ammo decrease by ", count): the parts joined with nothing between them.
template <class... Parts>
void logInfo(const Parts&... parts) {
    std::string text;
    (text.append(logText(parts)), ...);
    Log::get().line(text);
}

// Engine-side diagnostics carry a prefix so readers can tell them from the game's own lines.
template <class... Parts>
void logError(const Parts&... parts) {
    std::string text = "error: ";
    (text.append(logText(parts)), ...);
    Log::get().line(text);
}

template <class... Parts>
void logWarning(const Parts&... parts) {
    std::string text = "warning: ";
    (text.append(logText(parts)), ...);
    Log::get().line(text);
}

}  // namespace quorvel
