#pragma once
// The --trace file: service calls and events, scene loads, sounds started,
// animation triggers and clip events, one frame-stamped line each.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class Trace {
public:
    static Trace& get();
    bool open(const std::string& path);
    void close();
    bool enabled() const { return file_ != nullptr || capturing_; }
    // Writes "<frame> <category> <text>", escaped and clipped as log lines are.
    // The first failed or short write is reported once and closes the file.
    void write(std::string_view category, std::string_view text);

    void startCapture();  // tests read lines back
    std::vector<std::string> stopCapture();
    const std::vector<std::string>& captured() const { return captured_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool capturing_ = false;
    std::vector<std::string> captured_;
};

}  // namespace quorvel
