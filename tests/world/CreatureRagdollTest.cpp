// The Village's creature: the ragdoll description shipped for it, on the art pipeline's
// model, follows the animation while kinematic and falls apart at its joints no farther
// than they allow.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsFixture.h"
#include "platform/core/Assets.h"
#include "platform/core/SceneObject.h"
#include "platform/model/ModelAsset.h"
#include "platform/model/ModelBuild.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Ragdoll.h"
#include "world/RagdollDrift.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Points the asset store at the shipped assets for one scope. The member initialiser reads the old
// root before the constructor body replaces it, and both changes of root clear the cache, so
// nothing loaded under one root is served under the other.
struct AssetsRoot {
    std::string old = Assets::get().root();
    AssetsRoot() {
        Assets::get().setRoot(QUORVEL_ASSETS_DIR);
        Assets::get().clearCache();
        registerModelAssets();
    }
    ~AssetsRoot() {
        Assets::get().setRoot(old);
        Assets::get().clearCache();
    }
};

TEST(CreatureRagdoll, TheShippedDescriptionFitsTheModelAndHoldsItsJoints) {
    // Declared before the world, so it is destroyed after it and the shipped root stays in place
    // for the world's whole life.
    AssetsRoot root;
    TestWorld t;
    box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    std::string error;
    auto model = std::static_pointer_cast<const ModelAsset>(Assets::get().load("model", "Creature", error));
    ASSERT_TRUE(model) << error;
    auto description = std::static_pointer_cast<const RagdollDescription>(Assets::get().load("ragdoll", "Creature", error));
    ASSERT_TRUE(description) << error;
    SceneObject* creature = t.create("Creature1");
    creature->setPosition(Vec3(0, 1.2f, 0));
    // The model's nodes must exist before the ragdoll is built, since its parts name joints by
    // their path in this hierarchy.
    buildModel(t.world(), *model, *creature);
    auto* ragdoll = creature->addComponent<Ragdoll>();
    ragdoll->description.asset = description;
    ragdoll->description.name = "Creature";
    EXPECT_EQ(ragdoll->missingJoint(), "");
    t.step(3, kStep);
    // Fatal on purpose: with no bodies the loops below would have nothing to check and would pass.
    ASSERT_EQ(ragdoll->bodies().size(), description->parts.size());
    for (const auto& j : ragdoll->joints()) ASSERT_TRUE(j->active()) << j->object().name();
    // Taken while the parts are still kinematic. After setDynamic the offsets could already
    // include the drift to be measured.
    JointAnchors rest = jointAnchors(*ragdoll);
    ragdoll->setDynamic(true);
    const float worst = worstJointDrift(t, *ragdoll, rest, 200);
    EXPECT_LT(worst, 0.05f);
    for (const auto& b : ragdoll->bodies()) {
        const Vec3 p = b->object().position();
        // The drift check can't stand in for this one: std::max(worst, NaN) keeps worst, so a part
        // with a NaN position would leave the drift small.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << b->object().name();
        EXPECT_LT(p.y, 1.0f) << b->object().name() << " fell";
        EXPECT_GT(p.y, -0.05f) << b->object().name() << " lies on the ground";
    }
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

}  // namespace
