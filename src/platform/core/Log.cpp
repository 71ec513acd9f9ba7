/*
 * Turns text into single, bounded log lines and sends them to the enabled outputs. Log::line()
 * tests the text with fitsOneLine(), and only text that fails is rebuilt by outsideText(), which
 * asks clipPoint() where to cut. The finished line then goes to standard error, the file, the
 * capture buffer and the listener under one mutex, so lines from different threads do not mix.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace quorvel {

std::size_t clipPoint(std::string_view value, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(value[i]) & 0xC0) == 0x80;
        // Only bytes that start a character are counted, so the cut does not split a UTF-8
        // sequence: with limit 2, "aéb" is cut at byte 3, before the b.
        if (!continuation && characters++ == limit) return i;
    }
    return std::string_view::npos;
}

std::string outsideText(std::string_view value, std::size_t limit) {
    const std::size_t cut = clipPoint(value, limit);
    // Clipping comes before escaping, so the limit counts input characters and the result may be
    // longer: one escape byte becomes the four characters \x1b.
    if (cut != std::string_view::npos) value = value.substr(0, cut);
    std::string out;
    out.reserve(value.size() + 3);
    for (unsigned char c : value) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (cut != std::string_view::npos) out += "...";
    return out;
}

bool fitsOneLine(std::string_view text, std::size_t limit) {
    if (text.size() > limit) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

Log& Log::get() {
    static Log instance;
    return instance;
}

void Log::line(std::string_view raw) {
    std::string safe;
    // The quick test counts bytes but the clip counts characters, so a line of 1500 two-byte
    // characters is rebuilt here and still comes out whole.
    if (!fitsOneLine(raw, kLineLimit)) safe = outsideText(raw, kLineLimit);
    const std::string_view text = safe.empty() ? raw : std::string_view(safe);
    std::lock_guard lock(mutex_);
    if (toStderr_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (file_) {
        std::fprintf(file_, "%lld ", static_cast<long long>(frame_));
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (capturing_) captured_.emplace_back(text);
    // Runs with mutex_ still held, so a listener must not log: the lock is not recursive.
    if (listener_) listener_(text);
}

bool Log::openFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Log::closeFile() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::startCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = true;
    captured_.clear();
}

std::vector<std::string> Log::stopCapture() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    return std::move(captured_);
}

}  // namespace quorvel
