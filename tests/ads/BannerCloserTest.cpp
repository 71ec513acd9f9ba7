/*
 * Checks that BannerCloser finds the banner controller, closes its banner and then removes itself,
 * first by direct calls and then through simulated taps. Removal shows only after a frame has been
 * stepped, so the tests step the world before counting closers. The tap tests add a camera, a live
 * banner and a box for the pointer to hit.
 */
#include <gtest/gtest.h>

#include "ads/AdsFixture.h"
#include "ads/BannerCloser.h"
#include "platform/gfx/Camera.h"
#include "platform/physics/FlatBox.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class BannerCloserTest : public AdsTest {
protected:
    // The name "Closer" is part of the Awake error text expected further down.
    BannerCloser* closer() { return t.create("Closer")->addComponent<BannerCloser>(); }
};

TEST_F(BannerCloserTest, FindsTheControllerSurvivesAndClosesTheBannerOnce) {
    BannerNetController* c = bannerAds();
    t.step();
    BannerCloser* x = closer();
    EXPECT_EQ(x->controller(), c);
    EXPECT_EQ(x->bannerAdsObject(), &c->object());
    EXPECT_TRUE(x->object().survivesSceneLoads());
    c->BannerTR();
    x->closeBanner();
    x->closeBanner();  // a second close in the same frame does nothing more
    EXPECT_TRUE(liveBanners().empty());
    // The closer outlives closeBanner until this step, which is why the second call above can
    // still use the pointer.
    t.step();
    EXPECT_TRUE(t.world().findComponents<BannerCloser>(true).empty());
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerCloserTest, WithoutBannerAdsItSaysSoAndStillRemovesItself) {
    BannerCloser* x = closer();
    x->closeBanner();
    t.step();
    // Compares the whole list of errors, so an additional line would fail as well: the first comes
    // from waking without a controller, the second from the close call.
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              (std::vector<std::string>{"error: Closer BannerCloser.Awake: no 'BannerAds' object with a BannerNetController",
                                        "error: BannerCloser.closeBanner: empty reference 'bannerAdsScript'"}));
    EXPECT_TRUE(t.world().findComponents<BannerCloser>(true).empty());
}

TEST_F(BannerCloserTest, ASecondCopyFromAReloadedSceneRemovesItself) {
    bannerAds();
    t.step();
    BannerCloser* first = closer();
    // The first closer is marked to survive scene loads, so it is still there when the second one
    // wakes and finds itself a duplicate.
    t.world().unloadScene();
    BannerCloser* second = closer();
    EXPECT_TRUE(second->isDuplicate());
    t.step();
    auto left = t.world().findComponents<BannerCloser>(true);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], first);
}

// A main camera at the origin looking down +Z onto 2D colliders in front of it.
class BannerCloserTap : public BannerCloserTest {
protected:
    BannerCloserTap() {
        SceneObject* cam = t.create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        c = bannerAds();
        t.step();
        // Each tap test therefore starts with exactly one live banner, and a count of 0 or 1 tells
        // whether the tap closed it.
        c->BannerTR();
    }
    BannerCloser* tappableCloser(const Vec3& at) {
        SceneObject* o = t.create("Closer");
        o->setLocalPosition(at);
        o->addComponent<FlatBox>()->size = Vec2(2);
        return o->addComponent<BannerCloser>();
    }
    // Press and release each get a frame of their own, so two frames have passed when this
    // returns.
    void tap(Vec2 screen) {
        t.input().feedPointer("down", screen);
        t.step();
        t.input().feedPointer("up", screen);
        t.step();
    }
    std::size_t closers() { return t.world().findComponents<BannerCloser>(true).size(); }
    BannerNetController* c = nullptr;
};

TEST_F(BannerCloserTap, ATapOnItsOwnShapeClosesTheBanner) {
    tappableCloser(Vec3(0, 0, 10));
    tap(Vec2(640, 360));  // the screen centre
    EXPECT_TRUE(liveBanners().empty());
    EXPECT_EQ(closers(), 0u);
    EXPECT_EQ(errors(), 0u) << t.log().joined();
}

TEST_F(BannerCloserTap, ATapElsewhereOrOnAnotherShapeLeavesBannerAndCloser) {
    tappableCloser(Vec3(0, 0, 10));
    tap(Vec2(20, 20));  // on nothing
    EXPECT_EQ(liveBanners().size(), 1u);
    EXPECT_EQ(closers(), 1u);
    SceneObject* cover = t.create("Cover");  // nearer the viewer, over the closer
    // At z 5 and 4 units wide, the cover lies between the camera at the origin and the 2-unit
    // closer at z 10, so a tap at the centre meets it first.
    cover->setLocalPosition(Vec3(0, 0, 5));
    cover->addComponent<FlatBox>()->size = Vec2(4);
    tap(Vec2(640, 360));
    EXPECT_EQ(liveBanners().size(), 1u);
    EXPECT_EQ(closers(), 1u);
    // Held without a new press: nothing either.
    t.input().feedPointer("down", Vec2(640, 360));
    t.world().destroy(cover);
    // Only the first of these three frames follows a fresh press; the closer must also outlast the
    // later ones, in which the pointer is merely held.
    t.step(3);
    EXPECT_EQ(closers(), 1u);
}

TEST_F(BannerCloserTap, WithoutAMainCameraATapIsOneErrorLine) {
    tappableCloser(Vec3(0, 0, 10));
    t.world().find("Main Camera")->setActive(false);
    tap(Vec2(640, 360));
    // The tap spans two frames but exactly one line is expected, so the release must not report
    // the missing camera again.
    EXPECT_EQ(t.log().linesStartingWith("error: "),
              std::vector<std::string>{"error: BannerCloser.Update: no main camera for the tap test"});
    EXPECT_EQ(closers(), 1u);
}

}  // namespace
