#pragma once
// Camera: a perspective view from its object along the object's +Z. Screen
// points are pixels with the origin at the top left (as the pointer reports
// them); `rect` is the normalised viewport (x, y from the bottom left, width, height).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class World;

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
};

class Camera : public Component {
    QUORVEL_COMPONENT(Camera, Component)
public:
    float fieldOfView = 60;  // vertical, degrees (see fitShortSide)
    // The field of view spans the view's short side: vertical in landscape, horizontal in a
    // portrait view, so a view framed for landscape keeps its sides in portrait.
    bool fitShortSide = false;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Vec4 rect{0, 0, 1, 1};

    // The screen every camera draws to (the window, or the headless frame size).
    static void setScreenSize(int width, int height);
    static Vec2 screenSize();
    // The first active, enabled Camera on an object tagged "MainCamera", or null.
    static Camera* main(World& world);

    float aspect() const;
    // The vertical angle the projection uses, in degrees: fieldOfView, or wider in a portrait
    // view under fitShortSide.
    float verticalFieldOfView() const;
    // A screen point with z = distance in front of the camera, to the world.
    Vec3 screenToWorldPoint(const Vec3& screen) const;
    // The ray from the near plane through a screen point.
    Ray screenPointToRay(const Vec2& screen) const;
    // A world point to screen pixels; z is its depth in front of the camera (negative behind).
    Vec3 worldToScreenPoint(const Vec3& world) const;
    // Right-handed GL matrices for the renderer (the view looks down -Z).
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

private:
    Vec2 toViewport(const Vec2& screen) const;  // screen pixels to [-1, 1] inside the viewport
    bool valid(const char* op) const;
};

}  // namespace quorvel
