// --check: every scene and template is built, every reference resolved and the
// registered data checks run; all errors are listed.
#include <gtest/gtest.h>

#include "core/Probe.h"
#include "platform/scene/AssetCheck.h"
#include "scene/AssetsFixture.h"
#include "scene/FieldProbe.h"

namespace quorvel::test {
namespace {

// Scenes are reported before templates, and files within each group by name: Cut comes before
// Dangling although it is written after it. An error in one file doesn't keep the following ones
// from being checked.
TEST(AssetCheck, ListsEveryErrorOfEverySceneAndTemplate) {
    AssetsFixture assets;
    assets.scene("Clean", R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "spawn": "template:Ok" } ] } ] })");
    // Two probes on the same object each break a different rule: the first has a negative count,
    // the second sets flag with count 2 but gives no list. Both must be listed.
    assets.scene("Ranges", R"({ "objects": [ { "name": "A", "children": [ { "name": "B",
        "components": [ { "type": "FieldProbe", "count": -1 }, { "type": "FieldProbe", "count": 2, "flag": true } ] } ] } ] })");
    assets.scene("Typo", R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "cont": 1 } ] } ] })");
    assets.templ("Ok", R"({ "name": "Ok" })");
    assets.templ("Dangling", R"({ "name": "D", "components": [ { "type": "FieldProbe", "target": "#x" } ] })");
    assets.templ("Cut", R"({ "name": )");
    const CheckReport report = checkAssets();
    // Files with errors count too, so Typo and the unparsable Cut are part of the totals.
    EXPECT_EQ(report.scenes, 3);
    EXPECT_EQ(report.templates, 3);
    ASSERT_EQ(report.errors.size(), 5u);
    EXPECT_EQ(report.errors[0], "scenes/Ranges.json: A/B: FieldProbe: count must be >= 0, is -1");
    EXPECT_EQ(report.errors[1], "scenes/Ranges.json: A/B: FieldProbe: list must hold count entries when flag is set");
    EXPECT_EQ(report.errors[2], "scenes/Typo.json: A: FieldProbe.cont: unknown field");
    // A position of 0 from rfind means the line starts with this text. What follows is the JSON
    // parser's own wording and is left open.
    EXPECT_EQ(report.errors[3].rfind("templates/Cut.json: malformed JSON: ", 0), 0u);
    EXPECT_EQ(report.errors[4], "templates/Dangling.json: D: FieldProbe.target: dangling reference \"#x\": no object with that id");
}

// Check lines name the object as the state dump does: repeated names among roots and
// among one object's children are counted, cousins are not.
TEST(AssetCheck, PathsCountRepeatedSiblingNames) {
    // In the second A the only sibling of B is C, so B gets no number even though the first A has
    // two of them. In the third A the outer B is the second of its name, while the B inside it
    // starts a new count, giving A[3]/B[2]/B.
    AssetsFixture assets;
    assets.scene("Twins", R"({ "objects": [
        { "name": "A", "children": [ { "name": "B" }, { "name": "B" } ] },
        { "name": "A", "children": [ { "name": "C" },
            { "name": "B", "components": [ { "type": "FieldProbe", "count": -1 } ] } ] },
        { "name": "A", "children": [ { "name": "B" }, { "name": "B", "children": [ { "name": "B",
            "components": [ { "type": "FieldProbe", "count": -2 } ] } ] } ] } ] })");
    const CheckReport report = checkAssets();
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_EQ(report.errors[0], "scenes/Twins.json: A[2]/B: FieldProbe: count must be >= 0, is -1");
    EXPECT_EQ(report.errors[1], "scenes/Twins.json: A[3]/B[2]/B: FieldProbe: count must be >= 0, is -2");
}

TEST(AssetCheck, RunsNoHooksAndLeavesNoObjects) {
    AssetsFixture assets;
    assets.scene("S", R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe" } ] } ] })");
    Journal journal;  // outlives the world, whose teardown still writes to it
    TestWorld tw;  // a world of the caller's stays untouched
    // Points probes at the local journal, so a hook run during the check would leave text in it.
    Probe::defaultJournal = &journal;
    const CheckReport report = checkAssets();
    // Reset before the journal goes out of scope, since the static pointer would otherwise outlive
    // it.
    Probe::defaultJournal = nullptr;
    EXPECT_TRUE(report.errors.empty());
    // The scene's Probe was built, but an empty journal shows that none of its hooks ran.
    EXPECT_EQ(journal.str(), "");
    EXPECT_TRUE(tw.world().allObjects().empty());
}

TEST(AssetCheck, AFolderWithoutScenesIsAnError) {
    AssetsFixture assets;
    // A valid template is present, so the one error is due to the missing scenes and not to an
    // empty folder.
    assets.templ("Ok", R"({ "name": "Ok" })");
    const CheckReport report = checkAssets();
    EXPECT_EQ(report.scenes, 0);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0], assets.root().string() + ": no scene files (scenes/*.json) to check");
}

}  // namespace
}  // namespace quorvel::test
