/*
 * Drives sign-in, the achievements panel and quitting through the service objects of a headless
 * world, and checks both what callers hear and what the trace records. A request made in one frame
 * is answered in a later one, so each test calls, steps the world to a frame number, then compares
 * recorded lines. Settings decide the answer and its delay, while interactive mode decides whether
 * the panel waits for a choice.
 */
#include "platform/services/GameServices.h"

#include "platform/services/OverlayStack.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

class GameServicesTest : public ServicesTest {
protected:
    GameServices& games = services.gameServices();
    void signIn() {
        games.authenticate(*listener, [this](bool ok) { note(std::string("signedIn ") + logText(ok)); });
    }
};

TEST_F(GameServicesTest, SignInIsAnsweredOnALaterFrameBySetting) {
    EXPECT_FALSE(games.authenticated());
    signIn();
    // The request is made at frame 0 and the fixture sets a latency of 2, so the answer is noted
    // at frame 2 and not inside the call.
    EXPECT_TRUE(events.empty());
    stepTo(2);
    EXPECT_EQ(events, std::vector<std::string>{"2 signedIn True"});
    EXPECT_TRUE(games.authenticated());

    // Changes the state directly: no callback runs and the trace expected below has no line for
    // it.
    games.setAuthenticated(false);
    // The new latency counts from the current frame, so requests made at frame 2 are answered at 2
    // + 4 = 6.
    ASSERT_TRUE(applyServiceSettings(tw.world(), {{"signIn", "refuse"}, {"signIn.latencyFrames", 4}}));
    signIn();
    signIn();  // each request gets its own answer
    EXPECT_EQ(games.pendingRequests(), 2u);
    stepTo(6);
    EXPECT_EQ(events, (std::vector<std::string>{"2 signedIn True", "6 signedIn False", "6 signedIn False"}));
    EXPECT_FALSE(games.authenticated());
    EXPECT_EQ(traced("signin"), (std::vector<std::string>{"0 signin authenticate", "2 signin result success=True",
                                                          "2 signin authenticate", "2 signin authenticate",
                                                          "6 signin result success=False",
                                                          "6 signin result success=False"}));
}

TEST_F(GameServicesTest, AnAnswerForADestroyedListenerIsDroppedButStillSignsIn) {
    signIn();
    destroyListener();
    stepTo(3);
    EXPECT_TRUE(events.empty());
    // The state change does not depend on the callback, which is dropped with one warning.
    EXPECT_TRUE(games.authenticated());
    EXPECT_EQ(tw.log().linesStartingWith("warning: signin.result: its listener was destroyed").size(), 1u);
}

TEST_F(GameServicesTest, AchievementsPanelClosesByItselfHeadlessAndWaitsInAWindow) {
    games.showAchievements();
    ASSERT_TRUE(games.achievementsOpen());
    EXPECT_EQ(services.overlays().find("achievements")->title, "Achievements (not signed in)");
    // Headless, the panel stays up for showFrames, here 3: opened at frame 0, closed at frame 3.
    stepTo(3);
    EXPECT_FALSE(games.achievementsOpen());

    services.setInteractive(true);
    // Set before the panel is shown, because both the title and the signedIn value in the trace
    // reflect the state at showing.
    games.setAuthenticated(true);
    games.showAchievements();
    stepTo(30);
    ASSERT_TRUE(games.achievementsOpen());
    const OverlayItem& panel = *services.overlays().find("achievements");
    EXPECT_EQ(panel.title, "Achievements");
    EXPECT_TRUE(services.overlays().choose(panel.id, "close"));
    EXPECT_FALSE(games.achievementsOpen());
    // An id that matches no overlay returns false and adds no trace line.
    EXPECT_FALSE(services.overlays().choose(12345, "close"));
    EXPECT_EQ(traced("signin"), (std::vector<std::string>{"0 signin achievements.show signedIn=False",
                                                          "3 signin achievements.close",
                                                          "3 signin achievements.show signedIn=True",
                                                          "30 signin achievements.close"}));
}

TEST_F(ServicesTest, QuitIsTracedAndEndsTheRun) {
    services.quit(3);
    // Quitting only marks the world and stores the code; the process carries on, so the test can
    // still inspect both.
    EXPECT_TRUE(tw.world().quitRequested());
    EXPECT_EQ(tw.world().exitCode(), 3);
    EXPECT_EQ(traced("quit"), std::vector<std::string>{"0 quit code=3"});
}

}  // namespace
}  // namespace quorvel::test
