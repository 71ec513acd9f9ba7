#include "play/gun/GunHud.h"

#include "platform/core/Format.h"
#include "play/gun/Gameplay.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(GunHud)

void GunHud::describe(TypeBuilder<GunHud>& t) {
    t.field("gun", &GunHud::gun).field("rounds", &GunHud::rounds).check([](const GunHud& h, CheckContext& ctx) {
        if (!h.gun) ctx.error("gun is not set");
        if (!h.rounds) ctx.error("rounds is not set");
    });
}

void GunHud::onAfterFrame() {
    const Gameplay* g = gun.get();
    if (!g) return;
    // Written only on a change: the text is re-laid out when it changes.
    if (g->currentBullets == shownMag_ && g->bulletsLeft == shownReserve_) return;
    shownMag_ = g->currentBullets;
    shownReserve_ = g->bulletsLeft;
    setText(rounds, formatText("{} / {}", shownMag_, shownReserve_));
}

}  // namespace quorvel
