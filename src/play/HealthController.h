#pragma once
// HealthController: makes its object a breakable target. At zero health it is
// replaced by its broken version and a burst of particles.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "play/LevelHelpers.h"

namespace quorvel {

class HealthController : public Component {
    QUORVEL_COMPONENT(HealthController, Component)
public:
    // The most recently created one; nothing reads it.
    static inline Ref<HealthController> instance;

    float health = 100;
    TemplateRef PrefabObject;
    TemplateRef BreakPrefab;

    void onCreate() override;
    void ApplyDamage(float damage);
    // True once a hit broke it: its object goes away at the end of the frame and
    // takes no more damage (nor counts) until then.
    bool broken() const { return broken_; }

private:
    bool broken_ = false;
};

}  // namespace quorvel
