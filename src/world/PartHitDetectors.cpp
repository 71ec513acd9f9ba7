/*
 * Builds the ragdoll on the same object at start, then adds a HitDetector to each body whose
 * object lacks one and marks the one named by `head`.
 */
#include "world/PartHitDetectors.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RigidBody.h"
#include "world/HitDetector.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(PartHitDetectors)

void PartHitDetectors::describe(TypeBuilder<PartHitDetectors>& t) {
    t.field("head", &PartHitDetectors::head);
    t.check([](const PartHitDetectors& p, CheckContext& ctx) {
        if (!p.object().getComponent<Ragdoll>()) ctx.error("the object has no Ragdoll whose parts to watch");
    });
}

void PartHitDetectors::onStart() {
    Ragdoll* ragdoll = getComponent<Ragdoll>();
    if (!ragdoll) {
        componentError(*this, "Start", "no Ragdoll on the object; no part detects hits");
        return;
    }
    ragdoll->build();
    for (const auto& body : ragdoll->bodies()) {
        RigidBody* b = body.get();
        // An object that already has a detector is skipped whole, so its own thisIsHead setting is
        // kept.
        if (!b || b->object().getComponent<HitDetector>()) continue;
        auto* detector = b->object().addComponent<HitDetector>();
        // The match is exact, including case: "Head" does not match the default "head".
        detector->thisIsHead = b->object().name() == head;
    }
}

}  // namespace quorvel
