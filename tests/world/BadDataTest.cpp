// Data the village's engine parts cannot use: rejected by the loader and by
// --check alike, each with file, object path, component and field.
#include <gtest/gtest.h>

#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

// One row of the table: a test name, the JSON of a scene object and the exact message expected.
// The scene path is left out of the message because the test adds it for both reporters.
struct BadCase {
    const char* name;
    const char* object;  // the scene's one object entry
    const char* line;    // what both report, after "scenes/Bad.json: "
};

// Every row holds a single mistake, since the test demands exactly one error. The 5000 x 5000 grid
// has 25000000 samples, over the limit of 16777216, and gives one height only: the size must be
// refused before the heights are counted, or a second message or a different one would appear. New
// rows need the same care.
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
     "Creature: Ragdoll: description: \"ragdoll:Creature\" names joint \"Hips/Spine/Neck\", which is not below this object"},
    {"water without depth",
     R"({ "name": "Lake", "components": [ { "type": "Water", "depth": 0 } ] })",
     "Lake: Water: depth: 0 must be positive"},
};

// Empty because each test makes its own fixture; the class exists to carry the parameter type.
class BadData : public ::testing::TestWithParam<BadCase> {};

// Runs the same scene through the checker and then through the loader and expects the same text
// from both, so a rule added to one of them alone fails here.
TEST_P(BadData, LoaderAndCheckRejectItWithFilePathAndField) {
    const BadCase& c = GetParam();
    AssetsFixture assets;
    // Written for every row though just the ragdoll row refers to it. The row's skeleton has Hips
    // and Hips/Spine but no Neck, so the third part is the one that cannot be resolved.
    assets.write("ragdolls/Creature.json", R"({ "parts": [ { "joint": "Hips", "shape": "box" },
        { "joint": "Hips/Spine" }, { "joint": "Hips/Spine/Neck", "shape": "sphere" } ] })");
    assets.scene("Bad", std::string(R"({ "objects": [ )") + c.object + " ] }");
    const std::string expected = std::string("scenes/Bad.json: ") + c.line;

    const CheckReport report = checkAssets();
    // Fatal, as the next line reads errors[0].
    ASSERT_EQ(report.errors.size(), 1u) << (report.errors.empty() ? "" : report.errors.back());
    EXPECT_EQ(report.errors[0], expected);

    TestWorld t;
    // The loader reports through the log, where the line carries the prefix "error: ", and signals
    // the failure by its return value.
    EXPECT_FALSE(SceneManager::of(t.world()).loadNow("Bad"));
    EXPECT_TRUE(t.log().contains("error: " + expected)) << t.log().joined();
    EXPECT_TRUE(t.world().roots().empty()) << "nothing of a rejected scene is built";
}

// gtest accepts only letters, digits and underscores in these names, so "heightfield over 2^24
// samples" becomes "heightfield_over_2_24_samples". Two row names that differ just in punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(Cases, BadData, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // The cast below matters because isalnum is undefined for negative char values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(BadDataValues, NonFiniteNumbersAreRefusedWhereTheyAreRead) {
    // The largest float is about 3.4e38, so 1e39 is valid JSON and a valid double but overflows
    // when narrowed.
    AssetsFixture assets;
    // JSON has no NaN; a number too large for a float is what reaches a field as infinity.
    assets.scene("Bad", R"({ "objects": [ { "name": "Ground", "components": [ { "type": "Heightfield",
        "heights": [0, 1e39, 0, 0] } ] } ] })");
    const CheckReport report = checkAssets();
    ASSERT_EQ(report.errors.size(), 1u);
    // rfind with position 0 tests for a prefix. Path, component and field are pinned, the rest of
    // the wording is free.
    EXPECT_EQ(report.errors[0].rfind("scenes/Bad.json: Ground: Heightfield", 0), 0u) << report.errors[0];
    EXPECT_NE(report.errors[0].find("heights"), std::string::npos) << report.errors[0];
}

TEST(BadDataValues, RagdollDescriptionsWithBadPartsNameFileAndPart) {
    AssetsFixture assets;
    assets.write("ragdolls/Bad.json", R"({ "parts": [ { "joint": "Hips", "shape": "capsule", "radius": -0.1 } ] })");
    // The object has the Hips child that the part names, so the negative radius remains the sole
    // error.
    assets.scene("Uses", R"({ "objects": [ { "name": "C", "components": [ { "type": "Ragdoll", "description": "ragdoll:Bad" } ],
        "children": [ { "name": "Hips" } ] } ] })");
    const CheckReport report = checkAssets();
    ASSERT_EQ(report.errors.size(), 1u) << report.errors[0] << "\n" << report.errors[1];
    // Searched for inside the line, so text around the message does not matter. The path is that
    // of the ragdoll file, not of the scene using it.
    EXPECT_NE(report.errors[0].find("ragdolls/Bad.json: parts[0].radius: -0.1 must be positive"), std::string::npos)
        << report.errors[0];
}

}  // namespace
}  // namespace quorvel::test
