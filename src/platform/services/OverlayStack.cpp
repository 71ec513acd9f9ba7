/*
 * Keeps the items on screen in one list and, in a second list matched by id, the callback that
 * ends each. open() adds to both; choose() removes from both, whether called from outside or by
 * the step open() queues when not interactive.
 */
#include "platform/services/OverlayStack.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/services/Services.h"

namespace quorvel {

std::uint64_t OverlayStack::open(OverlayItem item, std::function<void(const std::string&)> onChoice) {
    item.id = nextId_++;
    item.shownFrame = services_.frame();
    // Copied now because item is moved from below.
    const std::uint64_t id = item.id;
    const std::string choice = item.headlessChoice;
    items_.push_back(std::move(item));
    handlers_.push_back({id, std::move(onChoice)});
    if (!services_.interactive())
        services_.post(services_.settings().showFrames, [this, id, choice] {
            // The item may already have been ended by an earlier choose(), which would otherwise
            // log an error here.
            if (std::any_of(items_.begin(), items_.end(), [id](const auto& i) { return i.id == id; }))
                choose(id, choice);
        });
    return id;
}

bool OverlayStack::choose(std::uint64_t id, std::string_view choice) {
    auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& i) { return i.id == id; });
    if (it == items_.end()) {
        logError("Overlay.choose: no overlay ", id, " on screen");
        return false;
    }
    if (std::find(it->choices.begin(), it->choices.end(), choice) == it->choices.end()) {
        logError("Overlay.choose: ", it->kind, " has no choice '", choice, "'");
        return false;
    }
    // The view may point into the item erased next, so the text is copied first. Both entries are
    // gone before the callback runs, so it may open another overlay.
    const std::string picked(choice);
    items_.erase(it);
    auto h = std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& e) { return e.id == id; });
    auto fn = std::move(h->onChoice);
    handlers_.erase(h);
    if (fn) fn(picked);
    return true;
}

const OverlayItem* OverlayStack::find(std::string_view kind) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

}  // namespace quorvel
