#pragma once
// How far a ragdoll's joints stray from their anchors while it falls: each jointed part's
// offset from its parent part, taken at rest, against where the part is after each step.
#include <algorithm>
#include <map>

#include "physics/PhysicsFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Ragdoll.h"

namespace quorvel::test {

using JointAnchors = std::map<const SceneObject*, Vec3>;

// The local offset every joint keeps from its parent part, as the ragdoll stands now.
inline JointAnchors jointAnchors(const Ragdoll& ragdoll) {
    JointAnchors rest;
    for (const auto& j : ragdoll.joints())
        rest[&j->object()] = j->connectedBody->object().inverseTransformPoint(j->object().position());
    return rest;
}

// Steps the world `steps` times; the largest distance any joint's part was from its anchor.
inline float worstJointDrift(TestWorld& t, const Ragdoll& ragdoll, JointAnchors& rest, int steps) {
    float worst = 0;
    for (int i = 0; i < steps; ++i) {
        t.step(1, kStep);
        for (const auto& j : ragdoll.joints()) {
            const SceneObject& parent = j->connectedBody->object();
            worst = std::max(worst, glm::distance(parent.transformPoint(rest[&j->object()]), j->object().position()));
        }
    }
    return worst;
}

}  // namespace quorvel::test
