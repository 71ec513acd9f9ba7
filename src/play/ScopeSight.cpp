/*
 * Switches between a scope view and a weapon model as opposites. After each frame the weapon's
 * aiming state is polled and handed to show(), so the weapon needs no knowledge of this component.
 */
#include "play/ScopeSight.h"

#include "platform/core/SceneObject.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ScopeSight)

void ScopeSight::describe(TypeBuilder<ScopeSight>& t) {
    t.field("weapon", &ScopeSight::weapon).field("view", &ScopeSight::view).field("model", &ScopeSight::model);
    t.check([](const ScopeSight& s, CheckContext& ctx) {
        if (!s.weapon || !s.view) ctx.error("ScopeSight: weapon and view must be set");
    });
}

// A disabled component no longer polls, so the view would otherwise stay up.
void ScopeSight::onDisable() { show(false); }

void ScopeSight::onAfterFrame() {
    const WeaponScript* w = weapon.get();
    show(w && w->aiming && w->isActiveAndEnabled());
}

void ScopeSight::show(bool aiming) {
    // Objects on their way out (a scene unload) are left as they are.
    if (SceneObject* v = view.get(); v && !v->destroyed() && v->activeSelf() != aiming) v->setActive(aiming);
    // The model is optional, unlike weapon and view, and its test is mirrored: it changes only
    // when its state equals the aiming flag.
    if (SceneObject* m = model.get(); m && !m->destroyed() && m->activeSelf() == aiming) m->setActive(!aiming);
}

}  // namespace quorvel
