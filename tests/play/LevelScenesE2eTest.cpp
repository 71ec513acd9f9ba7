// Runs the real binary over the real level scenes, headless, and reads its
// preference dump, state dump and frame-stamped log.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using Json = nlohmann::json;
using quorvel::test::TempDir;

namespace {

struct LevelRun {
    int code = -1;
    std::map<std::string, std::string> prefs;
    Json state;
    std::vector<std::pair<long, std::string>> log;  // frame, line
    std::string errors;                             // standard error

    long frameOf(const std::string& line, std::size_t nth = 0) const {
        for (const auto& [f, l] : log)
            if (l == line && nth-- == 0) return f;
        return -1;
    }
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& e : log) n += e.second == line;
        return n;
    }
    std::size_t countPrefix(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& e : log) n += e.second.rfind(prefix, 0) == 0;
        return n;
    }
    std::size_t indexOf(const std::string& line) const {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].second == line) return i;
        return log.size();
    }
    const Json* object(const std::string& path) const {
        for (const Json& o : state["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    bool has(const std::string& path, const std::string& type) const {
        const Json* o = object(path);
        if (!o) return false;
        for (const Json& c : (*o)["components"])
            if (c["type"] == type) return true;
        return false;
    }
    bool active(const std::string& path) const {
        const Json* o = object(path);
        return o && (*o)["activeInHierarchy"].get<bool>();
    }
    Json field(const std::string& path, const std::string& type, const std::string& name) const {
        const Json* o = object(path);
        if (!o) return nullptr;
        for (const Json& c : (*o)["components"])
            if (c["type"] == type) return c["fields"].value(name, Json());
        return nullptr;
    }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the binary with `args` plus a fresh store, the log file and both dumps.
LevelRun play(const std::string& args, const Json& input = nullptr) {
    TempDir dir;
    std::string extra = args;
    if (!input.is_null()) {
        std::ofstream(dir.file("input.json")) << input.dump();
        extra += " --input " + dir.file("input.json");
    }
    const std::string cmd = std::string(QUORVEL_BIN) + " --headless --dump-prefs --dump-state --seed 7 --prefs " +
                            dir.file("prefs.db") + " --log " + dir.file("log.txt") + " " + extra + " >" +
                            dir.file("out.txt") + " 2>" + dir.file("err.txt");
    LevelRun r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string out = slurp(dir.file("out.txt"));
    // The state dump is one JSON document; the preference lines follow it.
    const std::size_t end = out.rfind("\n}\n");
    if (end != std::string::npos) {
        r.state = Json::parse(out.substr(0, end + 3), nullptr, false);
        std::istringstream lines(out.substr(end + 3));
        for (std::string l; std::getline(lines, l);)
            if (auto eq = l.find('='); eq != std::string::npos) r.prefs[l.substr(0, eq)] = l.substr(eq + 1);
    }
    std::istringstream log(slurp(dir.file("log.txt")));
    for (std::string l; std::getline(log, l);) {
        const std::size_t sp = l.find(' ');
        r.log.emplace_back(std::stol(l.substr(0, sp)), sp == std::string::npos ? "" : l.substr(sp + 1));
    }
    r.errors = slurp(dir.file("err.txt"));
    return r;
}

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

TEST(LevelScenes, MenuLeavesForTheMainMenu) {
    const Json input = {{"events", Json::array({{{"frame", 10}, {"press", {{"op", "pauseFunction"}}}},
                                                {{"frame", 20}, {"press", {{"op", "Menu"}}}}})}};
    TempDir trace;
    const LevelRun r = play(level(2) + " --frames 300 --trace " + trace.file("trace.txt"), input);
    ASSERT_EQ(r.code, 0) << r.errors;
    std::ifstream in(trace.file("trace.txt"));
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("MainMenu"), std::string::npos) << s.str();
    EXPECT_EQ(r.state["timeScale"], 1.0);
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
