#include "platform/core/Log.h"

#include <cstdio>

namespace quorvel {

Log& Log::get() {
    static Log instance;
    return instance;
}

void Log::line(std::string_view text) {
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
