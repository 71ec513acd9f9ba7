#pragma once
// spawn_destroy's driver: every frame makes `perFrame` copies at random x, z in
// ±`spread`; once more than `maxAlive` live, destroys the `perFrame` oldest.
#include <deque>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace quorvel::workloads {

class CopySpawner : public Component {
    QUORVEL_COMPONENT(CopySpawner, Component)
public:
    int perFrame = 20;
    int maxAlive = 200;
    float spread = 50;
    long long made = 0;
    // Makes one copy at a world position; returns its root or nullptr.
    std::function<SceneObject*(World&, const Vec3&)> makeCopy;

    void onFrame() override;
    std::size_t alive() const { return live_.size(); }

private:
    std::deque<Ref<SceneObject>> live_;  // oldest first
};

}  // namespace quorvel::workloads
