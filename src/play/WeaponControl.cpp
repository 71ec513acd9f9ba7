/*
 * Keeps one weapon object of a list active and moves on to the next when Tab is pressed. At start,
 * everything but the object at `cur` is switched off; after that each Tab press starts its own
 * SwitchWeapon routine, which plays the lowering, waits, hides the shown weapon and raises the
 * following one. The routine and the start both go through current(), which checks the list and
 * index and logs an error before handing back null.
 */
#include "play/WeaponControl.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "play/LevelHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(WeaponControl)

void WeaponControl::describe(TypeBuilder<WeaponControl>& t) {
    t.field("weapons", &WeaponControl::weapons).field("cur", &WeaponControl::cur);
    t.op("SwitchWeapon", &WeaponControl::SwitchWeapon);
    t.check([](const WeaponControl& w, CheckContext& ctx) {
        if (w.weapons.empty()) ctx.error("WeaponControl.weapons is empty");
        else if (w.cur < 0 || static_cast<std::size_t>(w.cur) >= w.weapons.size())
            ctx.error("WeaponControl.cur " + std::to_string(w.cur) + " is outside the " +
                      std::to_string(w.weapons.size()) + " weapons");
        for (std::size_t i = 0; i < w.weapons.size(); ++i)
            if (!w.weapons[i]) ctx.error("WeaponControl.weapons[" + std::to_string(i) + "] is not set");
    });
}

namespace {
void crossFadeWeapon(SceneObject* weapon, std::string_view state, float share) {
    AnimationController* a = weapon ? weapon->getComponent<AnimationController>() : nullptr;
    if (a) a->crossFade(state, share * a->stateLength(0, state), 0);
}
}  // namespace

SceneObject* WeaponControl::current(std::string_view op) {
    if (weapons.empty()) {
        componentError(*this, op, "weapons is empty; nothing to show");
        return nullptr;
    }
    if (cur < 0 || static_cast<std::size_t>(cur) >= weapons.size()) {
        componentError(*this, op, "cur ", cur, " is outside the ", weapons.size(), " weapons");
        return nullptr;
    }
    SceneObject* weapon = weapons[static_cast<std::size_t>(cur)].get();
    if (!weapon) componentError(*this, op, "weapon ", cur, " is missing");
    return weapon;
}

void WeaponControl::onStart() {
    SceneObject* shown = current("Start");
    if (!shown) return;
    // Comparing objects rather than indices keeps the shown weapon on even if the list names it
    // twice.
    for (const auto& w : weapons)
        if (SceneObject* o = w.get(); o && o != shown) o->setActive(false);
    shown->setActive(true);
}

void WeaponControl::onFrame() {
    if (Input::of(world()).keyDown("Tab")) startRoutine("SwitchWeapon");
}

Routine WeaponControl::SwitchWeapon() {
    SceneObject* lowering = current("SwitchWeapon");
    if (!lowering) co_return;
    crossFadeWeapon(lowering, "Lower", 0.15f);
    co_await seconds(0.5);
    // Another switch may have moved `cur` meanwhile: this one hides whatever is shown now.
    SceneObject* shown = current("SwitchWeapon");
    if (!shown) co_return;
    shown->setActive(false);
    cur += 1;
    // Wraps past the end: with three weapons, `cur` goes 2, 3, then back to 0. This must come
    // before the lookup below, which indexes without a check.
    if (static_cast<std::size_t>(cur) >= weapons.size()) cur = 0;
    SceneObject* next = weapons[static_cast<std::size_t>(cur)].get();
    if (!next) {
        componentError(*this, "SwitchWeapon", "weapon ", cur, " is missing");
        co_return;
    }
    next->setActive(true);
    crossFadeWeapon(next, "Raise", 0);
}

}  // namespace quorvel
