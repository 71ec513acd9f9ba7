#pragma once
// WeaponControl: shows one weapon of a list and, on Tab, lowers it, waits and
// raises the next one (wrapping to the first).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace quorvel {

class WeaponControl : public Component {
    QUORVEL_COMPONENT(WeaponControl, Component)
public:
    std::vector<Ref<SceneObject>> weapons;
    int cur = 0;

    void onStart() override;
    void onFrame() override;

    Routine SwitchWeapon();

private:
    // The weapon at `cur`, or nullptr after one error line naming `op`.
    SceneObject* current(std::string_view op);
};

}  // namespace quorvel
