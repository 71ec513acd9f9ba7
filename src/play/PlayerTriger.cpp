/*
 * Reacts to tagged objects entering a trigger. An apple is swapped for the fruit of the saved
 * loadout and a delayed Off1 then updates the score, while a "fall" object fails the level through
 * GamePlay. The loadout number is read once on creation, so a later change in the store does not
 * reach a living component.
 */
#include "play/PlayerTriger.h"

#include "platform/core/Format.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/ComponentLog.h"
#include "play/GamePlay.h"
#include "play/ListIndex.h"
#include "play/SceneLookup.h"
#include "progress/SavedProgress.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(PlayerTriger)

void PlayerTriger::describe(TypeBuilder<PlayerTriger>& t) {
    t.field("Fruits", &PlayerTriger::Fruits)
        .field("PlusOne", &PlayerTriger::PlusOne)
        .field("VehiclePref", &PlayerTriger::VehiclePref)
        .field("crack", &PlayerTriger::crack);
    t.op("Off1", &PlayerTriger::Off1);
    t.check([](const PlayerTriger& p, CheckContext& ctx) {
        if (p.Fruits.empty()) ctx.error("PlayerTriger.Fruits is empty");
        for (std::size_t i = 0; i < p.Fruits.size(); ++i)
            if (!p.Fruits[i]) ctx.error(formatText("PlayerTriger.Fruits[{}] is not set", i));
        if (!p.PlusOne) ctx.error("PlayerTriger.PlusOne is not set");
        // The size comparison is skipped when the scene has no GamePlay.
        if (const GamePlay* g = findInBuiltScene<GamePlay>(p.world()); g && g->ObjectiveDialog.size() != p.Fruits.size())
            ctx.error(formatText("PlayerTriger.Fruits has {} entries but GamePlay.ObjectiveDialog has {}",
                                  p.Fruits.size(), g->ObjectiveDialog.size()));
    });
}

void PlayerTriger::onCreate() {
    platformEnsurePhysics(world());
    // Replaces whatever value the scene data gave the field.
    VehiclePref = SavedProgress::of(world().prefs()).vehicle();
}

void PlayerTriger::onTriggerEnter(Shape& collider) {
    SceneObject& other = colliderObject(collider);
    if (other.compareTag("apple")) {
        // Clearing the tag first keeps a further trigger call for the same apple from collecting
        // it twice while it waits to be destroyed.
        other.setTag("Untagged");
        const Vec3 at = other.position();
        world().destroy(&other);
        if (SceneObject* plus = PlusOne.get()) plus->setActive(true);
        if (AudioSource* source = crack.get()) source->play();
        // With five fruits, a loadout of 0 or 1 gives index 0 and 3 gives index 2; 7 logs an error
        // and gives 0.
        const int i = listIndexFor(VehiclePref, Fruits.size(), "PlayerTriger", "OnTriggerEnter", time().frame, true);
        // An empty list also yields index 0, so this test is what prevents reading from it.
        if (static_cast<std::size_t>(i) < Fruits.size())
            platformInstantiate(world(), Fruits[static_cast<std::size_t>(i)], at, Quat{1, 0, 0, 0});
        // The score rises only when this delayed call runs, together with hiding the plus-one.
        invoke("Off1", 0.5);
    }
    if (other.compareTag("fall")) {
        if (GamePlay* level = GamePlay::instance.get())
            level->GameFailed();
        else
            componentError(*this, "OnTriggerEnter", "no GamePlay in the scene for the \"fall\" object ", other.name());
    }
}

void PlayerTriger::Off1() {
    if (GamePlay* level = GamePlay::instance.get()) level->updateScore();
    if (SceneObject* plus = PlusOne.get()) plus->setActive(false);
}

}  // namespace quorvel
