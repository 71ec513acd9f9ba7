// Template copies: placed at a pose, with or without a parent, references
// inside a copy pointing inside that copy, hooks at once and start next frame.
#include <gtest/gtest.h>

#include "core/Probe.h"
#include "platform/scene/SceneBuild.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"
#include "scene/FieldProbe.h"

namespace quorvel::test {
namespace {

// The references cover three directions: the root to a child object, the root to a component on a
// child, and a child back to the root. "#muzzle" and "#sight/FieldProbe" stand before the ids they
// name, and the root's own id comes last, so a builder that resolved references while reading
// would fail on this text. The tests below also use Muzzle's offset of 1 along z.
const char* kGun = R"({ "name": "Gun", "components": [ { "type": "FieldProbe", "target": "#muzzle", "peer": "#sight/FieldProbe" },
                                                      { "type": "Probe", "label": "gun" } ],
  "children": [ { "id": "muzzle", "name": "Muzzle", "position": [0, 0, 1] },
                { "id": "sight", "name": "Sight", "components": [ { "type": "FieldProbe", "target": "#gun" } ] } ],
  "id": "gun" })";

// Two copies of one template carry the same ids in the same world, so ids must be looked up within
// one copy. If they were shared, one copy's fields would point into the other.
TEST(Template, CopiesKeepInnerReferencesInsideThemselves) {
    AssetsFixture assets;
    assets.templ("Gun", kGun);
    TestWorld tw;
    std::string error;
    auto gun = loadTemplate("Gun", error);
    ASSERT_TRUE(gun) << error;
    // The first copy is turned 90 degrees about y to prove that the rotation reaches the children;
    // the second has the identity rotation, with w given first.
    SceneObject* a = instantiate(tw.world(), *gun, Vec3(10, 0, 0), quatFromEuler(Vec3(0, 90, 0)));
    SceneObject* b = instantiate(tw.world(), *gun, Vec3(-10, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);
    for (SceneObject* copy : {a, b}) {
        auto* probe = copy->getComponent<FieldProbe>();
        EXPECT_EQ(probe->target.get(), copy->findChild("Muzzle"));
        EXPECT_EQ(probe->peer.get(), copy->findChild("Sight")->getComponent<FieldProbe>());
        EXPECT_EQ(copy->findChild("Sight")->getComponent<FieldProbe>()->target.get(), copy);
    }
    // World pose of the root; children follow.
    EXPECT_NEAR(a->position().x, 10, 1e-5);
    // Muzzle's local (0, 0, 1) turned 90 degrees about y becomes (1, 0, 0); added to the root at
    // (10, 0, 0) that gives x = 11 and z = 0. The tolerance absorbs rounding in the rotation.
    const Vec3 muzzle = a->findChild("Muzzle")->position();
    EXPECT_NEAR(muzzle.x, 11, 1e-5);
    EXPECT_NEAR(muzzle.z, 0, 1e-5);
}

TEST(Template, CopyUnderAParentRunsCreateAndEnableAtOnceAndStartsNextFrame) {
    AssetsFixture assets;
    assets.templ("Gun", kGun);
    Journal journal;  // outlives the world, whose teardown still writes to it
    TestWorld tw;
    // A static that the template's Probe picks up while it is built, as the template has no way to
    // name a journal. It is cleared right after the copy so that later probes don't write to a
    // journal that is gone. The copy keeps the journal it was given: its start entry arrives after
    // the reset.
    Probe::defaultJournal = &journal;
    SceneObject* holder = tw.create("Holder");
    holder->setLocalPosition(Vec3(0, 5, 0));
    std::string error;
    SceneObject* copy = instantiate(tw.world(), *loadTemplate("Gun", error), holder);
    Probe::defaultJournal = nullptr;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), holder);
    // The copy is reachable by path at once, with no step in between.
    EXPECT_EQ(tw.world().find("Holder/Gun"), copy);
    EXPECT_NEAR(copy->position().y, 5, 1e-5);  // the template's local pose under the parent
    EXPECT_EQ(journal.str(), "gun.create gun.enable");
    tw.step();
    EXPECT_EQ(journal.str(), "gun.create gun.enable gun.start");
}

// An error deep in the template fails the whole copy: the call returns null, the log names the
// template file, the object path and the field, and the objects already made are removed.
TEST(Template, ACopyWithErrorsLeavesNothingBehind) {
    AssetsFixture assets;
    assets.templ("Broken", R"({ "name": "Broken", "children": [ { "name": "Kid",
        "components": [ { "type": "FieldProbe", "target": "#outside" } ] } ] })");
    TestWorld tw;
    std::string error;
    auto broken = loadTemplate("Broken", error);
    ASSERT_TRUE(broken) << error;  // it parses; the build finds the fault
    EXPECT_EQ(instantiate(tw.world(), *broken), nullptr);
    EXPECT_TRUE(tw.log().contains(
        "error: templates/Broken.json: Broken/Kid: FieldProbe.target: dangling reference \"#outside\": no object with that id"));
    // Runs a frame before looking, so the check covers the world after an update as well as the
    // failed call itself.
    tw.step();
    EXPECT_TRUE(tw.world().allObjects().empty());
}

// Two ways to fail: "[1]" is valid JSON of the wrong kind, while "Cut" ends in the middle of an
// object and doesn't parse. The same error string serves both loads, so a failing load has to
// replace the old text and not append to it.
TEST(Template, TemplateFilesThatCannotBeTemplates) {
    AssetsFixture assets;
    assets.templ("List", "[1]");
    assets.templ("Cut", "{ \"name\": ");
    std::string error;
    EXPECT_FALSE(loadTemplate("List", error));
    EXPECT_EQ(error, "templates/List.json: expected one object entry, got an array");
    EXPECT_FALSE(loadTemplate("Cut", error));
    // rfind with position 0 is a "starts with" test. The rest of the message is the JSON parser's
    // own wording and is left open.
    EXPECT_EQ(error.rfind("templates/Cut.json: malformed JSON: ", 0), 0u) << error;
}

TEST(Template, ASceneFieldHoldsATemplateThatSpawnsCopies) {
    AssetsFixture assets;
    assets.templ("Gun", kGun);
    assets.scene("S", R"({ "objects": [ { "name": "Spawner", "components": [ { "type": "FieldProbe", "spawn": "template:Gun" } ] } ] })");
    TestWorld tw;
    // loadNow finishes within the call, so the spawner can be looked up without a step.
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("S"));
    auto* spawner = tw.world().find("Spawner")->getComponent<FieldProbe>();
    // Fatal, since the template is dereferenced next.
    ASSERT_TRUE(spawner->spawn);
    SceneObject* copy = instantiate(tw.world(), *spawner->spawn.get(), Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getComponent<FieldProbe>()->target.get(), copy->findChild("Muzzle"));
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// Templates placing ten copies of the next one, five levels down: 100,000 objects
// from a few lines. The build stops at its object limit instead of running away.
TEST(Template, ExplodingTemplatesStopAtTheObjectLimit) {
    AssetsFixture assets;
    // L0 to L4 each hold ten placements of the level below, for example L0 holds ten entries {
    // "template": "L1" }. The comma goes before each entry but the first, which keeps the array
    // valid JSON.
    for (int level = 0; level < 5; ++level) {
        std::string kids;
        for (int i = 0; i < 10; ++i) kids += std::string(i ? "," : "") + R"({ "template": "L)" + std::to_string(level + 1) + "\" }";
        assets.templ("L" + std::to_string(level), R"({ "name": "N", "children": [ )" + kids + "] }");
    }
    // Ends the chain: a leaf without children, so the nesting is deep but finite and the limit is
    // what stops the build.
    assets.templ("L5", R"({ "name": "Leaf" })");
    TestWorld tw;
    std::string error;
    auto top = loadTemplate("L0", error);
    ASSERT_TRUE(top) << error;
    ObjectBatch batch;
    BuildLimits limits;
    limits.maxObjects = 500;
    SceneBuild build(tw.world(), batch, limits);
    build.addTemplate(top, nullptr);
    // True means that the build has finished, not that it succeeded; a build stopped by its limit
    // also reports true, and the errors have to be read separately.
    EXPECT_TRUE(build.step(1000000));
    // Exactly the limit: object 500 is still made and the next one is refused. One error stands
    // for the whole stop, however many placements were still to come.
    EXPECT_EQ(build.objectCount(), 500u);
    ASSERT_EQ(build.errors().size(), 1u);
    EXPECT_NE(build.errors()[0].find("more than 500 objects; build stopped"), std::string::npos) << build.errors()[0];
    // The test owns the batch, so after the stopped build it hands the batch back to the world
    // itself.
    tw.world().discard(batch);
}

}  // namespace
}  // namespace quorvel::test
