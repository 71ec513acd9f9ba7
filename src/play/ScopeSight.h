#pragma once
// ScopeSight: on the rifle. While the rifle aims, the scope view (the object
// holding the window's scope overlay) is shown and the rifle's own model is
// hidden, as with the eye at the scope; otherwise the other way round. Runs
// after the frame's hooks, so it follows the aiming the rifle decided this frame.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/WeaponScript.h"

namespace quorvel {

class ScopeSight : public Component {
    QUORVEL_COMPONENT(ScopeSight, Component)
public:
    Ref<WeaponScript> weapon;
    Ref<SceneObject> view;   // the scope overlay's object
    Ref<SceneObject> model;  // the rifle's visible parts

    // Switched off with the rifle (a weapon swap): the view goes with it.
    void onDisable() override;

private:
    void onAfterFrame() override;
    void show(bool aiming);
};

}  // namespace quorvel
