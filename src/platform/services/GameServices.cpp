/*
 * Answers sign-in requests from the settings after a delay and shows achievements as an overlay
 * panel. The signed-in flag set by an accepted request decides the panel's title.
 */
#include "platform/services/GameServices.h"

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {
constexpr const char* kSignIn = "signin";
}

void GameServices::authenticate(Component& owner, std::function<void(bool)> onDone) {
    const auto& s = services_.settings();
    Trace::get().write(kSignIn, "authenticate");
    ++pending_;
    ResultCallback<bool> cb(&owner, std::move(onDone));
    // The answer is copied at the call, so a later settings change doesn't affect it. A refusal
    // leaves authenticated_ as it was: a user already signed in stays signed in.
    services_.post(s.signInLatencyFrames, [this, cb, accept = s.signInAccept] {
        --pending_;
        if (accept) authenticated_ = true;
        Trace::get().write(kSignIn, std::string("result success=") + logText(accept));
        cb.deliver(kSignIn, "signin.result", accept);
    });
}

void GameServices::showAchievements() {
    Trace::get().write(kSignIn, std::string("achievements.show signedIn=") + logText(authenticated_));
    OverlayItem item;
    item.kind = "achievements";
    item.title = authenticated_ ? "Achievements" : "Achievements (not signed in)";
    item.choices = {"close"};
    item.headlessChoice = "close";
    services_.overlays().open(std::move(item),
                              [](const std::string&) { Trace::get().write(kSignIn, "achievements.close"); });
}

bool GameServices::achievementsOpen() const { return services_.overlays().find("achievements") != nullptr; }

}  // namespace quorvel
