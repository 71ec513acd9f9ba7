#pragma once
// What the services put on screen over the game: full-screen ads, the share
// chooser, the achievements panel. The window draws `items()` (the last one on
// top) with one control per choice and reports the player's pick through
// choose(); headless, each item resolves by itself with its configured choice.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class Services;

struct OverlayItem {
    std::uint64_t id = 0;
    std::string kind;                  // "interstitial", "rewarded", "video", "interstitialnet", "share", "achievements"
    std::string title;                 // text the window shows
    std::string detail;                // more text (what is shared, whose ad)
    std::vector<std::string> choices;  // one control each
    std::string headlessChoice;        // what headless resolves to
    std::int64_t shownFrame = 0;
};

class OverlayStack {
public:
    explicit OverlayStack(Services& services) : services_(services) {}

    // Puts an item up; `onChoice` runs once with the choice that ends it.
    std::uint64_t open(OverlayItem item, std::function<void(const std::string&)> onChoice);
    // The player's pick (window). False with an error line for an unknown item or choice.
    bool choose(std::uint64_t id, std::string_view choice);
    const std::vector<OverlayItem>& items() const { return items_; }
    const OverlayItem* find(std::string_view kind) const;

private:
    struct Entry {
        std::uint64_t id;
        std::function<void(const std::string&)> onChoice;
    };
    Services& services_;
    std::vector<OverlayItem> items_;
    std::vector<Entry> handlers_;
    std::uint64_t nextId_ = 1;
};

}  // namespace quorvel
