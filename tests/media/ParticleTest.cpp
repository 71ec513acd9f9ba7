/*
 * Drives a particle system in steps of 0.1 s and checks how many particles live, where they are
 * and what colour they have. The fixture hands each test a stopped system, so emission begins only
 * when the test calls play() or emit(). Most expected counts follow from the rate of 10 per second
 * and the life of 1 s set there, unless a test replaces them.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/media/ParticleSystem.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        obj = t.create("Sparks");
        ps = obj->addComponent<ParticleSystem>();
        // Tests change rates, bursts and limits before starting, so the system must not be
        // emitting yet.
        ps->stop(true);
        ps->emissionRate = 10;
        ps->lifetime = 1;
    }
    TestWorld t;
    SceneObject* obj = nullptr;
    ParticleSystem* ps = nullptr;
};

TEST_F(Particles, CountFollowsRateAndLifetime) {
    ps->play();
    struct Row {
        int frames;
        std::size_t count;
    };
    // 10 per second, each living 1 s: the count rises to 10 and stays there.
    for (Row r : {Row{5, 5}, Row{5, 10}, Row{10, 10}}) {
        t.step(r.frames, 0.1);
        EXPECT_EQ(ps->count(), r.count) << "after " << t.world().time().time << " s";
    }
    ps->stop();
    // After stop() the system no longer counts as playing, even with particles left; isAlive() is
    // what still reports them.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isAlive());
    t.step(5, 0.1);
    EXPECT_EQ(ps->count(), 5u) << "live particles finish their lives";
    t.step(6, 0.1);
    EXPECT_EQ(ps->count(), 0u);
}

TEST_F(Particles, BurstsGoOffOncePerCycle) {
    ps->emissionRate = 0;
    ps->duration = 1;
    // Longer than the whole test, so no particle dies and the count is the sum of the bursts.
    ps->lifetime = 10;
    ps->bursts = {{0, 20}, {0.5f, 5}};
    ps->play();
    EXPECT_EQ(ps->count(), 20u) << "a burst at 0 goes off on play";
    t.step(5, 0.1);
    EXPECT_EQ(ps->count(), 25u);
    t.step(5, 0.1);
    EXPECT_EQ(ps->count(), 45u) << "the next cycle's burst at 0";
    t.step(10, 0.1);
    // One more full cycle adds the 5 at its middle and the 20 that open the next: 45 + 5 + 20 =
    // 70.
    EXPECT_EQ(ps->count(), 70u);
}

TEST_F(Particles, ACycleThatDoesNotLoopEndsItsEmission) {
    ps->looping = false;
    ps->duration = 1;
    ps->lifetime = 0.5f;
    ps->play();
    t.step(10, 0.1);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
    // The last particles are born by 1.0 s and live 0.5 s, so all are gone at 1.6 s.
    t.step(6, 0.1);
    EXPECT_EQ(ps->count(), 0u);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, PauseFreezesAndTheCapHolds) {
    ps->maxParticles = 3;
    ps->play();
    t.step(10, 0.1);
    EXPECT_EQ(ps->count(), 3u);
    ps->pause();
    const Vec3 before = ps->positions()[0];
    // Two seconds are twice the particles' life, so an unchanged count shows that ageing is frozen
    // as well as movement.
    t.step(20, 0.1);
    EXPECT_EQ(ps->count(), 3u);
    EXPECT_EQ(ps->positions()[0], before);
    ps->play();
    EXPECT_FALSE(ps->isPaused());
}

TEST_F(Particles, MoveAlongTheConeWithGravity) {
    obj->setEuler({0, 90, 0});  // forward is +X
    ps->spread = 0;
    ps->startSpeed = 4;
    ps->gravity = 10;
    // Emits directly, without play() having been called.
    ps->emit(1);
    t.step(5, 0.1);
    const Vec3 p = ps->positions()[0];
    // Speed 4 for 0.5 s along +X gives 2 m. The fall is only bounded, since its exact value
    // depends on how gravity is summed over the steps; the exact formula gives 10 * 0.5 * 0.5 / 2
    // = 1.25 m.
    EXPECT_NEAR(p.x, 2.0, 1e-3);
    EXPECT_LT(p.y, -0.5) << "falls under gravity";
    ps->emit(-1);
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u);
}

TEST_F(Particles, ShowCountInTheState) {
    ps->play();
    t.step(3, 0.1);
    // Reads the count by its registered field name, the way generic code sees it: 0.3 s at 10 per
    // second is 3.
    const Json j = ps->typeInfo().findField("particleCount")->write(*ps);
    EXPECT_EQ(j, 3);
}

}  // namespace

namespace {

TEST_F(Particles, ColourFadesFromStartToEndOverTheLifeAndSpeedsVary) {
    ps->startColour = {1, 0.5f, 0, 1};
    ps->endColour = {1, 0.5f, 0, 0};
    ps->speedVariation = 0.8f;
    ps->startSpeed = 10;
    ps->gravity = 0;
    ps->emit(20);
    EXPECT_EQ(ps->colourOf(0), ps->startColour) << "a new particle has the start colour";
    t.step(5, 0.1);  // half its life
    EXPECT_NEAR(ps->colourOf(0).a, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->colourOf(0).g, 0.5f, 1e-4f);
    // Distances after 0.5 s: from 1 m (speed 10 less 80%) to 5 m, and not all the same.
    float nearest = 1e9f, farthest = 0;
    for (const Vec3& p : ps->positions()) {
        // Distance from the emitter is used because it does not depend on the direction each
        // particle took within the cone.
        const float d = glm::length(p - obj->position());
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    EXPECT_GE(nearest, 1.f - 1e-3f);
    EXPECT_LE(farthest, 5.f + 1e-3f);
    // With the same speed for every particle this difference would be zero.
    EXPECT_GT(farthest - nearest, 0.5f);
}

}  // namespace
