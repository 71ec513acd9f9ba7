/*
 * Applies two lists of scene objects on one button press, with an optional click sound.
 */
#include "menus/PanelSwitch.h"

#include "menus/MenuHelpers.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(PanelSwitch)

void PanelSwitch::describe(TypeBuilder<PanelSwitch>& t) {
    t.field("off", &PanelSwitch::off).field("on", &PanelSwitch::on).field("click", &PanelSwitch::click);
    t.op("Switch", &PanelSwitch::Switch);
}

void PanelSwitch::Switch() {
    // Without a clip the switch is silent and needs no AudioSource.
    if (click) playClick(*this, click, "PanelSwitch.Switch");
    for (const Ref<SceneObject>& o : off) setOn(o, false);
    // Runs second, so an object in both lists ends up on.
    for (const Ref<SceneObject>& o : on) setOn(o, true);
}

}  // namespace quorvel
