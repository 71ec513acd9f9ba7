#pragma once
// raycasts_1000's caster: every frame, `raysPerFrame` closest-hit rays of
// `length` metres from random origins in random directions. Only the casts
// are timed, not the drawing of the rays.
#include <vector>

#include "Layouts.h"
#include "platform/core/Component.h"

namespace quorvel::workloads {

class RayCaster : public Component {
    QUORVEL_COMPONENT(RayCaster, Component)
public:
    int raysPerFrame = 1000;
    float length = 200;

    long long cast = 0;
    long long hits = 0;
    double castSeconds = 0;

    void onFrame() override;

private:
    std::vector<CastRay> rays_;
};

}  // namespace quorvel::workloads
