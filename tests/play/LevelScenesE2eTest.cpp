// Runs the real binary over the real level scenes, headless, and reads its
// preference dump, state dump and frame-stamped log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"

using quorvel::test::Json;
using quorvel::test::LevelRun;
using quorvel::test::TempDir;
using quorvel::test::concat;
using quorvel::test::play;
using quorvel::test::tapAt;

namespace {

std::string level(int n, const std::string& scene = "GamePlaySurvival", int unlocked = -1) {
    return "--scene " + scene + " --set-pref LevelSurvival=" + std::to_string(n) +
           " --set-pref UnlockedLevelSurvival=" + std::to_string(unlocked < 0 ? n : unlocked);
}

TEST(LevelScenes, StartAndIdleWritesOnlyTheObjectCountAndCountsDown) {
    const LevelRun r = play("--scene GamePlaySurvival --set-pref LevelSurvival=1 --frames 31");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.prefs, (std::map<std::string, std::string>{{"LevelSurvival", "1"}, {"objectCount", "0"}}));
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 1"), 1u);
    EXPECT_EQ(r.field("Canvas/Time", "Text", "text"), "1:31");  // 92 s, half a second in
    EXPECT_TRUE(r.active("Levels/Level1"));
    EXPECT_FALSE(r.active("Levels/Level2"));
    EXPECT_EQ(r.field("Canvas/AmmoText", "Text", "text"), "5");
    EXPECT_EQ(r.countPrefix("error: "), 0u);
}

TEST(LevelScenes, WinningLevelOneCountsTheWinAndUnlocksTheNext) {
    const LevelRun r = play(level(1) + " --bot win --frames 3000");
    ASSERT_EQ(r.code, 0) << r.errors;
    const std::size_t complete = r.indexOf("Mission Complete");
    ASSERT_LT(complete + 1, r.log.size());
    EXPECT_EQ(r.log[complete + 1].second.rfind("Ammo decrease by ", 0), 0u) << "the winning shot's own line follows";
    EXPECT_EQ(r.log[complete + 1].first, r.log[complete].first);
    EXPECT_EQ(r.prefs.at("wincount"), "1");
    EXPECT_EQ(r.prefs.at("UnlockedLevelSurvival"), "2");
    EXPECT_TRUE(r.active("Canvas/GameComplete"));
    EXPECT_FALSE(r.active("Canvas/Controls"));
    EXPECT_FALSE(r.active("Canvas/GameOver"));
}

TEST(LevelScenes, ReplayingAnOlderLevelUnlocksNothing) {
    const LevelRun r = play(level(2, "GamePlaySurvival", 5) + " --bot win --frames 3000");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.prefs.at("wincount"), "1");
    EXPECT_EQ(r.prefs.at("UnlockedLevelSurvival"), "5");
}

TEST(LevelScenes, HittingThePersonAbortsThreeSecondsLater) {
    const LevelRun r = play(level(3) + " --bot hit-person --frames 3000");
    ASSERT_EQ(r.code, 0) << r.errors;
    const long shot = r.frameOf("Ammo decrease by " + r.field("Canvas/AmmoText", "Text", "text").get<std::string>());
    const long aborted = r.frameOf("Mission Aborted");
    ASSERT_GT(shot, 0);
    EXPECT_NEAR(aborted - shot, 180, 1);
    EXPECT_TRUE(r.active("Canvas/GameOver"));
    EXPECT_NE(r.object("PersonHit"), nullptr);
    EXPECT_FALSE(r.active("Levels/Level3/Person"));
    EXPECT_EQ(r.prefs.count("wincount"), 0u);
    EXPECT_TRUE(r.has("Levels/Level3/AppleStand2", "RigidBody")) << "props drop after a person hit";
}

TEST(LevelScenes, FruitHeldByThePersonFallsWhenThePersonIsHit) {
    // Level 7: a fruit in the left hand, one on the head, one in the right hand.
    const LevelRun r = play(level(7) + " --bot hit-person --frames 400");
    ASSERT_EQ(r.code, 0) << r.errors;
    for (const char* fruit : {"Levels/Level7/Fruit1", "Levels/Level7/Fruit2", "Levels/Level7/Fruit3"}) {
        SCOPED_TRACE(fruit);
        ASSERT_NE(r.object(fruit), nullptr);
        EXPECT_TRUE(r.has(fruit, "RigidBody"));
        EXPECT_LT(r.object(fruit)->at("position")[1].get<double>(), 0.8) << "held at 1.25 m or more; it must lie low";
    }
}

// One template replaces every level's person: the copy must wear the outfit of the one who was
// hit, face the rifle as they did, and end lying after "hit" then "fall".
TEST(LevelScenes, TheHitPersonFallsInTheirOwnOutfit) {
    const std::vector<std::pair<int, std::string>> outfits = {
        {1, "Person"}, {2, "Person2"}, {3, "Person3"}, {4, "Person4"}, {5, "Person"}};
    const std::vector<std::string> all = {"Person", "Person2", "Person3", "Person4"};
    for (const auto& [n, worn] : outfits) {
        SCOPED_TRACE("level " + std::to_string(n));
        const LevelRun r = play(level(n) + " --bot hit-person --frames 500");
        ASSERT_EQ(r.code, 0) << r.errors;
        EXPECT_EQ(r.countPrefix("error: "), 0u);
        const std::string person = "Levels/Level" + std::to_string(n) + "/Person";
        ASSERT_NE(r.object(person), nullptr);
        ASSERT_FALSE(r.active(person));
        for (const std::string& outfit : all)
            EXPECT_EQ(r.active("PersonHit/" + outfit), outfit == worn) << outfit;
        const std::string copy = "PersonHit/" + worn;
        ASSERT_NE(r.object(copy), nullptr);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.object(copy)->at("position")[k].get<double>(),
                        r.object(person)->at("position")[k].get<double>(), 1e-4);
            EXPECT_NEAR(r.object(copy)->at("rotation")[k].get<double>(),
                        r.object(person)->at("rotation")[k].get<double>(), 1e-3)
                << "the copy faces the rifle as the person did";
        }
        const Json runtime = r.field(copy, "AnimationController", "runtime");
        EXPECT_EQ(runtime["layers"][0]["state"], "Fall");
        EXPECT_EQ(runtime["layers"][0]["clip"], "fall");
        const Json* hips = r.object(copy + "/" + worn + "/root/hips");
        ASSERT_NE(hips, nullptr);
        EXPECT_LT(hips->at("position")[1].get<double>(), 0.3) << "standing hips are at 0.95 m; fallen they lie low";
    }
}

TEST(LevelScenes, EmptyingTheMagazineEjectsThenAborts) {
    const LevelRun r = play(level(5) + " --bot empty-magazine --frames 3000");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.field("Canvas/AmmoText", "Text", "text"), "0");
    const long eject = r.frameOf("Eject");
    ASSERT_GT(eject, 0);
    EXPECT_NEAR(r.frameOf("Mission Aborted") - eject, 180, 1);
    EXPECT_TRUE(r.active("Canvas/GameOver"));
}

TEST(LevelScenes, LettingTheClockRunOutCountsATimeOver) {
    const LevelRun r = play(level(20) + " --bot wait --frames 4000");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.prefs.at("timeover"), "1");
    EXPECT_TRUE(r.active("Canvas/TimeOverDialog"));
    EXPECT_FALSE(r.active("Sounds/GameplayAudio"));
    EXPECT_TRUE(r.active("Sounds/LevelFaieldAudio"));
    EXPECT_FALSE(r.has("Levels/Level20/AppleStand1", "RigidBody")) << "a time-over drops nothing";
}

TEST(LevelScenes, AnAppleBringsTheLoadoutsFruitAndAFallObjectFails) {
    const LevelRun apple = play(level(4) + " --set-pref Vehicle=2 --bot win --frames 3000");
    ASSERT_EQ(apple.code, 0) << apple.errors;
    EXPECT_NE(apple.object("Loadout2Fruit"), nullptr);
    EXPECT_EQ(apple.object("Loadout1Fruit"), nullptr);

    const LevelRun fall = play(level(6) + " --bot fall --frames 3000");
    ASSERT_EQ(fall.code, 0) << fall.errors;
    EXPECT_TRUE(fall.active("Canvas/GameOver"));
    EXPECT_EQ(fall.count("Mission Aborted"), 0u) << "the fall fails at once, not through the rifle";
}

TEST(LevelScenes, StoredNumbersOutsideTheListsPlayTheFirstWithOneError) {
    for (const char* stored : {"0", "99"}) {
        const LevelRun r = play(std::string("--scene GamePlaySurvival --set-pref LevelSurvival=") + stored +
                           " --set-pref Vehicle=40 --frames 10");
        ASSERT_EQ(r.code, 0) << r.errors;
        EXPECT_EQ(r.countPrefix("error: "), 1u) << r.errors;
        EXPECT_TRUE(r.active("Levels/Level1"));
    }
}

TEST(LevelScenes, CountersAtTheIntMaximumStayThere) {
    const LevelRun r = play(level(1, "GamePlaySurvival", 2147483647) +
                            " --set-pref wincount=2147483647 --bot win --frames 3000");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.prefs.at("wincount"), "2147483647");
    EXPECT_EQ(r.prefs.at("UnlockedLevelSurvival"), "2147483647");
}

TEST(LevelScenes, TheChallengeScenePlaysTheTappedChallengeLevel) {
    const LevelRun r = play("--scene GamePlayChallenge --set-pref LevelChallenge=9 --set-pref LevelSurvival=2 --bot win"
                       " --frames 4000");
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 9"), 1u);
    EXPECT_TRUE(r.active("Levels/Level9"));
    EXPECT_EQ(r.prefs.at("wincount"), "1");
}

TEST(LevelScenes, TheBotWinsEveryLevelOfBothScenes) {
    for (const char* scene : {"GamePlaySurvival", "GamePlayChallenge"})
        for (int n = 1; n <= 20; ++n) {
            const std::string key = std::string(scene) == "GamePlayChallenge" ? "LevelChallenge" : "LevelSurvival";
            const LevelRun r = play(std::string("--scene ") + scene + " --set-pref " + key + "=" + std::to_string(n) +
                               " --bot win --frames 6000");
            EXPECT_EQ(r.code, 0) << scene << " level " << n << "\n" << r.errors;
            EXPECT_EQ(r.prefs.count("wincount") ? r.prefs.at("wincount") : "", "1") << scene << " level " << n;
        }
}

// The view starts this far right of the person, so the crosshair is not on them.
constexpr double kStartYaw = 7;

// Level 1's one fruit sits in the person's right hand: turn onto it in one
// frame of look input, then one press of the primary button.
Json winLevelOne(Json events = Json::array()) {
    const double yaw = 2.921201465543119 - kStartYaw, pitch = 1.6478964639693812;  // degrees, sensitivity 1
    Json e = Json::array({{{"frame", 3}, {"axis", "Mouse X"}, {"value", yaw}},
                          {{"frame", 3}, {"axis", "Mouse Y"}, {"value", -pitch}},
                          {{"frame", 4}, {"axis", "Mouse X"}, {"value", 0}},
                          {{"frame", 4}, {"axis", "Mouse Y"}, {"value", 0}},
                          {{"frame", 6}, {"key", "Mouse0"}, {"down", true}},
                          {{"frame", 7}, {"key", "Mouse0"}, {"down", false}}});
    for (const Json& x : events) e.push_back(x);
    return {{"events", e}};
}

// The person stands straight ahead of the level's middle: turned back there, a press hits them.
Json hitPersonThen(Json events) {
    Json e = Json::array({{{"frame", 3}, {"axis", "Mouse X"}, {"value", -kStartYaw}},
                          {{"frame", 4}, {"axis", "Mouse X"}, {"value", 0}},
                          {{"frame", 5}, {"key", "Mouse0"}, {"down", true}},
                          {{"frame", 6}, {"key", "Mouse0"}, {"down", false}}});
    for (const Json& x : events) e.push_back(x);
    return {{"events", e}};
}

TEST(LevelScenes, ScriptedWinThenNextPlaysTheNextLevel) {
    // The next scene is parsed on a worker thread and built in slices: give it frames to spare.
    const LevelRun r = play(level(1) + " --frames 3000", winLevelOne({{{"frame", 300}, {"press", {{"op", "Next"}}}}}));
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.count("Mission Complete"), 1u);
    EXPECT_EQ(r.prefs.at("LevelSurvival"), "2");
    EXPECT_EQ(r.prefs.at("UnlockedLevelSurvival"), "2");
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 2"), 1u) << "the next level's scene has loaded";
    EXPECT_EQ(r.state["scene"], "GamePlaySurvival");
    EXPECT_TRUE(r.active("Levels/Level2"));
}

TEST(LevelScenes, PauseFreezesTheClockAndTheDelayedFailure) {
    const Json events = Json::array({{{"frame", 10}, {"press", {{"op", "pauseFunction"}}}}});
    const LevelRun paused = play(level(1) + " --frames 600", hitPersonThen(events));
    ASSERT_EQ(paused.code, 0) << paused.errors;
    EXPECT_EQ(paused.state["timeScale"], 0.0);
    EXPECT_EQ(paused.field("Canvas/Time", "Text", "text"), "1:31");
    EXPECT_TRUE(paused.active("Canvas/PauseMenu"));
    EXPECT_EQ(paused.count("Mission Aborted"), 0u);
    EXPECT_FALSE(paused.active("Canvas/GameOver"));

    Json resumed = events;
    resumed.push_back({{"frame", 600}, {"press", {{"op", "resumeFunction"}}}});
    const LevelRun r = play(level(1) + " --frames 800", hitPersonThen(resumed));
    ASSERT_EQ(r.code, 0) << r.errors;
    const long aborted = r.frameOf("Mission Aborted");
    EXPECT_GT(aborted, 600 + 170);  // 3 s of game time, minus the few frames before the pause
    EXPECT_TRUE(r.active("Canvas/GameOver"));
    EXPECT_EQ(r.state["timeScale"], 1.0);
}

TEST(LevelScenes, RestartFromPauseReloadsTheSameLevelAtFullSpeed) {
    const Json input = {{"events", Json::array({{{"frame", 10}, {"press", {{"op", "pauseFunction"}}}},
                                                {{"frame", 20}, {"press", {{"op", "restart"}}}},
                                                {{"frame", 21}, {"press", {{"op", "restart"}}}}})}};
    const LevelRun r = play(level(3) + " --frames 3000", input);
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.state["timeScale"], 1.0);
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 3"), 2u) << "loaded once more, not twice";
    EXPECT_EQ(r.prefs.at("LevelSurvival"), "3");
    EXPECT_FALSE(r.active("Canvas/PauseMenu"));
    EXPECT_TRUE(r.active("Levels/Level3"));
}

Json press(int frame, const std::string& op) { return {{"frame", frame}, {"press", {{"op", op}}}}; }
Json key(int frame, const std::string& name, bool down) { return {{"frame", frame}, {"key", name}, {"down", down}}; }
Json atTime(double t, const std::string& name, bool down) { return {{"time", t}, {"key", name}, {"down", down}}; }
Json shotAt(int frame) { return Json::array({key(frame, "Mouse0", true), key(frame + 1, "Mouse0", false)}); }

// From the splash through the Survival grid into level 1 (it starts at frame 251), so the
// level has the ad networks of a real run and the trace shows each ad call beside the click.
Json throughTheMenus(const Json& then) {
    return {{"events", concat(Json::array({press(230, "Play"), {{"frame", 240}, {"press", {{"op", "Mode"}, {"arg", 2}}}},
                                           {{"frame", 250}, {"press", {{"op", "LoadLevel"}, {"arg", "1"}}}}}),
                              then)}};
}

TEST(LevelScenes, LeavingOperationsAskForTheirAdOnTheRightSideOfTheClick) {
    const std::string click = "sound GamePlay oneshot uiClick";
    struct Case {
        const char* op;
        Json before;          // events that bring up the dialog holding the button
        const char* ad;       // the trace line of the ad call
        bool adFirst;         // Next and Menu ask before the click, restart after it
        const char* scene;    // the scene loaded afterwards
    };
    // Level 1's fruit in one turn of the aim (as in winLevelOne), from the level's first frames.
    const Json win = Json::array({{{"frame", 256}, {"axis", "Mouse X"}, {"value", 2.921201465543119 - kStartYaw}},
                                  {{"frame", 256}, {"axis", "Mouse Y"}, {"value", -1.6478964639693812}},
                                  {{"frame", 257}, {"axis", "Mouse X"}, {"value", 0}},
                                  {{"frame", 257}, {"axis", "Mouse Y"}, {"value", 0}}});
    const Case cases[] = {
        {"restart", Json::array({press(400, "pauseFunction")}), "ads interstitial.show", false, "GamePlaySurvival"},
        {"Menu", Json::array({press(400, "pauseFunction")}), "ads video.show", true, "MainMenu"},
        {"Next", concat(win, shotAt(260)), "ads interstitial.show", true, "GamePlaySurvival"},
    };
    for (const Case& c : cases) {
        const LevelRun r = play("--scene Splash --frames 520", throughTheMenus(concat(c.before, Json::array({press(500, c.op)}))));
        ASSERT_EQ(r.code, 0) << c.op << "\n" << r.errors;
        // The last click of the run is the leaving button's.
        std::size_t clickAt = r.trace.size();
        for (std::size_t i = 0; i < r.trace.size(); ++i)
            if (r.trace[i].second == click && r.trace[i].first == 500) clickAt = i;
        ASSERT_LT(clickAt, r.trace.size()) << c.op << ": no click at the press";
        std::size_t adAt = r.trace.size();
        for (std::size_t i = 0; i < r.trace.size(); ++i)
            if (r.trace[i].first == 500 && r.trace[i].second.rfind(c.ad, 0) == 0) adAt = i;
        ASSERT_LT(adAt, r.trace.size()) << c.op << ": no " << c.ad << " at the press";
        EXPECT_EQ(adAt < clickAt, c.adFirst) << c.op;
        EXPECT_LT(r.traceIndex(std::string("scene load ") + c.scene, clickAt), r.trace.size()) << c.op;
        EXPECT_EQ(r.state["timeScale"], 1.0) << c.op;
    }
}

TEST(LevelScenes, TheAssetCheckIsClean) {
    const int status = std::system((std::string(QUORVEL_BIN) + " --check >/dev/null 2>&1").c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace

// Holding the secondary button puts the eye at the scope: the scope view shows and the rifle's
// model goes; letting go brings them back.
TEST(LevelScenes, AimingShowsTheScopeViewInsteadOfTheRifle) {
    struct Case {
        Json events;
        bool scope;
    };
    const Case cases[] = {
        {Json::array(), false},
        {Json::array({{{"frame", 10}, {"key", "Mouse1"}, {"down", true}}}), true},
        {Json::array({{{"frame", 10}, {"key", "Mouse1"}, {"down", true}},
                      {{"frame", 20}, {"key", "Mouse1"}, {"down", false}}}),
         false},
    };
    for (const Case& c : cases) {
        const LevelRun r = play("--scene GamePlaySurvival --set-pref LevelSurvival=1 --frames 30", {{"events", c.events}});
        ASSERT_EQ(r.code, 0) << r.errors;
        EXPECT_EQ(r.active("Canvas/ScopeView"), c.scope) << c.events.dump();
        EXPECT_EQ(r.active("CameraRig/Rifle/Model"), !c.scope) << c.events.dump();
        EXPECT_EQ(r.field("CameraRig/Rifle", "WeaponScript", "aiming"), c.scope);
        EXPECT_EQ(r.countPrefix("error: "), 0u) << r.errors;
    }
}

namespace {

// The last round fired 0.4 s after the one before, while that shot's animation still plays:
// the new shot starts the animation again, so its casing event finds the magazine empty.
TEST(LevelScenes, ALastRoundSoonAfterTheOneBeforeStillFailsTheLevel) {
    Json events = Json::array({{{"frame", 2}, {"axis", "Mouse Y"}, {"value", 30}},  // into the sky
                               {{"frame", 3}, {"axis", "Mouse Y"}, {"value", 0}}});
    for (int frame : {10, 40, 70, 100, 124}) events = concat(events, shotAt(frame));
    const LevelRun r = play(level(1) + " --frames 500", {{"events", events}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.field("Canvas/AmmoText", "Text", "text"), "0");
    EXPECT_EQ(r.count("Eject"), 1u);
    EXPECT_NEAR(r.frameOf("Mission Aborted") - r.frameOf("Ammo decrease by 0"), 21 + 180, 2);
    EXPECT_TRUE(r.active("Canvas/GameOver"));
    EXPECT_EQ(r.prefs.count("timeover"), 0u);
}

// Level 1 gives 92 s; the person is hit at 90 s, so the clock runs out before the 3 s failure delay.
TEST(LevelScenes, APersonHitBeforeTheClockRunsOutIsTheFailure) {
    const Json events = Json::array({{{"frame", 3}, {"axis", "Mouse X"}, {"value", -kStartYaw}},
                                     {{"frame", 4}, {"axis", "Mouse X"}, {"value", 0}}, atTime(90, "Mouse0", true),
                                     atTime(90.1, "Mouse0", false)});
    const LevelRun r = play(level(1) + " --dt 0.05 --frames 2000", {{"events", events}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.count("Mission Aborted"), 1u);
    EXPECT_TRUE(r.active("Canvas/GameOver"));
    EXPECT_FALSE(r.active("Canvas/TimeOverDialog"));
    EXPECT_EQ(r.prefs.count("timeover"), 0u);
}

// A level decided by a time-over takes no completion from a later counted hit.
TEST(LevelScenes, ACountedHitAfterTheOutcomeLogsNoSecondOutcome) {
    const double yaw = 2.921201465543119 - kStartYaw, pitch = 1.6478964639693812;  // level 1's fruit, as in winLevelOne
    Json events = Json::array({{{"frame", 1900}, {"axis", "Mouse X"}, {"value", yaw}},
                               {{"frame", 1900}, {"axis", "Mouse Y"}, {"value", -pitch}},
                               {{"frame", 1901}, {"axis", "Mouse X"}, {"value", 0}},
                               {{"frame", 1901}, {"axis", "Mouse Y"}, {"value", 0}}});
    events = concat(events, shotAt(1905));
    const LevelRun r = play(level(1) + " --dt 0.05 --frames 1950", {{"events", events}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_TRUE(r.active("Canvas/TimeOverDialog"));
    EXPECT_EQ(r.field("CameraRig/Rifle", "WeaponScript", "objectShootvlaue"), 1) << "the shot was a counted hit";
    EXPECT_EQ(r.count("Mission Complete"), 0u);
    EXPECT_EQ(r.field("AmmoManager", "AmmoManager", "isWin"), false);
    EXPECT_EQ(r.prefs.count("wincount"), 0u);
}

// Level 6 failed by its decoy's shards in the basket ("fall"): then two aimed shots hit the two
// fixed fruit, which would make the three hits the level needs. The level stays failed.
TEST(LevelScenes, CountedHitsAfterAFallFailureCompleteNothing) {
    const std::string args = level(6) + " --bot fall --frames ";
    const LevelRun failed = play(args + "3000");
    ASSERT_EQ(failed.code, 0) << failed.errors;
    ASSERT_TRUE(failed.active("Canvas/GameOver"));
    ASSERT_EQ(failed.field("CameraRig/Rifle", "WeaponScript", "objectShootvlaue"), 1) << "the decoy's hit";
    // Where the rig looks now, and the yaw and pitch (degrees) onto each fruit that does not spin.
    double yaw = failed.field("CameraRig", "AimRig", "yaw").get<double>();
    double pitch = failed.field("CameraRig", "AimRig", "pitch").get<double>();
    const Json eye = (*failed.object("CameraRig"))["position"];
    std::vector<std::pair<double, double>> aims;
    for (const Json& o : failed.state["objects"]) {
        const std::string path = o["path"];
        if (path.rfind("Levels/Level6/", 0) != 0 || !failed.has(path, "HealthController")) continue;
        if (failed.has(path.substr(0, path.rfind('/')), "Rotate")) continue;
        const double dx = o["position"][0].get<double>() - eye[0].get<double>();
        const double dy = o["position"][1].get<double>() - eye[1].get<double>();
        const double dz = o["position"][2].get<double>() - eye[2].get<double>();
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        aims.emplace_back(std::atan2(dx, dz) * 180 / M_PI, -std::asin(dy / len) * 180 / M_PI);
    }
    ASSERT_EQ(aims.size(), 2u);
    Json events = Json::array();
    int frame = 3001;
    for (const auto& [y, p] : aims) {
        // The rig turns by the axis value times its sensitivity (1); "Mouse Y" up lowers the pitch.
        events = concat(events, Json::array({{{"frame", frame}, {"axis", "Mouse X"}, {"value", y - yaw}},
                                             {{"frame", frame}, {"axis", "Mouse Y"}, {"value", pitch - p}},
                                             {{"frame", frame + 1}, {"axis", "Mouse X"}, {"value", 0}},
                                             {{"frame", frame + 1}, {"axis", "Mouse Y"}, {"value", 0}}}));
        events = concat(events, shotAt(frame + 4));
        yaw = y, pitch = p, frame += 40;
    }
    const LevelRun r = play(args + "3100", {{"events", events}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.field("CameraRig/Rifle", "WeaponScript", "objectShootvlaue"), 3) << "both shots were counted hits";
    EXPECT_EQ(r.count("Mission Complete"), 0u);
    EXPECT_EQ(r.field("AmmoManager", "AmmoManager", "isWin"), false);
    EXPECT_EQ(r.prefs.count("wincount"), 0u);
    EXPECT_TRUE(r.active("Canvas/GameOver"));
    EXPECT_FALSE(r.active("Canvas/GameComplete"));
}

std::string challenge(int n, int unlocked) {
    return "--scene GamePlayChallenge --set-pref LevelChallenge=" + std::to_string(n) +
           " --set-pref UnlockedLevelChallenge=" + std::to_string(unlocked) + " --set-pref LevelSurvival=2";
}

TEST(LevelScenes, ChallengeRestartReplaysTheChallengeLevel) {
    const LevelRun r = play(challenge(9, 9) + " --frames 40",
                            {{"events", Json::array({press(10, "pauseFunction"), press(20, "restart")})}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.traceCount("scene load GamePlayChallenge"), 2u);
    EXPECT_EQ(r.traceCount("scene load GamePlaySurvival"), 0u);
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 9"), 2u);
    EXPECT_TRUE(r.active("Levels/Level9"));
    EXPECT_EQ(r.prefs.at("LevelChallenge"), "9");
    EXPECT_EQ(r.prefs.at("LevelSurvival"), "2");
}

// Completing a Challenge level changes no Survival key; Next goes on to the next Challenge level
// when it is unlocked and hides when it is not.
TEST(LevelScenes, ChallengeNextGoesToTheNextChallengeLevelOrHides) {
    const LevelRun locked = play(challenge(9, 9) + " --bot win --frames 3000");
    ASSERT_EQ(locked.code, 0) << locked.errors;
    const long complete = locked.frameOf("Mission Complete");
    ASSERT_GT(complete, 0);
    EXPECT_TRUE(locked.active("Canvas/GameComplete"));
    EXPECT_FALSE(locked.active("Canvas/GameComplete/Panel/Next"));
    EXPECT_EQ(locked.prefs.at("UnlockedLevelChallenge"), "9");
    EXPECT_EQ(locked.prefs.at("LevelSurvival"), "2");
    EXPECT_EQ(locked.prefs.count("UnlockedLevelSurvival"), 0u);
    EXPECT_EQ(locked.prefs.at("wincount"), "1");

    const int next = static_cast<int>(complete) + 200;  // the dialog is up 3.2 s after the hit
    const LevelRun r = play(challenge(9, 10) + " --bot win --frames " + std::to_string(next + 60),
                            {{"events", Json::array({press(next, "Next")})}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_EQ(r.frameOf("Mission Complete"), complete) << "the same game up to the press";
    EXPECT_EQ(r.prefs.at("LevelChallenge"), "10");
    EXPECT_EQ(r.prefs.at("LevelSurvival"), "2");
    EXPECT_EQ(r.prefs.count("UnlockedLevelSurvival"), 0u);
    EXPECT_EQ(r.traceCount("scene load GamePlayChallenge"), 2u);
    EXPECT_EQ(r.count("Level Prefrence  in Ammo Manager is 10"), 1u);
    EXPECT_TRUE(r.active("Levels/Level10"));
}

// A window click on Pause is a press of the button only: the rifle (aimed at the person's head
// at level 1) does not fire.
TEST(LevelScenes, AClickOnPauseDoesNotAlsoFireTheRifle) {
    const LevelRun layout = play(level(1) + " --frames 2");
    const auto at = layout.centre("Canvas/Controls/PauseButton");
    ASSERT_GT(at.first, 0);
    const Json click = concat(tapAt(10, at), Json::array({key(10, "Mouse0", true), key(11, "Mouse0", false)}));
    const LevelRun r = play(level(1) + " --frames 300", {{"events", click}});
    ASSERT_EQ(r.code, 0) << r.errors;
    EXPECT_TRUE(r.active("Canvas/PauseMenu"));
    EXPECT_EQ(r.countPrefix("Ammo decrease by "), 0u);
    EXPECT_TRUE(r.active("Levels/Level1/Person"));
}

// Under the pause dialog the on-screen controls take no finger: holding Aim there does not aim.
TEST(LevelScenes, TouchControlsUnderThePauseDialogTakeNoFinger) {
    const LevelRun layout = play(level(1) + " --frames 2");
    const auto aim = layout.centre("Canvas/Controls/AimButton");
    ASSERT_GT(aim.first, 0);
    const Json hold = Json::array({{{"frame", 20}, {"pointer", "down"}, {"x", aim.first}, {"y", aim.second}}});
    const LevelRun running = play(level(1) + " --frames 30", {{"events", hold}});
    EXPECT_EQ(running.field("CameraRig/Rifle", "WeaponScript", "aiming"), true) << "the control works";
    const LevelRun paused =
        play(level(1) + " --frames 30", {{"events", concat(Json::array({press(10, "pauseFunction")}), hold)}});
    ASSERT_EQ(paused.code, 0) << paused.errors;
    ASSERT_TRUE(paused.active("Canvas/PauseMenu"));
    EXPECT_EQ(paused.field("CameraRig/Rifle", "WeaponScript", "aiming"), false);
    EXPECT_FALSE(paused.active("Canvas/ScopeView"));
}

// The phone's back key pauses a running level and resumes it again.
TEST(LevelScenes, TheBackKeyPausesAndResumes) {
    const Json once = Json::array({key(10, "Escape", true), key(11, "Escape", false)});
    const LevelRun paused = play(level(1) + " --frames 30", {{"events", once}});
    ASSERT_EQ(paused.code, 0) << paused.errors;
    EXPECT_TRUE(paused.active("Canvas/PauseMenu"));
    EXPECT_EQ(paused.state["timeScale"], 0.0);
    const LevelRun resumed =
        play(level(1) + " --frames 30", {{"events", concat(once, Json::array({key(20, "Escape", true), key(21, "Escape", false)}))}});
    ASSERT_EQ(resumed.code, 0) << resumed.errors;
    EXPECT_FALSE(resumed.active("Canvas/PauseMenu"));
    EXPECT_EQ(resumed.state["timeScale"], 1.0);
}

// The level's holders play when switched on: music and ambience loop from the start, the
// completion and failure jingles once with their outcome.
TEST(LevelScenes, TheLevelsSoundsPlayWhenSwitchedOn) {
    const LevelRun won = play(level(1) + " --bot win --frames 900");
    ASSERT_EQ(won.code, 0) << won.errors;
    EXPECT_EQ(won.traceCount("sound GameplayMusic play music"), 1u);
    EXPECT_EQ(won.traceCount("sound Sounds/GameplayAudio play ambience"), 1u);
    EXPECT_EQ(won.traceCount("sound Sounds/LevelUpAudio play levelup"), 1u);
    EXPECT_EQ(won.traceCount("sound Sounds/LevelFaieldAudio play failed"), 0u);
    EXPECT_EQ(won.field("GameplayMusic", "AudioSource", "loop"), true);
    EXPECT_EQ(won.field("GameplayMusic", "AudioSource", "playing"), true);

    const LevelRun failed = play(level(1) + " --frames 300", hitPersonThen(Json::array()));
    ASSERT_EQ(failed.code, 0) << failed.errors;
    EXPECT_EQ(failed.traceCount("sound Sounds/LevelFaieldAudio play failed"), 1u);
    EXPECT_EQ(failed.field("Sounds/GameplayAudio", "AudioSource", "playing"), false) << "switched off";
}

// The failure dialog's two in-house links open two different sibling pages.
TEST(LevelScenes, TheTwoInHouseLinksOpenTwoPages) {
    const LevelRun r = play(level(1) + " --frames 260",
                            hitPersonThen(Json::array({press(240, "InHouseAd"), press(250, "InHouseAdTwo")})));
    ASSERT_EQ(r.code, 0) << r.errors;
    std::vector<std::string> urls;
    for (const auto& [frame, line] : r.trace)
        if (line.rfind("url ", 0) == 0) urls.push_back(line);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0], urls[1]);
}

// With --frames the bot stops at the outcome and the run goes on; without it the run ends there.
TEST(LevelScenes, TheBotPlaysOnToTheLastFrameOnlyWhenAsked) {
    const LevelRun ends = play(level(1) + " --bot win");
    ASSERT_EQ(ends.code, 0) << ends.errors;
    EXPECT_LT(ends.state["frame"].get<long>(), 1000);

    // A scripted shot at the person in the first frame, before the bot has turned, decides the level.
    const LevelRun wrong =
        play(level(1) + " --bot win --frames 700",
             {{"events", Json::array({{{"frame", 1}, {"axis", "Mouse X"}, {"value", -kStartYaw}},
                                      key(1, "Mouse0", true), key(2, "Mouse0", false)})}});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.state["frame"], 700);
    EXPECT_EQ(wrong.count("error: LevelBot: mode win ended with the level failed"), 1u) << wrong.errors;
    EXPECT_TRUE(wrong.active("Canvas/GameOver")) << "the failure screen came on after the bot stopped";
}

}  // namespace
