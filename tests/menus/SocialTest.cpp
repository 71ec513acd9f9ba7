/*
 * Runs the sign-in, achievements and share scripts in the headless world and checks them through
 * the engine log, the trace and the state of the game and URL services. The sign-in answer and its
 * delay are set before the script asks, then frames are stepped until the answer is due. The log
 * is cleared just before the part under test, so the line checks see nothing from the setup.
 */
#include <gtest/gtest.h>

#include "ads/social/PSActivate.h"
#include "ads/social/ShareAndRate.h"
#include "ads/social/ShowAchievemnt.h"
#include "menus/MenusFixture.h"
#include "platform/gfx/Camera.h"
#include "platform/physics/FlatBox.h"
#include "platform/services/ActivityBridge.h"
#include "platform/services/GameServices.h"
#include "platform/services/UrlOpener.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class SocialTest : public MenusTest {
protected:
    GameServices& games() { return services().gameServices(); }
    // A main camera looking down +Z at the achievements object's 2D collider.
    ShowAchievemnt* achievements() {
        SceneObject* cam = t.create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        SceneObject* o = t.create("Achievements");
        // Straight ahead of the camera, so that tap() hits the 2 by 2 box.
        o->setLocalPosition(Vec3(0, 0, 10));
        o->addComponent<FlatBox>()->size = Vec2(2);
        return o->addComponent<ShowAchievemnt>();
    }
    // Down and up go into separate frames, so one tap costs two steps of any sign-in delay.
    void tap() {
        t.input().feedPointer("down", Vec2(640, 360));
        t.step();
        t.input().feedPointer("up", Vec2(640, 360));
        t.step();
    }
    std::vector<std::string> gameLines() {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start, so this drops lines by
        // prefix and keeps a line that has "error: " further in.
        for (const std::string& l : t.log().lines())
            if (l.rfind("error: ", 0) != 0 && l.rfind("warning: ", 0) != 0) out.push_back(l);
        return out;
    }
};

TEST_F(SocialTest, SignInAtStartLogsAndAsksOnlyWhenSignedOut) {
    games().setAuthenticated(true);
    t.log().clear();
    t.create("PS")->addComponent<PSActivate>();
    settle();
    EXPECT_EQ(gameLines(), std::vector<std::string>{"IsSignIn True"});

    for (bool accept : {false, true}) {
        games().setAuthenticated(false);
        services().settings().signInAccept = accept;
        t.log().clear();
        t.create("PS")->addComponent<PSActivate>();
        settle();
        EXPECT_EQ(gameLines(), (std::vector<std::string>{"IsSignIn False", "in SignIN",
                                                         std::string("Authenticated ") + (accept ? "True" : "False")}));
    }
}

TEST_F(SocialTest, AchievementsTapSignsInOnceAndOpensTheScreenWhateverTheOutcome) {
    services().settings().signInAccept = false;
    // Two taps take four steps, fewer than six, so the first request is still open when the second
    // tap lands; settle(8) then outlasts it.
    services().settings().signInLatencyFrames = 6;
    ShowAchievemnt* a = achievements();
    t.log().clear();
    tap();
    EXPECT_TRUE(a->signInPending());
    tap();  // while pending: ignored, no second request
    EXPECT_EQ(games().pendingRequests(), 1u);
    settle(8);
    EXPECT_EQ(gameLines(), std::vector<std::string>{"Authenticated False"});
    EXPECT_TRUE(games().achievementsOpen());
    EXPECT_FALSE(a->signInPending());
}

TEST_F(SocialTest, SignedInTapOpensTheScreenWithoutALine) {
    games().setAuthenticated(true);
    achievements();
    t.log().clear();
    tap();
    EXPECT_TRUE(games().achievementsOpen());
    EXPECT_TRUE(t.log().lines().empty()) << t.log().joined();
}

TEST_F(SocialTest, AnAnswerAfterTheObjectIsGoneIsLoggedAndDropped) {
    services().settings().signInLatencyFrames = 6;
    ShowAchievemnt* a = achievements();
    tap();
    // The tap used two of the six frames, so the object goes while its answer is still on the way.
    t.world().destroy(&a->object());
    t.log().clear();
    settle(8);
    // gameLines() leaves out errors and warnings, so together with the next check this wants the
    // notice to be one of those.
    EXPECT_TRUE(gameLines().empty()) << t.log().joined();
    EXPECT_FALSE(t.log().lines().empty());  // the engine says it dropped the answer
    EXPECT_FALSE(games().achievementsOpen());
}

TEST_F(SocialTest, ShareSendsTitleAndStorePageThroughTheChooser) {
    auto* s = t.create("Share")->addComponent<ShareAndRate>();
    EXPECT_EQ(s->shareSubject(), "Quorvel\n");
    EXPECT_EQ(s->shareBody(), services().config().gameStorePage);
    s->OniOSTextSharingClick();
    // Also gives the Android call below a trace with no share lines in it yet.
    EXPECT_EQ(traced("share"), 0u);
    s->OnAndroidTextSharingClick();
    settle();
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 0u) << t.log().joined();
    EXPECT_GE(traced("Share Via"), 1u);
    s->RateUs();
    EXPECT_EQ(services().urls().lastArgv().back(), services().config().gameStorePage);
    s->InHouseAd();
    EXPECT_EQ(services().urls().lastArgv().back(), services().config().siblingStorePage);
}

}  // namespace
