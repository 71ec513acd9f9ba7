#pragma once
// Game services, offline: the local user's signed-in flag, sign-in answered
// on a later frame by the "signIn" setting, and the achievements screen as a
// panel over the game.
#include <cstdint>
#include <functional>

#include "platform/services/ServiceEvent.h"

namespace quorvel {

class Services;

class GameServices {
public:
    explicit GameServices(Services& services) : services_(services) {}

    bool authenticated() const { return authenticated_; }
    // Set at once, without a request (tests, input scripts, "signedIn").
    void setAuthenticated(bool on) { authenticated_ = on; }

    // Every call is its own request; each gets its answer (true: signed in).
    void authenticate(Component& owner, std::function<void(bool)> onDone);
    std::size_t pendingRequests() const { return pending_; }

    // Opens the achievements panel (also while signed out: it then says so).
    void showAchievements();
    bool achievementsOpen() const;

private:
    Services& services_;
    bool authenticated_ = false;
    std::size_t pending_ = 0;
};

}  // namespace quorvel
