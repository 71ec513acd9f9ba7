#pragma once
// Opening a link: the desktop opener runs with the address as its only
// argument, spawned directly (no shell), and only for http, https and the
// configured store scheme. Headless, or with QUORVEL_NO_OPEN=1, the address is
// only logged.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quorvel {

class Services;

class UrlOpener {
public:
    struct Decision {
        bool accepted = false;
        std::string reason;             // why it was refused
        std::vector<std::string> argv;  // what would run: {opener, url}
    };

    explicit UrlOpener(Services& services) : services_(services) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Checks an address without opening it.
    Decision check(std::string_view url) const;
    // Refused: one error line. Headless or QUORVEL_NO_OPEN=1: one warning line.
    // Otherwise the opener is spawned. True when the address was accepted.
    bool open(std::string_view url);
    // Would open() spawn a process now?
    bool spawns() const;
    // The argv of the latest accepted address (spawned or only logged).
    const std::vector<std::string>& lastArgv() const { return lastArgv_; }

    // Collects finished opener processes (called every frame).
    void reap();
    std::size_t running() const { return children_.size(); }

private:
    Services& services_;
    std::vector<std::string> lastArgv_;
    std::vector<pid_t> children_;
};

}  // namespace quorvel
