#include "ads/FlatTap.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/gfx/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/FlatShape.h"
#include "platform/physics/Physics2D.h"

namespace quorvel {

bool tappedOwnFlatShape(const Component& self, std::string_view who) {
    World& world = self.world();
    const Input& input = Input::of(world);
    // A press that a control took is not also a tap on the world behind it.
    if (!input.pointerWentDown() || input.pointerPressConsumed()) return false;
    Camera* camera = Camera::main(world);
    if (!camera) {
        logError(who, ": no main camera for the tap test");
        return false;
    }
    const Ray ray = camera->screenPointToRay(input.pointerPosition());
    const float planeZ = self.object().position().z;
    if (std::abs(ray.direction.z) < 1e-6f) return false;  // the ray runs along the plane
    const float t = (planeZ - ray.origin.z) / ray.direction.z;
    if (t < 0) return false;  // the plane lies behind the camera
    const Vec3 at = ray.origin + ray.direction * t;
    FlatShape* hit = Physics2D::of(world).overlapPoint(Vec2(at.x, at.y));
    return hit && &hit->object() == &self.object();
}

}  // namespace quorvel
