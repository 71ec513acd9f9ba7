/*
 * Runs the registered data checks over levels built in memory and looks at the error texts they
 * produce. A sound pair of levels must give no error at all; after that, each case damages one
 * thing in a fresh fixture and expects a message that names it. The last test covers a target that
 * looks breakable but does not count.
 */
#include <gtest/gtest.h>

#include "play/LevelFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Every data check of every component in the world, as `--check` runs them.
std::vector<std::string> runChecks(World& world) {
    CheckContext ctx;
    // The object list can hold empty slots. For each component the walk climbs from its own type
    // through the base types, so a check registered on a base also runs for the types derived from
    // it.
    for (const auto& o : world.allObjects())
        if (o)
            for (const auto& c : o->components())
                for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
                    for (const CheckFn& check : t->checks) check(*c, ctx);
    return ctx.errors;
}

// A fragment found in any one error is enough, so further errors caused by the same damage do not
// fail a case.
bool mentions(const std::vector<std::string>& errors, const std::string& text) {
    for (const auto& e : errors)
        if (e.find(text) != std::string::npos) return true;
    return false;
}

TEST(DataChecks, ACleanLevelPassesAndEachBrokenRangeIsNamed) {
    {
        LevelFixture f({.levels = {{}, {.rounds = 4, .targets = 3, .breakables = 3}}});
        EXPECT_EQ(runChecks(f.t.world()), std::vector<std::string>{});
    }
    // The default level needs 2 hits and has 2 breakables. The second case asks for 3 hits and
    // also raises the rounds to 9, so that the breakables are what falls short and not the
    // ammunition.
    struct Case {
        const char* what;
        std::function<void(LevelFixture&)> breakIt;
        const char* expected;
    } cases[] = {
        {"fewer rounds than targets", [](LevelFixture& f) { f.ammo->TotalCurrentAmmo[0] = 1; }, "1 rounds cannot reach 2 hits"},
        {"too few breakable hits", [](LevelFixture& f) { f.ammo->TotalNoObjectToShoot[0] = 3; f.ammo->TotalCurrentAmmo[0] = 9; },
         "level 1: 2 breakable hits cannot reach 3 targets"},
        {"unequal budget lists", [](LevelFixture& f) { f.ammo->TotalCurrentAmmo.push_back(3); }, "TotalNoObjectToShoot has"},
        {"unequal time list", [](LevelFixture& f) { f.game->levelTime.pop_back(); }, "levelTime has 1 entries but PrefabsLevel has 2"},
        {"person not tagged", [](LevelFixture& f) { f.person(2)->setTag("Untagged"); }, "PrefabsLevel[1] (Level2): child 0"},
        {"fruit list shorter than the loadouts", [](LevelFixture& f) { f.trigger->Fruits.pop_back(); },
         "Fruits has 2 entries but GamePlay.ObjectiveDialog has 3"},
        {"no music object", [](LevelFixture& f) { f.t.world().find("GameplayMusic")->setName("Music"); }, "GameplayMusic"},
        {"challenge flags disagree", [](LevelFixture& f) { f.ammo->levelFromChallenge = true; }, "levelFromChallenge"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one case's damage cannot show up in the next.
        LevelFixture f({.levels = {{}, {}}});
        c.breakIt(f);
        const auto errors = runChecks(f.t.world());
        EXPECT_TRUE(mentions(errors, c.expected)) << c.what << ":\n" << ::testing::PrintToString(errors);
    }
}

TEST(DataChecks, DecoysDoNotCountAsBreakableHits) {
    LevelFixture f({.levels = {{.rounds = 5, .targets = 2, .breakables = 2}}});
    // A target whose broken version is tagged "fall" fails the level instead of counting.
    auto decoy = std::make_shared<Template>();
    decoy->name = "Shards";
    decoy->root = Json{{"name", "Shards"}, {"tag", "fall"}};
    // One of the two breakables becomes a decoy, which leaves 1 countable hit for 2 targets. The 5
    // rounds would be enough, so the message must come from the breakable count.
    f.target(1)->getComponent<HealthController>()->PrefabObject.asset = decoy;
    EXPECT_TRUE(mentions(runChecks(f.t.world()), "1 breakable hits cannot reach 2 targets"));
}

}  // namespace
