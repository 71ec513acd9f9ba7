/*
 * Runs a chest that opens on a key press with the player near, spills its loot once and closes
 * when the player walks off. onStart looks up the player and sets up the lid clips, and onFrame
 * then does the rest from the player's distance. chestOpened follows the lid, while empty
 * remembers across openings that the loot is gone. Without an Animation the lid stays still, but
 * opening and loot still work.
 */
#include "world/Chest.h"

#include "platform/anim/Animation.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "world/WorldSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Chest)

namespace {
constexpr const char* kClips[] = {"chestIdle", "chestOpen", "chestClose"};
}

void Chest::describe(TypeBuilder<Chest>& t) {
    t.field("chestOpened", &Chest::chestOpened)
        .field("empty", &Chest::empty)
        .field("objPlayer", &Chest::objPlayer)
        .field("goldCount", &Chest::goldCount)
        .field("loot", &Chest::loot);
    t.op("Spawning", &Chest::Spawning);
    t.check([](const Chest& c, CheckContext& ctx) {
        if (!c.loot) ctx.error("loot: no template to spill");
        const Animation* anim = c.object().getComponent<Animation>();
        for (const char* clip : kClips)
            if (!anim || !hasClip(*anim, clip)) ctx.error(std::string("Animation: clips: no \"") + clip + "\" clip");
    });
}

void Chest::onStart() {
    objPlayer = Ref<SceneObject>(world().findWithTag("Player"));
    Animation* anim = getComponent<Animation>();
    if (!anim) {
        componentError(*this, "Start", "no Animation on the chest; the lid will not move");
        return;
    }
    anim->play("chestIdle");
    // Clamping holds the last pose when a clip ends, so the lid stays open or shut until the next
    // cross-fade.
    anim->setWrapMode("chestClose", WrapMode::ClampForever);
    anim->setWrapMode("chestOpen", WrapMode::ClampForever);
}

void Chest::onFrame() {
    const SceneObject* player = objPlayer.get();
    if (!player) return;
    const float d = glm::distance(object().position(), player->position());
    Animation* anim = getComponent<Animation>();
    // E only opens; closing depends on distance alone. chestOpened keeps a second press from
    // restarting the clip.
    if (Input::of(world()).keyDown("E") && d <= kOpenReach && !chestOpened) {
        if (anim) anim->crossFade("chestOpen");
        chestOpened = true;
        // A chest that starts with empty set opens without loot. The flag is set after the first
        // opening even if Spawning had no template to use.
        if (!empty) {
            Spawning();
            empty = true;
        }
    }
    if (d > kCloseDistance && chestOpened) {
        if (anim) anim->crossFade("chestClose");
        chestOpened = false;
    }
}

// Neither reads nor sets empty, so a direct call through the op spills again each time; the
// once-only rule lives in onFrame.
void Chest::Spawning() {
    if (!loot) {
        componentError(*this, "Spawning", "loot is not set; nothing spills");
        return;
    }
    // Drawn anew on each spill, replacing any value set in the scene.
    goldCount = Random::range(1, 10);
    const Vec3 at = object().position();
    for (int i = 0; i < goldCount; ++i) {
        Vec3 p = at + Random::insideSphere(kSpillRadius);
        // Puts each piece back at the chest's own height, so the random offset spreads the loot
        // only sideways.
        p.y = at.y;
        instantiate(world(), *loot.get(), p, Quat(1, 0, 0, 0));
    }
}

}  // namespace quorvel
