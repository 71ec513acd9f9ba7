// Runs the real binary over the armory scene, headless and scripted: the gun
// fires, reloads, the player switches to the rifle and back, and fires again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestWorld.h"

using Json = nlohmann::json;

namespace {

// A log line cut at its first space into the frame number and the message.
struct Line {
    long frame;
    std::string text;
};

// A file that cannot be opened gives an empty string, not an error, so callers see a missing file
// as missing content.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the fields of the first component that matches both path and type. Without a match the
// result is a null value, which a caller should check before trusting the fields it reads.
Json component(const Json& state, const std::string& path, const std::string& type) {
    for (const Json& o : state["objects"])
        if (o["path"] == path)
            for (const Json& c : o["components"])
                if (c["type"] == type) return c["fields"];
    return nullptr;
}

TEST(ArmoryScene, FireReloadSwitchToTheRifleAndBackThenFireAgain) {
    // The preferences, log, state dump and error output all go into this directory, so a run
    // starts without preferences left by an earlier one.
    quorvel::test::TempDir dir;
    const std::string cmd = std::string(QUORVEL_BIN) + " --headless --scene GamePlayArmory --frames 420 --seed 3" +
                            " --set-pref LevelSurvival=1 --set-pref Vehicle=1 --input " + QUORVEL_INPUT +
                            " --prefs " + dir.file("p.db") + " --log " + dir.file("log.txt") + " --dump-state >" +
                            dir.file("state.json") + " 2>" + dir.file("err.txt");
    // The command goes through the shell, which the two redirections need. The result is a wait
    // status, so WIFEXITED has to hold before WEXITSTATUS means anything; a run killed by a signal
    // fails here as well.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir.file("err.txt"));
    std::vector<Line> log;
    std::istringstream lines(readFile(dir.file("log.txt")));
    // "20 Fruit1 is Found" becomes frame 20 and the text "Fruit1 is Found". A line without a space
    // is skipped, while a first word that is not a number makes std::stol throw.
    for (std::string l; std::getline(lines, l);)
        if (const std::size_t sp = l.find(' '); sp != std::string::npos) log.push_back({std::stol(l.substr(0, sp)), l.substr(sp + 1)});
    // Compares the whole message, so the expected lists pin down both the frames and the number of
    // times it was logged.
    auto framesOf = [&](const std::string& text) {
        std::vector<long> out;
        for (const Line& l : log)
            if (l.text == text) out.push_back(l.frame);
        return out;
    };
    for (const Line& l : log) EXPECT_NE(l.text.rfind("error: ", 0), 0u) << l.frame << " " << l.text;

    // The gun is shown first: four automatic shots (0.1 s apart at 60 fps) into the fruit while held.
    EXPECT_EQ(framesOf("Fruit1 is Found"), (std::vector<long>{20, 26, 32, 38}));
    // The count reaches 4 in the same frame as the fourth shot, 38.
    EXPECT_EQ(framesOf("Object Shoot value is 4"), (std::vector<long>{38}));
    // After Tab the rifle fires its single round and completes the level.
    EXPECT_EQ(framesOf("Ammo decrease by 4"), (std::vector<long>{260}));
    // After a second Tab the gun fires again.
    long gunAgain = 0;
    // Any object may be hit this time, so just the ending is compared. " is Found" has 9
    // characters, and the size check demands a name in front of it.
    for (const Line& l : log)
        if (l.frame >= 360 && l.text.size() > 9 && l.text.ends_with(" is Found")) ++gunAgain;
    EXPECT_EQ(gunAgain, 4);

    const Json state = Json::parse(readFile(dir.file("state.json")));
    const Json gun = component(state, "CameraRig/Weapons/Gun", "Gameplay");
    ASSERT_FALSE(gun.is_null());
    // 30 - 4, reloaded from 90 to 86, then 4 more shots.
    EXPECT_EQ(gun["currentBullets"], 26);
    EXPECT_EQ(gun["bulletsLeft"], 86);
    EXPECT_EQ(component(state, "CameraRig/Weapons", "WeaponControl")["cur"], 1);
    EXPECT_EQ(component(state, "CameraRig/Weapons/RifleMount/Rifle", "WeaponScript")["mag"], 4);
}

// Aiming with the rifle shows the scope view; swapping to the gun while aiming takes it away.
TEST(ArmoryScene, SwappingWeaponsWhileAimingTakesTheScopeViewAway) {
    struct Case {
        int frames;
        bool scope;
    };
    // The frame count decides where the shared script is cut off. A run of 90 frames ends after
    // aiming starts at 60 but before the second Tab at 100; a run of 130 includes that Tab. Mouse1
    // is never released, so the scope can only vanish because of the swap.
    for (const Case c : {Case{90, true}, Case{130, false}}) {
        quorvel::test::TempDir dir;
        const Json events = {{"events",
                              {{{"frame", 30}, {"key", "Tab"}, {"down", true}},
                               {{"frame", 31}, {"key", "Tab"}, {"down", false}},
                               {{"frame", 60}, {"key", "Mouse1"}, {"down", true}},
                               {{"frame", 100}, {"key", "Tab"}, {"down", true}},
                               {{"frame", 101}, {"key", "Tab"}, {"down", false}}}}};
        // The temporary stream is closed at the end of this statement, so the input file is
        // complete before the program is started.
        std::ofstream(dir.file("in.json")) << events.dump();
        const std::string cmd = std::string(QUORVEL_BIN) + " --headless --scene GamePlayArmory --frames " +
                                std::to_string(c.frames) + " --set-pref LevelSurvival=1 --input " +
                                dir.file("in.json") + " --prefs " + dir.file("p.db") + " --dump-state >" +
                                dir.file("state.json") + " 2>" + dir.file("err.txt");
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(dir.file("err.txt"));
        EXPECT_EQ(readFile(dir.file("err.txt")).find("error: "), std::string::npos) << readFile(dir.file("err.txt"));
        const Json state = Json::parse(readFile(dir.file("state.json")));
        // Two flags are kept apart because a missing ScopeView object would otherwise pass for a
        // hidden one in the 130-frame case.
        bool scopeShown = false, found = false;
        for (const Json& o : state["objects"])
            if (o["path"] == "Canvas/ScopeView") {
                found = true;
                scopeShown = o["activeInHierarchy"].get<bool>();
            }
        ASSERT_TRUE(found);
        EXPECT_EQ(scopeShown, c.scope) << c.frames << " frames";
    }
}

}  // namespace
