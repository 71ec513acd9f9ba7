// Data the village's engine parts cannot use: rejected by the loader and by
// --check alike, each with file, object path, component and field.
#include <gtest/gtest.h>

#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

// A file that a case needs beside its scene. It holds plain pointers and owns no text, so give it
// string literals or other text that outlives the tests.
struct AssetFile {
    const char* path;  // below the assets folder
    const char* text;
};

// Filled in by position, so the order of the fields matters to every entry of kCases. An entry
// that sets contains but needs no files has to write {} for files, as "non-finite height" does.
struct BadCase {
    const char* name;
    // Goes inside the brackets of the scene's "objects" array, so it has no brackets of its own,
    // and several objects are separated by commas, as in the case with two Players.
    const char* objects;  // the scene's object entries
    // Leave out the "error: " that the log puts in front, since the report's lines do not have it.
    const char* line;     // what both report, after "scenes/Bad.json: "
    std::vector<AssetFile> files = {};  // beside the scene
    // Lines that carry a reader's own wording are matched by their start and a part of it.
    const char* contains = nullptr;
};

// The ragdoll description the ragdoll cases build from.
const AssetFile kCreatureRagdoll{"ragdolls/Creature.json", R"({ "parts": [ { "joint": "Hips", "shape": "box" },
    { "joint": "Hips/Spine" }, { "joint": "Hips/Spine/Neck", "shape": "sphere" } ] })"};
// A horse's controller that lacks "Running", which the horse writes.
const AssetFile kHorseWithoutRunning{"anim/Horse.json", R"({ "parameters": [ { "name": "Speed", "type": "float" },
    { "name": "Strafe", "type": "float" } ], "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })"};
// A dog's controller with "Speed" as a whole number; the dog writes a float.
const AssetFile kDogWithIntSpeed{"anim/Dog.json", R"({ "parameters": [ { "name": "Speed", "type": "int" } ],
    "layers": [ { "name": "Base", "states": [ { "name": "Sit" } ] } ] })"};
// Everything the creature itself writes, but not the flinch its parts' hits trigger.
const AssetFile kCreatureWithoutFlinch{"anim/Creature.json", R"({ "parameters": [ { "name": "Speed", "type": "int" },
    { "name": "Aggressive", "type": "bool" }, { "name": "AttackId", "type": "int" }, { "name": "Resting", "type": "bool" },
    { "name": "Feed", "type": "trigger" } ], "layers": [ { "name": "Base", "states": [ { "name": "Stand" } ] } ] })"};

// Give each scene one fault only, because the test accepts exactly one error from the check. The
// numbers sit just past a rule: index 3 with 3 vertices, where 2 is the last valid one; 5 heights
// for 3 x 2 = 6; height 0.8 under 2 x 0.5 = 1. The grid of 5000 x 5000 = 25,000,000 samples
// exceeds 16,777,216 and also has just one height, yet only the columns error may appear, so the
// limit has to stop the count check. 1e39 is beyond the largest float, about 3.4e38.
const BadCase kCases[] = {
    {"mesh index past its vertices",
     R"({ "name": "Rock", "components": [ { "type": "MeshShape", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 3] } ] })",
     "Rock: MeshShape: indices[2]: index 3 is past the 3 vertices"},
    {"mesh indices not in threes",
     R"({ "name": "Rock", "components": [ { "type": "MeshShape", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1] } ] })",
     "Rock: MeshShape: indices: 2 indices is not a positive multiple of 3"},
    {"heights not matching the grid",
     R"({ "name": "Ground", "components": [ { "type": "Heightfield", "columns": 3, "rows": 2, "heights": [0, 0, 0, 0, 0] } ] })",
     "Ground: Heightfield: heights: 5 values for 3 columns x 2 rows (6)"},
    {"heightfield cell size zero",
     R"({ "name": "Ground", "components": [ { "type": "Heightfield", "cellSize": 0, "heights": [0, 0, 0, 0] } ] })",
     "Ground: Heightfield: cellSize: 0 must be positive"},
    {"heightfield cell size negative",
     R"({ "name": "Ground", "components": [ { "type": "Heightfield", "cellSize": -2, "heights": [0, 0, 0, 0] } ] })",
     "Ground: Heightfield: cellSize: -2 must be positive"},
    {"heightfield over 2^24 samples",
     R"({ "name": "Ground", "components": [ { "type": "Heightfield", "columns": 5000, "rows": 5000, "heights": [0] } ] })",
     "Ground: Heightfield: columns: 5000 x 5000 samples, over the limit of 16777216"},
    {"mover shorter than its width",
     R"({ "name": "Hero", "components": [ { "type": "CharacterMover", "height": 0.8, "radius": 0.5 } ] })",
     "Hero: CharacterMover: height: 0.8 is less than twice the radius 0.5"},
    {"joint to its own body",
     R"({ "id": "arm", "name": "Arm", "components": [ { "type": "BoxShape" }, { "type": "RigidBody" },
         { "type": "HingeJoint", "connectedBody": "#arm/RigidBody" } ] })",
     "Arm: HingeJoint: connectedBody: the joint is tied to its own body"},
    {"ragdoll joint the skeleton lacks",
     R"({ "name": "Creature", "components": [ { "type": "Ragdoll", "description": "ragdoll:Creature" } ],
         "children": [ { "name": "Hips", "children": [ { "name": "Spine" } ] } ] })",
     "Creature: Ragdoll: description: \"ragdoll:Creature\" names joint \"Hips/Spine/Neck\", which is not below this object",
     {kCreatureRagdoll}},
    {"ragdoll without a description",
     R"({ "name": "Creature", "components": [ { "type": "Ragdoll" } ] })",
     "Creature: Ragdoll: description: a ragdoll needs one"},
    {"water without depth",
     R"({ "name": "Lake", "components": [ { "type": "Water", "depth": 0 } ] })",
     "Lake: Water: depth: 0 must be positive"},
    // JSON has no NaN; a number too large for a float is what reaches a field as infinity.
    {"non-finite height",
     R"({ "name": "Ground", "components": [ { "type": "Heightfield", "heights": [0, 1e39, 0, 0] } ] })",
     "Ground: Heightfield", {}, "heights"},
    {"ragdoll description with a bad part",
     R"({ "name": "C", "components": [ { "type": "Ragdoll", "description": "ragdoll:Bad" } ], "children": [ { "name": "Hips" } ] })",
     "C: Ragdoll.description: asset \"ragdoll:Bad\"",
     {{"ragdolls/Bad.json", R"({ "parts": [ { "joint": "Hips", "shape": "capsule", "radius": -0.1 } ] })"}},
     "ragdolls/Bad.json: parts[0].radius: -0.1 must be positive"},
    // A village scene is one with a player component; everything finds the player by its name.
    {"village scene without a Player",
     R"({ "name": "Hero", "components": [ { "type": "CharacterMover" }, { "type": "LocomotionPlayer" } ] })",
     "Hero: LocomotionPlayer: name \"Player\": the scene has 0 objects of that name; a village scene needs exactly one"},
    {"village scene with two Players",
     R"({ "name": "Player", "components": [ { "type": "CharacterMover" }, { "type": "LocomotionPlayer" } ] },
        { "name": "Yard", "children": [ { "name": "Player" } ] })",
     "Player: LocomotionPlayer: name \"Player\": the scene has 2 objects of that name (Player, Yard/Player); a village "
     "scene needs exactly one"},
    {"parameter the controller lacks",
     R"({ "name": "horse", "components": [ { "type": "AnimationController", "controller": "anim:Horse" },
         { "type": "HorseControl" } ] })",
     "horse: AnimationController: controller: \"anim:Horse\" has no parameter \"Running\", which HorseControl writes as a bool",
     {kHorseWithoutRunning}},
    {"parameter of another kind",
     R"({ "name": "dog", "components": [ { "type": "AnimationController", "controller": "anim:Dog" },
         { "type": "DogControl" } ] })",
     "dog: AnimationController: controller: \"anim:Dog\" declares \"Speed\" as int, but DogControl writes it as a float",
     {kDogWithIntSpeed}},
    {"parameters without a controller",
     R"({ "name": "Villager", "components": [ { "type": "AnimationController" }, { "type": "NPC" } ] })",
     "Villager: AnimationController: controller: not set, but NPC writes parameters (\"movingSpeed\", ...)"},
    // A part's hit writes on the controller of the creature above it, not on its own object.
    {"parameter a part writes on the creature above",
     R"({ "name": "Creature", "components": [ { "type": "AnimationController", "controller": "anim:Creature" },
         { "type": "Enemy" } ], "children": [ { "name": "Arm", "components": [ { "type": "HitDetector" } ] } ] })",
     "Creature: AnimationController: controller: \"anim:Creature\" has no parameter \"Hited\", which HitDetector "
     "writes as a trigger",
     {kCreatureWithoutFlinch}},
};

// Has no state of its own: each case runs as a separate test and builds its files and world in the
// body, so nothing carries over between cases.
class BadData : public ::testing::TestWithParam<BadCase> {};

// Puts the same files through both readers and judges both with the one matcher below, so a
// message reworded in only one of them fails here.
TEST_P(BadData, LoaderAndCheckRejectItWithFilePathAndField) {
    const BadCase& c = GetParam();
    // Neither checkAssets() nor loadNow("Bad") is told a folder, so the files have to be written
    // before both calls, and this object has to stay in scope until both are done.
    AssetsFixture assets;
    for (const AssetFile& f : c.files) assets.write(f.path, f.text);
    // The std::string is needed for the joining: a literal + c.objects would try to add two
    // pointers, which does not compile.
    assets.scene("Bad", std::string(R"({ "objects": [ )") + c.objects + " ] }");
    // For the lake case this gives "scenes/Bad.json: Lake: Water: depth: 0 must be positive".
    const std::string expected = std::string("scenes/Bad.json: ") + c.line;
    const auto matches = [&](const std::string& line) {
        if (!c.contains) return line == expected;
        // With position 0, rfind only tests whether the line starts with expected. The contains
        // text may be found anywhere, even in that start, so choose one that line lacks: "heights"
        // does not occur in "Ground: Heightfield" and so proves that the field was named.
        return line.rfind(expected, 0) == 0 && line.find(c.contains) != std::string::npos;
    };

    const CheckReport report = checkAssets();
    // Has to be an ASSERT, as errors[0] is read next. Exactly one error also means that a broken
    // ragdoll file is told once, through the component that names it, and not a second time for
    // the file itself. The message checks for empty first because back() on an empty vector is
    // undefined.
    ASSERT_EQ(report.errors.size(), 1u) << (report.errors.empty() ? "" : report.errors.back());
    EXPECT_TRUE(matches(report.errors[0])) << report.errors[0] << "\nwanted: " << expected;

    TestWorld t;
    EXPECT_FALSE(SceneManager::of(t.world()).loadNow("Bad"));
    bool logged = false;
    // The log may hold other lines too, so one match anywhere is enough, while the check above
    // allows a single error. "error: " is 7 characters long, and substr(7) leaves the same text
    // that the report gives.
    for (const std::string& line : t.log().lines())
        logged = logged || (line.rfind("error: ", 0) == 0 && matches(line.substr(7)));
    EXPECT_TRUE(logged) << t.log().joined();
    // A false from loadNow is not enough: objects made before the fault was found would still show
    // up here as roots.
    EXPECT_TRUE(t.world().roots().empty()) << "nothing of a rejected scene is built";
}

// Googletest accepts only letters, digits and underscores in these names, and they must be unique.
// "heightfield over 2^24 samples" becomes "heightfield_over_2_24_samples", so two case names that
// differ only in spaces or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Cases, BadData, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // The cast in the loop is needed because isalnum is undefined for negative values, which a
    // plain char can have outside ASCII.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
}  // namespace quorvel::test
