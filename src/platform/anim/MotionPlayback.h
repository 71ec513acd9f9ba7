#pragma once
// What the animator and the clip animation share: binding a clip's curves to
// nodes below the animated object, applying a sampled pose with a weight, and
// finding the clip events a step of play time passed over.
#include <string>
#include <vector>

#include "platform/anim/Motion.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace quorvel {

class SceneObject;
class MeshDrawer;

struct FiredEvent {
    std::string clip;
    std::string op;
    OpArg arg;
};

class MotionBinder {
public:
    struct Bound {
        std::shared_ptr<const Motion> motion;
        std::vector<Ref<SceneObject>> nodes;       // per curve; empty where the node is missing
        std::vector<Ref<MeshDrawer>> renderers;  // per curve, material curves only
    };
    // The binding of `motion` under `owner`'s object; missing nodes are reported once.
    const Bound& bind(const Component& owner, const std::shared_ptr<const Motion>& motion);
    void clear() { bound_.clear(); }

private:
    std::vector<Bound> bound_;
};

// Moves each bound node `weight` of the way from its current pose to the clip's at `clipTime`.
void applyMotion(const MotionBinder::Bound& bound, float clipTime, float weight);

// Events with t0 < time + k·length <= t1 (t0 included when `fresh`), k >= 0 for loops
// and k = 0 otherwise; at most kMaxPassesPerStep passes of one event per step.
inline constexpr int kMaxPassesPerStep = 8;
void collectEvents(const Motion& motion, double t0, double t1, bool fresh, bool looping,
                   std::vector<FiredEvent>& out);

// Calls each event's operation on the first component of `owner`'s object that has it.
void dispatchEvents(Component& owner, const std::vector<FiredEvent>& events);

}  // namespace quorvel
