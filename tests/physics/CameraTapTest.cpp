#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "platform/gfx/Camera.h"
#include "platform/physics/TapSystem.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

void near3(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        // The size is set through a static call and is not tied to this world, so it is set afresh
        // for each test.
        Camera::setScreenSize(1280, 720);
        SceneObject* o = t.create("Main Camera");
        o->setTag("MainCamera");
        o->setPosition(Vec3(0, 0, -10));
        cam = o->addComponent<Camera>();
    }
    TestWorld t;
    Camera* cam = nullptr;
};

TEST_F(Cameras, ScreenAndWorldAgree) {
    EXPECT_EQ(Camera::main(t.world()), cam);
    const Ray centre = cam->screenPointToRay(Vec2(640, 360));
    near3(centre.direction, Vec3(0, 0, 1));
    // Rays start on the near plane, not at the camera itself.
    near3(centre.origin, Vec3(0, 0, -10 + cam->nearClipPlane));
    // The third value is the depth in front of the camera, here 10; screenToWorldPoint needs it to
    // undo the mapping.
    near3(cam->worldToScreenPoint(Vec3(0)), Vec3(640, 360, 10));
    // The top edge of the view is half the field of view above the axis.
    const float top = 10 * std::tan(glm::radians(30.0f));
    // Screen y runs downwards: the top edge of the view is y = 0, at a height of 10 * tan(30
    // degrees), about 5.77.
    near3(cam->worldToScreenPoint(Vec3(0, top, 0)), Vec3(640, 0, 10), 1e-2f);
    const Ray corner = cam->screenPointToRay(Vec2(0, 0));
    EXPECT_LT(corner.direction.x, 0);
    EXPECT_GT(corner.direction.y, 0);
    for (Vec3 p : {Vec3(1, 2, 3), Vec3(-4, 0.5f, 20), Vec3(0.1f, -3, 1)})
        near3(cam->screenToWorldPoint(cam->worldToScreenPoint(p)), p, 1e-3f);
    // Turned and placed in the right half of the screen.
    cam->object().setEuler(Vec3(0, 90, 0));
    cam->rect = Vec4(0.5f, 0, 0.5f, 1);
    // After the turn the camera looks along +X, so this point is 10 ahead. The right half spans x
    // from 640 to 1280, which puts its centre at 960.
    near3(cam->worldToScreenPoint(Vec3(10, 0, -10)), Vec3(960, 360, 10));
    near3(cam->screenPointToRay(Vec2(960, 360)).direction, Vec3(1, 0, 0));
}

// fitShortSide: in portrait the angle spans the width, so what frames a landscape view's sides
// (a weapon beside the eye) stays in view; a landscape view is as without it. The screen, the
// rays and the projection the renderer draws with must all agree.
TEST_F(Cameras, FitShortSideSpansTheWidthInPortraitOnly) {
    const float half = 10 * std::tan(glm::radians(30.0f));  // half of 60 degrees, 10 m ahead
    auto ndc = [&](const Vec3& p) {
        const Vec4 c = cam->projectionMatrix() * cam->viewMatrix() * Vec4(p, 1);
        return Vec2(c.x / c.w, c.y / c.w);
    };
    cam->fitShortSide = true;
    near3(cam->worldToScreenPoint(Vec3(0, half, 0)), Vec3(640, 0, 10), 1e-2f);
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 60);

    Camera::setScreenSize(720, 1280);
    near3(cam->worldToScreenPoint(Vec3(half, 0, 0)), Vec3(720, 640, 10), 1e-2f);
    EXPECT_NEAR(ndc(Vec3(half, 0, 0)).x, 1, 1e-4f);
    EXPECT_NEAR(ndc(Vec3(0, half * 1280 / 720, 0)).y, 1, 1e-4f);
    EXPECT_NEAR(cam->verticalFieldOfView(), 91.49f, 0.01f);  // 2 atan(tan 30° × 16/9)
    near3(cam->screenPointToRay(Vec2(720, 640)).direction, glm::normalize(Vec3(half, 0, 10)));
    for (Vec3 p : {Vec3(1, 2, 3), Vec3(-4, 0.5f, 20)}) near3(cam->screenToWorldPoint(cam->worldToScreenPoint(p)), p);

    cam->fitShortSide = false;
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 60);
    EXPECT_GT(cam->worldToScreenPoint(Vec3(half, 0, 0)).x, 720) << "the landscape angle leaves it outside";
    Camera::setScreenSize(1280, 720);
}

TEST_F(Cameras, MainCameraNeedsTheTagAndAnActiveCamera) {
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(t.world()), nullptr);
    // Enabled again, so the null result below can come only from the missing tag.
    cam->setEnabled(true);
    cam->object().setTag("Untagged");
    EXPECT_EQ(Camera::main(t.world()), nullptr);
}

TEST_F(Cameras, PressOverAShapeTapsItsObject) {
    auto* target = box(t, "Target", Vec3(0), Vec3(2))->addComponent<ContactRecorder>();
    auto* other = box(t, "Other", Vec3(6, 0, 0), Vec3(2))->addComponent<ContactRecorder>();
    struct Case {
        Vec2 at;
        bool consumed;
        int targetTaps, otherTaps;
    } cases[] = {
        {Vec2(640, 360), false, 1, 0},
        {Vec2(10, 10), false, 0, 0},
        {Vec2(640, 360), true, 0, 0},
    };
    for (const Case& c : cases) {
        // The recorders live through all cases, so the counts start again for each one.
        target->taps = other->taps = 0;
        t.input().feedPointer("down", c.at);
        if (c.consumed) {
            // Step 1 by hand: the UI takes the press before the tap system looks.
            t.input().input(t.world());
            t.input().consumePointerPress();
            t.world().system<TapSystem>().input(t.world());
        } else {
            // A normal frame, in which the tap system sees the press by itself.
            t.step(1, kStep);
        }
        // Releasing and stepping ends this press before the next case begins. The taps are counted
        // after it, so a consumed press must not turn into a tap on release either.
        t.input().feedPointer("up", c.at);
        t.step(1, kStep);
        EXPECT_EQ(target->taps, c.targetTaps) << c.at.x;
        EXPECT_EQ(other->taps, c.otherTaps) << c.at.x;
    }
}

}  // namespace
