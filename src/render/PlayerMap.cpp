/*
 * Copies world positions to the markers' anchored positions every frame. onStart finds the player
 * by tag and sets ready_ only when everything needed is present; without it onFrame does nothing.
 * The quest target may be set, changed or cleared at any time, since it is read anew each frame.
 */
#include "render/PlayerMap.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiFrame.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(PlayerMap)

namespace {
// Height is dropped and world z becomes the map's y: (12, 5, -40) lands at (12, -40). An image
// without a UiFrame is not moved.
void placeMarker(const Image& marker, const Vec3& world) {
    if (auto* frame = marker.object().getComponent<UiFrame>()) frame->anchoredPosition = {world.x, world.z};
}
}  // namespace

void PlayerMap::describe(TypeBuilder<PlayerMap>& t) {
    t.field("PlayerSprite", &PlayerMap::PlayerSprite)
        .field("QuestTargetSprite", &PlayerMap::QuestTargetSprite)
        .field("questTarget", &PlayerMap::questTarget)
        .field("PlayerX", &PlayerMap::PlayerX)
        .field("PlayerY", &PlayerMap::PlayerY)
        .state("Player", [](const PlayerMap& m) {
            return m.Player ? Json(m.Player->path()) : Json(nullptr);
        });
    t.check([](const PlayerMap& m, CheckContext& ctx) {
        if (!m.PlayerSprite) ctx.error("PlayerMap.PlayerSprite is not set");
        if (!m.QuestTargetSprite) ctx.error("PlayerMap.QuestTargetSprite is not set");
    });
}

void PlayerMap::onStart() {
    Player = world().findWithTag("Player");
    if (!Player) {
        componentError(*this, "Start", "no object tagged \"Player\"; the map stays as it is");
        return;
    }
    if (!PlayerSprite || !QuestTargetSprite) {
        componentError(*this, "Start", "PlayerSprite and QuestTargetSprite must both be set; the map stays as it is");
        return;
    }
    // Hidden until a frame finds a target to mark.
    QuestTargetSprite->setEnabled(false);
    ready_ = true;
}

void PlayerMap::onFrame() {
    if (!ready_) return;
    Image* player = PlayerSprite.get();
    Image* quest = QuestTargetSprite.get();
    const SceneObject* p = Player.get();
    if (!player || !quest || !p) return;  // destroyed since start: nothing left to move
    const Vec3 at = p->position();
    // Overwritten each frame, so values set from outside do not last; PlayerY holds world z, not
    // height.
    PlayerX = at.x;
    PlayerY = at.z;
    placeMarker(*player, at);
    const SceneObject* target = questTarget.get();
    if (!target) {
        quest->setEnabled(false);
        return;
    }
    // The marker is placed even for an inactive target and then switched off in the same call.
    // activeSelf is the target's own flag, so an inactive parent alone does not hide the marker.
    quest->setEnabled(true);
    placeMarker(*quest, target->position());
    if (!target->activeSelf()) quest->setEnabled(false);
}

}  // namespace quorvel
