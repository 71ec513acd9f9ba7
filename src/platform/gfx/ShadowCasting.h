#pragma once
// Sets whether every mesh under its object casts a shadow, once before the first
// frame: for dressing (far props, models built from files) whose shadows are not
// worth the shadow map's time. Meshes added later keep their own setting.
#include "platform/core/Component.h"

namespace quorvel {

class ShadowCasting : public Component {
    QUORVEL_COMPONENT(ShadowCasting, Component)
public:
    bool cast = false;

    // Every object of the scene exists, models included.
    void onStart() override;
};

}  // namespace quorvel
