// A world built from the engine's components, drawn by the render system with
// the scene and UI gatherers, checked on the pixels.
#include <epoxy/gl.h>

#include "platform/core/Device.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/MeshDrawer.h"
#include "platform/gfx/gl/RenderSystem.h"
#include "platform/gfx/gl/SceneGatherer.h"
#include "platform/ui/ScopeOverlay.h"
#include "platform/gfx/gl/ServiceOverlays.h"
#include "platform/gfx/gl/UiGatherer.h"
#include "platform/gfx/gl/WindowRendering.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"
#include "window/GlFixture.h"

namespace quorvel::test {
namespace {

// Keeps one world per test and a plain pointer to the render system installed in it. The helpers
// below build objects in that world; nothing shows on the framebuffer until a test calls
// world.frame(), so each pixel read must follow one.
class WorldDrawTest : public GlTest {
protected:
    // The base set-up runs first because installing the renderer needs its GL context. A failed
    // ASSERT here leaves SetUp early and gtest then skips the test body, so the tests can use
    // render without checking it.
    void SetUp() override {
        GlTest::SetUp();
        Input::of(world);
        UiSystem::of(world);
        std::string error;
        render = installWindowRendering(world, error);
        ASSERT_NE(render, nullptr) << error;
        setWindowSize(world, kWidth, kHeight);
    }
    // gtest runs TearDown even after a fatal failure in SetUp, so render may still be null. The
    // shutdown comes while world is alive, as members are destroyed only after TearDown.
    void TearDown() override {
        if (render) render->shutdown();
    }

    // The position is local to the parent; without a parent it is the world position.
    SceneObject* object(const std::string& name, const Vec3& at = Vec3(0), SceneObject* parent = nullptr) {
        SceneObject* o = world.createObject(name, parent);
        o->setLocalPosition(at);
        return o;
    }
    Camera* camera(const Vec3& at) {
        SceneObject* o = object("Main Camera", at);
        o->setTag("MainCamera");
        return o->addComponent<Camera>();
    }
    // Sets no mesh, so the drawer falls back on its built-in box. The material goes into the first
    // slot, and the object shares its name so that the test can find it again.
    MeshDrawer* box(const std::string& name, const Vec3& at, Colour colour) {
        auto m = std::make_shared<Material>();
        m->name = name;
        m->colour = colour;
        MeshDrawer* r = object(name, at)->addComponent<MeshDrawer>();
        r->materials.push_back({MaterialAsset::wrap(m), name});
        return r;
    }
    // Position and size are in canvas units with y pointing up: the title at y 120 lands above the
    // centre, the button at -100 below it.
    UiFrame* rect(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size) {
        SceneObject* o = object(name, Vec3(0), parent);
        auto* rt = o->addComponent<UiFrame>();
        rt->anchoredPosition = at;
        rt->sizeDelta = size;
        return rt;
    }

    World world;
    RenderSystem* render = nullptr;
};

TEST_F(WorldDrawTest, MeshesLandWhereTheCameraProjectsThem) {
    Camera* cam = camera({0, 1, -6});
    object("Sun")->addComponent<Light>()->object().setEuler({50, 30, 0});
    box("Target", {1.5f, 1.2f, 2}, {1, 0, 0, 1});
    box("Other", {-2, 0.5f, 3}, {0, 0, 1, 1});
    world.frame(1.0 / 60);
    EXPECT_EQ(render->lastStats().instances, 2);
    for (const char* name : {"Target", "Other"}) {
        // The expected pixel comes from the camera's own projection, so the test ties drawing and
        // projection together. Shading changes the brightness of a face, hence loose bounds on its
        // own channel and a low ceiling on the opposite one.
        const Vec3 s = cam->worldToScreenPoint(world.find(name)->position());
        const Rgb p = pixel(static_cast<int>(s.x), static_cast<int>(s.y));
        if (std::string(name) == "Target") {
            EXPECT_GT(p.r, 100) << name;
            EXPECT_LT(p.b, 40) << name;
        } else {
            EXPECT_GT(p.b, 100) << name;
            EXPECT_LT(p.r, 40) << name;
        }
    }
    const Rgb sky = pixel(2, 2);
    EXPECT_NEAR(sky.b, static_cast<int>(kSkyColour.b * 255), 2);

    // The scope zooms by field of view: the target covers more of the screen.
    auto redPixels = [&] {
        // Walks the buffer four bytes per pixel and adds 1 for each that is strongly red with
        // little blue. Neither the blue box nor the bluish sky passes both conditions.
        int n = 0;
        const auto px = pixels();
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] > 100 && px[i + 2] < 40;
        return n;
    };
    // Must be counted before the next frame overwrites the picture.
    const int wide = redPixels();
    cam->fieldOfView = 15;
    world.frame(1.0 / 60);
    // Four times the area means about twice the width and height, so a small rounding change in
    // the picture cannot satisfy it.
    EXPECT_GT(redPixels(), wide * 4);
}

TEST_F(WorldDrawTest, UiTextButtonsPressedLookAndScope) {
    camera({0, 0, -5});
    SceneObject* canvasObj = object("Canvas");
    canvasObj->addComponent<Canvas>()->referenceResolution = {640, 360};  // half the pixels: everything scales by 0.5
    UiFrame* title = rect(canvasObj, "Title", {0, 120}, {600, 80});
    auto* text = title->object().addComponent<Text>();
    text->text = "QUORVEL";
    text->fontSize = 60;
    text->colour = {1, 1, 0, 1};
    text->alignment = TextAlign::MiddleCenter;
    UiFrame* play = rect(canvasObj, "Play", {0, -100}, {200, 80});
    play->object().addComponent<Image>()->colour = {0, 0.8f, 0, 1};
    play->object().addComponent<Button>();

    world.frame(1.0 / 60);
    EXPECT_EQ(render->lastUiDrawCalls(), 1);  // the button's plain image joins the title's glyph atlas
    // The title is drawn at half size in the upper part: yellow glyph pixels mixed with the sky.
    int yellow = 0, other = 0;
    // Pixel rows run downwards. At scale 0.5 the title's centre is 60 pixels above the middle of a
    // window 180 high, which is row 30, and its 80 units become 40 pixels: rows 10 to 50.
    for (int y = 10; y < 50; ++y)
        for (int x = 100; x < 220; ++x) {
            const Rgb p = pixel(x, y);
            (p.r > 200 && p.g > 200 && p.b < 80 ? yellow : other)++;
        }
    // Of the 4800 pixels scanned both kinds must be present: no text at all fails the first check,
    // a solid yellow block the second.
    EXPECT_GT(yellow, 150);
    EXPECT_GT(other, 150);
    const Vec2 button = {kWidth / 2.f, kHeight / 2.f + 50};  // 100 canvas units below the centre
    const Rgb up = pixel(static_cast<int>(button.x), static_cast<int>(button.y));
    // The green of 0.8 gives 0.8 * 255 = 204.
    EXPECT_NEAR(up.g, 204, 3);

    // Down and up are fed in separate frames so that the pressed colour can be read in between;
    // the press count is checked after the release.
    Input::of(world).feedPointer("down", button);
    world.frame(1.0 / 60);
    const Rgb down = pixel(static_cast<int>(button.x), static_cast<int>(button.y));
    EXPECT_NEAR(down.g, static_cast<int>(204 * 0.7f), 4);  // pressed look
    Input::of(world).feedPointer("up", button);
    world.frame(1.0 / 60);
    EXPECT_EQ(play->object().getComponent<Button>()->pressCount(), 1);
    EXPECT_NEAR(pixel(static_cast<int>(button.x), static_cast<int>(button.y)).g, 204, 3);

    SceneObject* scope = object("Scope");
    scope->addComponent<ScopeOverlay>();
    world.frame(1.0 / 60);
    // The second sample lies 20 pixels off both axes, clear of the crosshair lines that cross at
    // the centre.
    const Rgb corner = pixel(3, 3), centre = pixel(kWidth / 2 + 20, kHeight / 2 + 20);
    EXPECT_LT(corner.r + corner.g + corner.b, 10);
    EXPECT_GT(centre.b, 100);  // the sky through the scope
    const Rgb cross = pixel(kWidth / 2 + 30, kHeight / 2);
    // A tenth of the sky remains, at most 3 * 25.5 = 76.5 over the three channels, so the bound of
    // 80 holds for any sky colour.
    EXPECT_LT(cross.r + cross.g + cross.b, 80);  // the crosshair, 90% over the sky
    scope->setActive(false);
    world.frame(1.0 / 60);
    EXPECT_GT(pixel(3, 3).b, 100);
}

// Opens an overlay through the service, finds its second choice with the layout function and
// presses there. The layout must be asked for the same window size as the one drawn, or the press
// would land elsewhere.
TEST_F(WorldDrawTest, ServiceOverlayTakesPressesOnItsChoices) {
    camera({0, 0, -5});
    OverlayItem item;
    item.kind = "share";
    item.title = "Share Via";
    item.choices = {"Mail", "Cancel"};
    std::string chosen;
    Services::of(world).overlays().open(item, [&](const std::string& c) { chosen = c; });
    world.frame(1.0 / 60);
    const OverlayLayout layout = layoutOverlay(Services::of(world).overlays().items().back(), {kWidth, kHeight});
    const Vec2 cancel = (layout.choices[1].min + layout.choices[1].max) * 0.5f;
    // Two pixels in from the left edge, at half height, to miss a caption in the middle.
    const Rgb face = pixel(static_cast<int>(layout.choices[1].min.x) + 2, static_cast<int>(cancel.y));
    EXPECT_NEAR(face.b, 242, 4);  // the choice control is on screen
    const Rgb panel = pixel(static_cast<int>(layout.panel.min.x) + 3, static_cast<int>(layout.panel.min.y) + 3);
    EXPECT_GT(panel.r, 230);

    Input::of(world).feedPointer("down", cancel);
    // No release is fed: the press alone has to make the choice within two frames, run the
    // callback and close the overlay.
    world.frame(1.0 / 60);
    world.frame(1.0 / 60);
    EXPECT_EQ(chosen, "Cancel");
    EXPECT_TRUE(Services::of(world).overlays().items().empty());
}

}  // namespace
}  // namespace quorvel::test
