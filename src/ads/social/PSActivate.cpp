/*
 * Requests a game-services sign-in at scene start and only logs the outcome, so a refusal changes
 * nothing else here.
 */
#include "ads/social/PSActivate.h"

#include "platform/core/Log.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(PSActivate)

void PSActivate::describe(TypeBuilder<PSActivate>&) {}

void PSActivate::onStart() {
    GameServices& games = Services::of(world()).gameServices();
    logInfo("IsSignIn ", games.authenticated());
    // An already signed-in player gets no second request.
    if (games.authenticated()) return;
    logInfo("in SignIN");
    games.authenticate(*this, [](bool success) { logInfo("Authenticated ", success); });
}

}  // namespace quorvel
