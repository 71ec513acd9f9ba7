/*
 * Converts between screen pixels, world points and rays for a perspective camera, and builds the
 * renderer's view and projection matrices. Everything rests on one screen size shared by all
 * cameras: that size and the viewport give the aspect, the aspect can widen the vertical angle,
 * and both feed the projection matrix as well as the point conversions, so the two stay in step.
 * The conversions check the camera's settings first and return a fallback when these are unusable.
 */
#include "platform/gfx/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Camera)

namespace {
Vec2 g_screen{1280, 720};
}

void Camera::describe(TypeBuilder<Camera>& type) {
    type.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("rect", &Camera::rect)
        .field("fitShortSide", &Camera::fitShortSide)
        .check([](const Camera& c, CheckContext& ctx) {
            // Written as a negated range test so that NaN, which fails these comparisons, is
            // reported too.
            if (!(c.fieldOfView > 0 && c.fieldOfView < 180)) ctx.error("fieldOfView must be within (0, 180)");
            if (!(c.nearClipPlane > 0 && c.farClipPlane > c.nearClipPlane))
                ctx.error("clip planes must satisfy 0 < near < far");
        });
}

void Camera::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        logError("Camera.setScreenSize: size ", width, " x ", height, " must be positive");
        return;
    }
    g_screen = Vec2(static_cast<float>(width), static_cast<float>(height));
}

Vec2 Camera::screenSize() { return g_screen; }

Camera* Camera::main(World& world) {
    for (SceneObject* o : world.findAllWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

bool Camera::valid(const char* op) const {
    if (fieldOfView > 0 && fieldOfView < 180 && rect.z > 0 && rect.w > 0 && nearClipPlane > 0) return true;
    logError("Camera.", op, " on '", object().name(), "': fieldOfView ", fieldOfView, ", near ", nearClipPlane,
             " or viewport ", rect.z, " x ", rect.w, " is not usable");
    return false;
}

float Camera::aspect() const {
    const float w = rect.z * g_screen.x, h = rect.w * g_screen.y;
    return h > 0 ? w / h : 1;
}

float Camera::verticalFieldOfView() const {
    const float a = aspect();
    if (!fitShortSide || a >= 1) return fieldOfView;
    // Half-angle tangents scale with the view's sides, so dividing by the aspect turns the
    // horizontal angle into the vertical one: 60 degrees at aspect 0.5 gives atan(0.577 / 0.5) =
    // 49.1, doubled to about 98.2.
    return glm::degrees(2 * std::atan(std::tan(glm::radians(fieldOfView) * 0.5f) / a));
}

Vec2 Camera::toViewport(const Vec2& s) const {
    const float left = rect.x * g_screen.x, bottom = rect.y * g_screen.y;
    const float w = rect.z * g_screen.x, h = rect.w * g_screen.y;
    // Pixels count down from the top while rect counts up from the bottom. On a 1280 x 720 screen
    // with the full rect, pixel (960, 180) is 540 from the bottom and maps to (0.5, 0.5).
    const float fromBottom = g_screen.y - s.y;
    return Vec2((s.x - left) / w * 2 - 1, (fromBottom - bottom) / h * 2 - 1);
}

Ray Camera::screenPointToRay(const Vec2& screen) const {
    const SceneObject& o = object();
    Ray ray{o.position(), o.forward()};
    if (!valid("screenPointToRay")) return ray;
    const Vec2 v = toViewport(screen);
    const float t = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    const Vec3 local(v.x * t * aspect(), v.y * t, 1);
    const Quat q = o.rotation();
    ray.direction = glm::normalize(q * local);
    // local has z = 1 before normalising, so scaling it by the near distance lands exactly on the
    // near plane.
    ray.origin = o.position() + q * (local * nearClipPlane);
    return ray;
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
    const SceneObject& o = object();
    if (!valid("screenToWorldPoint")) return o.position();
    const Vec2 v = toViewport(Vec2(screen));
    const float t = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    // screen.z is depth along the forward axis, not length along the ray, so points with equal z
    // lie on one plane facing the camera.
    const Vec3 local(v.x * t * aspect() * screen.z, v.y * t * screen.z, screen.z);
    return o.position() + o.rotation() * local;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    const SceneObject& o = object();
    if (!valid("worldToScreenPoint")) return Vec3(0);
    const Vec3 local = glm::inverse(o.rotation()) * (world - o.position());
    if (std::abs(local.z) < 1e-7f) return Vec3(0, 0, local.z);
    const float t = std::tan(glm::radians(verticalFieldOfView()) * 0.5f);
    // Behind the camera the negative z flips both signs and the pixels come out mirrored, so
    // callers must test the returned z before using x and y.
    const Vec2 v(local.x / (local.z * t * aspect()), local.y / (local.z * t));
    const float left = rect.x * g_screen.x, bottom = rect.y * g_screen.y;
    const float w = rect.z * g_screen.x, h = rect.w * g_screen.y;
    const float x = left + (v.x + 1) * 0.5f * w;
    const float fromBottom = bottom + (v.y + 1) * 0.5f * h;
    return Vec3(x, g_screen.y - fromBottom, local.z);
}

Mat4 Camera::viewMatrix() const {
    const SceneObject& o = object();
    // Our cameras look along +Z with +X right; GL views look along -Z, so Z is mirrored
    // (this also flips triangle winding, which the renderer accounts for).
    const Mat4 world = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
    // world is built from position and rotation only, so the object's scale does not affect the
    // view.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(verticalFieldOfView()), aspect(), nearClipPlane, farClipPlane);
}

}  // namespace quorvel
