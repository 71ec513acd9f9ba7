// raycasts_1000: 200 static boxes and 50 static spheres; 1,000 closest-hit
// rays of 200 m cast by a component every frame.
#include <fmt/format.h>

#include "Layouts.h"
#include "Workload.h"
#include "components/RayCaster.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereShape.h"

namespace quorvel::workloads {
namespace {

// build must run before checks, which reads through caster_ without a null test.
class RaycastsWorkload : public Workload {
public:
    void build(World& world) override {
        PhysicsWorld::of(world);
        // The whole scene is drawn before the first object is made, so creating objects cannot
        // come between its draws.
        const RaycastScene scene = drawRaycastScene();
        for (const BoxPlacement& b : scene.boxes) {
            SceneObject* o = world.createObject("Box");
            o->setLocalPosition(b.centre);
            o->setLocalRotation(b.rotation);
            // The shape takes full edge lengths, so half-extents of 0.5 to 3 become edges of 1 to
            // 6 m.
            o->addComponent<BoxShape>()->size = 2.0f * b.halfExtents;
        }
        for (const SpherePlacement& s : scene.spheres) {
            SceneObject* o = world.createObject("Sphere");
            o->setLocalPosition(s.centre);
            o->addComponent<SphereShape>()->radius = s.radius;
        }
        caster_ = world.createObject("Caster")->addComponent<RayCaster>();
    }
    std::string checks(World&) const override {
        const RayCaster& c = *caster_;
        // Both figures fall back to 0 when no ray was cast. With 60,000 rays, 15,000 hits and 0.03
        // s of casting, the share is 0.25 and the cost 0.5 ms per 1,000 rays.
        const double share = c.cast ? static_cast<double>(c.hits) / static_cast<double>(c.cast) : 0;
        const double msPer1000 = c.cast ? c.castSeconds * 1000.0 * 1000.0 / static_cast<double>(c.cast) : 0;
        return fmt::format("rays={} hit_share={:.4f} ms_per_1000_rays={:.4f}", c.cast, share, msPer1000);
    }

private:
    Ref<RayCaster> caster_;
};

}  // namespace

std::unique_ptr<Workload> makeRaycastsWorkload() { return std::make_unique<RaycastsWorkload>(); }

}  // namespace quorvel::workloads
