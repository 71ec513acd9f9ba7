/*
 * Writes frame-stamped lines to a file, to an in-memory list, or to both, through one shared
 * object. A line is built only while one of the two is on, and the file is flushed after each
 * line. A failed write ends the file output but leaves capturing as it was.
 */
#include "platform/core/Trace.h"

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace quorvel {

Trace& Trace::get() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    path_ = path;
    return file_ != nullptr;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::write(std::string_view category, std::string_view text) {
    if (!enabled()) return;
    const World* w = World::current();
    // Without a current world the stamp is 0, a number no running frame has.
    std::string line = std::to_string(w ? w->time().frame : 0);
    line += ' ';
    line += category;
    line += ' ';
    line += text;
    if (!fitsOneLine(line, Log::kLineLimit)) line = outsideText(line, Log::kLineLimit);
    if (file_) {
        // Cleared first, so that a leftover error code cannot be reported as the cause of a short
        // write.
        errno = 0;
        const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                             std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
        if (!written) {
            // A cut line is worse than none: the first failure ends the trace.
            const int why = errno;
            std::fclose(file_);
            file_ = nullptr;
            logError("trace file ", path_, ": write failed (", why ? std::strerror(why) : "short write",
                     "); tracing stopped");
        }
    }
    if (capturing_) captured_.push_back(std::move(line));
}

void Trace::startCapture() {
    capturing_ = true;
    captured_.clear();
}

std::vector<std::string> Trace::stopCapture() {
    capturing_ = false;
    // The next startCapture clears whatever the move leaves behind.
    return std::move(captured_);
}

}  // namespace quorvel
