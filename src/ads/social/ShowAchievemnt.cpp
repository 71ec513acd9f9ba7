#include "ads/social/ShowAchievemnt.h"

#include "ads/FlatTap.h"
#include "platform/core/Log.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ShowAchievemnt)

void ShowAchievemnt::describe(TypeBuilder<ShowAchievemnt>& t) {
    t.state("signInPending", [](const ShowAchievemnt& c) { return Json(c.pending_); });
}

void ShowAchievemnt::onFrame() {
    if (!tappedOwnFlatShape(*this, "ShowAchievemnt")) return;
    GameServices& games = Services::of(world()).gameServices();
    if (games.authenticated()) return games.showAchievements();
    // One request at a time: a tap while it is pending would queue a second sign-in.
    if (pending_) return logWarning("ShowAchievemnt: tap ignored, a sign-in is pending");
    pending_ = true;
    games.authenticate(*this, [this, &games](bool success) {
        pending_ = false;
        logInfo("Authenticated ", success);
        games.showAchievements();
    });
}

}  // namespace quorvel
