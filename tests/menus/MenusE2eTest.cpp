// The menus in the real binary, frame by frame: when presses take effect, what a tap reaches
// while a dialog is up, the back key, and the shop's text after a purchase.
#include <gtest/gtest.h>

#include <string>

#include "support/BinaryRun.h"

using quorvel::test::concat;
using quorvel::test::Json;
using quorvel::test::LevelRun;
using quorvel::test::play;
using quorvel::test::tapAt;

namespace {

Json press(int frame, const std::string& op, Json arg = nullptr) {
    Json p = {{"op", op}};
    if (!arg.is_null()) p["arg"] = arg;
    return {{"frame", frame}, {"press", p}};
}
Json key(int frame, const std::string& name, bool down) { return {{"frame", frame}, {"key", name}, {"down", down}}; }
Json events(const Json& list) { return {{"events", list}}; }

// Play, then Survival: the grid is up from frame 10.
const Json intoTheSurvivalGrid = Json::array({press(5, "Play"), press(10, "Mode", 2)});

// The grid's back routine waits one frame: a press (or the back key) at frame 20 shows the
// main menu at frame 21, not in the frame of the press.
TEST(Menus, BackFromAGridShowsTheMainMenuOneFrameLater) {
    const Json byButton = concat(intoTheSurvivalGrid, Json::array({press(20, "BackButton")}));
    const Json byKey = concat(intoTheSurvivalGrid, Json::array({key(20, "Escape", true), key(21, "Escape", false)}));
    for (const Json& input : {byButton, byKey}) {
        const LevelRun during = play("--scene MainMenu --frames 20", events(input));
        ASSERT_EQ(during.code, 0) << during.errors;
        EXPECT_TRUE(during.active("Canvas/LevelSurvivalPanel")) << input.dump();
        EXPECT_FALSE(during.active("Canvas/MainMenuPanel")) << input.dump();
        const LevelRun after = play("--scene MainMenu --frames 21", events(input));
        ASSERT_EQ(after.code, 0) << after.errors;
        EXPECT_FALSE(after.active("Canvas/LevelSurvivalPanel")) << input.dump();
        EXPECT_TRUE(after.active("Canvas/MainMenuPanel")) << input.dump();
        EXPECT_FALSE(after.active("Canvas/ExitDialog")) << "the key was up again before the menu watched it";
    }
}

// With the lock dialog up, the back key closes it and the grid stays.
TEST(Menus, TheBackKeyClosesTheLockDialogFirst) {
    const Json input = concat(intoTheSurvivalGrid, Json::array({press(15, "LoadLevel", "3"), key(20, "Escape", true),
                                                                 key(21, "Escape", false)}));
    const LevelRun r = play("--scene MainMenu --frames 30", events(input));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_FALSE(r.active("Canvas/LevelSurvivalPanel/LockDialog"));
    EXPECT_TRUE(r.active("Canvas/LevelSurvivalPanel"));
}

// A dialog takes every tap on what lies under it.
TEST(Menus, ControlsUnderADialogTakeNoTaps) {
    // The lock dialog is up; level 1's button lies under it.
    const Json locked = concat(intoTheSurvivalGrid, Json::array({press(15, "LoadLevel", "3")}));
    const LevelRun layout = play("--scene MainMenu --frames 16", events(locked));
    ASSERT_TRUE(layout.active("Canvas/LevelSurvivalPanel/LockDialog"));
    const auto level1 = layout.centre("Canvas/LevelSurvivalPanel/Level1");
    ASSERT_GT(level1.first, 0);
    for (const Json& tap : {tapAt(20, level1), Json::array({press(20, "LoadLevel", "1")})}) {
        const LevelRun r = play("--scene MainMenu --frames 60", events(concat(locked, tap)));
        ASSERT_EQ(r.code, 0) << r.errors;
        EXPECT_EQ(r.traceCount("scene load GamePlaySurvival"), 0u) << tap.dump();
        EXPECT_EQ(r.prefs.at("LevelSurvival"), "3") << tap.dump();
        EXPECT_TRUE(r.active("Canvas/LevelSurvivalPanel/LockDialog")) << tap.dump();
    }

    // The rate dialog is up (fourth opening); Exit lies under it.
    const LevelRun menu = play("--scene MainMenu --set-pref ShowRateDialog=4 --frames 2");
    ASSERT_TRUE(menu.active("Canvas/RateUsDialog"));
    const auto exit = menu.centre("Canvas/MainMenuPanel/Exit");
    const LevelRun r = play("--scene MainMenu --set-pref ShowRateDialog=4 --frames 20", events(tapAt(10, exit)));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_FALSE(r.active("Canvas/ExitDialog"));
    EXPECT_TRUE(r.active("Canvas/RateUsDialog"));
}

// The splash's banner closer survives into the menu, where it must not take the tap on "Loadouts".
TEST(Menus, ATapOnLoadoutsLeavesTheBannerAlone) {
    const LevelRun menu = play("--scene Splash --frames 220");
    ASSERT_EQ(menu.state["scene"], "MainMenu");
    const auto shop = menu.centre("Canvas/MainMenuPanel/Shop");
    ASSERT_GT(shop.first, 0);
    const LevelRun r = play("--scene Splash --frames 260", events(tapAt(240, shop)));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_TRUE(r.active("Canvas/VehicleSelectionPanel"));
    EXPECT_EQ(r.traceCount("banner destroy"), 0u);
    EXPECT_NE(r.object("BannerCloser"), nullptr);
}

// The after-purchase balance shows from the press until the next frame's refresh.
TEST(Menus, TheAfterPurchaseBalanceShowsForTheFrameOfThePurchase) {
    const Json input = events(Json::array({{{"frame", 5}, {"press", {{"path", "Canvas/MainMenuPanel/Shop"}}}},
                                           press(10, "RightFun"), press(15, "NextBtnFun"), press(20, "UnlockYesFun")}));
    const std::string args = "--scene MainMenu --set-pref TotalEarning=1000 --frames ";
    const LevelRun bought = play(args + "20", input);
    ASSERT_EQ(bought.code, 0) << bought.errors;
    EXPECT_EQ(bought.prefs.at("Vehicle2"), "1");
    EXPECT_EQ(bought.field("Canvas/VehicleSelectionPanel/Balance", "Text", "text"), " 700 $");
    const LevelRun next = play(args + "21", input);
    EXPECT_EQ(next.field("Canvas/VehicleSelectionPanel/Balance", "Text", "text"), " $ 700");
}

}  // namespace
