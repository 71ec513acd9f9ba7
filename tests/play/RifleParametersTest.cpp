// The rifle writes its animation parameters on the first controller at or below its own
// object (the one `a` is given before the first frame): a controller there that lacks one, or
// has it as another kind, is rejected by the loader and by --check alike.
#include <gtest/gtest.h>

#include "platform/scene/AssetCheck.h"
#include "platform/scene/SceneManager.h"
#include "scene/AssetsFixture.h"

namespace quorvel::test {
namespace {

// Everything the rifle writes, and the controllers that fall short of it.
constexpr const char* kFull = R"({ "parameters": [ { "name": "aiming", "type": "bool" },
    { "name": "curSpeed", "type": "float" }, { "name": "jumping", "type": "bool" }, { "name": "reloading", "type": "bool" },
    { "name": "grounded", "type": "bool" } ], "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })";
constexpr const char* kNoReloading = R"({ "parameters": [ { "name": "aiming", "type": "bool" },
    { "name": "curSpeed", "type": "float" }, { "name": "jumping", "type": "bool" }, { "name": "grounded", "type": "bool" } ],
    "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })";
constexpr const char* kIntSpeed = R"({ "parameters": [ { "name": "aiming", "type": "bool" },
    { "name": "curSpeed", "type": "int" }, { "name": "jumping", "type": "bool" }, { "name": "reloading", "type": "bool" },
    { "name": "grounded", "type": "bool" } ], "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })";
constexpr const char* kNone = R"({ "layers": [ { "name": "Base", "states": [ { "name": "Idle" } ] } ] })";

// A rifle whose own components are `own` and whose children are `children`.
std::string rifle(const std::string& own, const std::string& children) {
    return R"({ "name": "Muzzle", "id": "muzzle" }, { "name": "Rifle", "components": [ )" + own +
           R"({ "type": "WeaponScript", "range": 200, "damage": 100, "shootPoint": "#muzzle", "CandyPrefab": "template:Hit" } ],
           "children": [ )" + children + " ] }";
}

std::string controller(const char* anim) {
    return std::string(R"({ "type": "AnimationController", "controller": "anim:)") + anim + "\" }";
}

std::string child(const char* name, const std::string& components) {
    return std::string(R"({ "name": ")") + name + R"(", "components": [ )" + components + " ] }";
}

struct Loaded {
    std::vector<std::string> checkErrors;
    bool loaded = false;
    std::vector<std::string> loadErrors;
};

Loaded load(const std::string& objects) {
    AssetsFixture assets;
    assets.write("anim/Full.json", kFull);
    assets.write("anim/NoReloading.json", kNoReloading);
    assets.write("anim/IntSpeed.json", kIntSpeed);
    assets.write("anim/None.json", kNone);
    assets.templ("Hit", R"({ "name": "Hit" })");
    assets.scene("Rifle", R"({ "objects": [ )" + objects + " ] }");
    Loaded out;
    out.checkErrors = checkAssets().errors;
    TestWorld t;
    out.loaded = SceneManager::of(t.world()).loadNow("Rifle");
    for (const std::string& line : t.log().linesStartingWith("error: ")) out.loadErrors.push_back(line.substr(7));
    return out;
}

TEST(RifleParameters, AControllerThatLacksOneOrHasAnotherKindIsRejected) {
    struct Case {
        const char* what;
        std::string objects;
        const char* line;  // after "scenes/Rifle.json: "
    } cases[] = {
        {"on the rifle's own object", rifle(controller("NoReloading") + ", ", ""),
         "Rifle: AnimationController: controller: \"anim:NoReloading\" has no parameter \"reloading\", which WeaponScript "
         "writes as a bool"},
        {"on a child, of another kind", rifle("", child("Model", controller("IntSpeed"))),
         "Rifle/Model: AnimationController: controller: \"anim:IntSpeed\" declares \"curSpeed\" as int, but WeaponScript "
         "writes it as a float"},
        {"on a child, with no controller set", rifle("", child("Model", R"({ "type": "AnimationController" })")),
         "Rifle/Model: AnimationController: controller: not set, but WeaponScript writes parameters (\"aiming\", ...)"},
    };
    for (const Case& c : cases) {
        const Loaded r = load(c.objects);
        const std::string expected = std::string("scenes/Rifle.json: ") + c.line;
        EXPECT_EQ(r.checkErrors, std::vector<std::string>{expected}) << c.what;
        EXPECT_FALSE(r.loaded) << c.what;
        EXPECT_NE(std::find(r.loadErrors.begin(), r.loadErrors.end(), expected), r.loadErrors.end())
            << c.what << "\n" << ::testing::PrintToString(r.loadErrors);
    }
}

// Only the controller the rifle finds is held to its list: not one above it, not a later one below.
TEST(RifleParameters, OnlyTheFirstControllerAtOrBelowTheRifleIsHeldToIt) {
    const std::string objects = R"({ "name": "Rig", "components": [ )" + controller("None") + R"( ], "children": [ )" +
                                rifle("", child("Model", controller("Full")) + ", " + child("Sling", controller("None"))) +
                                " ] }";
    const Loaded r = load(objects);
    EXPECT_TRUE(r.checkErrors.empty()) << ::testing::PrintToString(r.checkErrors);
    EXPECT_TRUE(r.loaded) << ::testing::PrintToString(r.loadErrors);
}

}  // namespace
}  // namespace quorvel::test
