#pragma once
// Ragdoll: on its first frame gives the skeleton joints its description names a
// collider, a RigidBody and a joint to the body of the nearest ancestor part,
// all kinematic (the animation moves them; their velocities follow the poses)
// unless `dynamic` is set. setDynamic flips every part at once and keeps the
// joints; after each step the bodies write their world poses parents first,
// so every node between parts (and a skin bound to them) follows.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RagdollDescription.h"

namespace quorvel {

class RigidBody;
class Joint;

class Ragdoll : public Component {
    QUORVEL_COMPONENT(Ragdoll, Component)
public:
    AssetRef<RagdollDescription> description;
    bool dynamic = false;  // start falling at once instead of following the animation

    // Builds the parts now if they are not built yet (the first frame does it otherwise).
    void build();
    bool built() const { return built_; }
    void setDynamic(bool on);
    bool isDynamic() const { return dynamic; }
    // Parent part first, in the description's order otherwise.
    const std::vector<Ref<RigidBody>>& bodies() const { return bodies_; }
    const std::vector<Ref<Joint>>& joints() const { return joints_; }
    // The first joint path of the description missing below this object, or empty.
    std::string missingJoint() const;

private:
    void onStart() override { build(); }
    std::vector<Ref<RigidBody>> bodies_;
    std::vector<Ref<Joint>> joints_;
    bool built_ = false;
};

}  // namespace quorvel
