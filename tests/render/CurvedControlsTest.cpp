/*
 * Drives CurvedControls one frame at a time and reads back both its offsets and the vectors it
 * writes into the shared materials. Two offsets scroll by a fixed amount each frame, while three
 * bends change only through the presets. CurvedStart alters the fields and leaves the materials to
 * the next frame, whereas BattleShader reaches the materials at once. A timed routine that may
 * flip the direction is run over many random seeds.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "render/CurvedControls.h"
#include "render/RenderFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Curved {
    TestWorld t;
    AssetRef<MaterialAsset> a = sharedMaterial("A", "Curved"), b = sharedMaterial("B", "Curved");
    CurvedControls* c = nullptr;
    // An empty list selects the default pair A and B, so a test that wants no materials has to
    // clear Mats after construction.
    explicit Curved(std::vector<AssetRef<MaterialAsset>> mats = {}) {
        c = t.create("World")->addComponent<CurvedControls>();
        c->Mats = mats.empty() ? std::vector{a, b} : std::move(mats);
    }
    // The fallback of 9 is a value the component doesn't write in these tests, so a result of 9
    // means the property was never set, as opposed to set to zero.
    Vec4 param(const AssetRef<MaterialAsset>& m, const char* name) const { return m.asset->shared->getVector(name, Vec4(9)); }
};

TEST(CurvedControls, ScrollsByAFixedStepPerFrameAndWrapsToExactlyOneAndZero) {
    Curved w;
    w.t.step(1, 0.02);
    EXPECT_EQ(w.c->offsetA2().y, 1.f);  // 0 - 0.005 wraps at once
    EXPECT_FLOAT_EQ(w.c->offsetL2().y, 0.02f);
    // The step ignores frame time: a long frame scrolls as far as a short one.
    w.t.step(1, 0.3);
    // The first frame left 1, and 1 - 0.005 = 0.995 although this frame lasted 0.3 s.
    EXPECT_FLOAT_EQ(w.c->offsetA2().y, 0.995f);
    EXPECT_FLOAT_EQ(w.c->offsetL2().y, 0.04f);
    // Both start outside the range 0 to 1, so the first sample replaces them.
    float lowestA2 = 2, highestL2 = -1;
    bool sawOne = false, sawZero = false;
    // At 0.005 a frame one round of A2 takes about 200 frames, and L2 at 0.02 about 50, so 400
    // frames take both through their wrap more than once.
    for (int i = 0; i < 400; ++i) {
        w.t.step(1, 0.02);
        lowestA2 = std::min(lowestA2, w.c->offsetA2().y);
        highestL2 = std::max(highestL2, w.c->offsetL2().y);
        // Exact comparison is intended: the wrap sets the limit itself, while summed float steps
        // might only come near it.
        sawOne = sawOne || w.c->offsetA2().y == 1.f;
        sawZero = sawZero || w.c->offsetL2().y == 0.f;
    }
    EXPECT_GE(lowestA2, 0.f);
    EXPECT_LE(highestL2, 1.f);
    EXPECT_TRUE(sawOne && sawZero);
    EXPECT_EQ(w.c->offsetA2().x, 0.f);
    // Every material holds the 2D values widened with two zeros.
    for (const auto& m : {w.a, w.b}) {
        EXPECT_EQ(w.param(m, "_QOffset_a2"), Vec4(0, w.c->offsetA2().y, 0, 0));
        EXPECT_EQ(w.param(m, "_QOffset_l2"), Vec4(0, w.c->offsetL2().y, 0, 0));
        EXPECT_EQ(w.param(m, "_QOffset_cp"), Vec4(0));
    }
}

TEST(CurvedControls, PresetsBendOnceFlattenAtOnceAndBendAgain) {
    Curved w;
    w.t.step(1, 0.02);
    w.c->CurvedStart();
    EXPECT_TRUE(w.c->shaderZero);
    // All three from the value before the change (not -1, -1, -2).
    EXPECT_EQ(w.c->offsetCp(), Vec2(0, -1));
    EXPECT_EQ(w.c->offsetA1(), Vec2(0, -1));
    EXPECT_EQ(w.c->offsetL1(), Vec2(0, -1));
    EXPECT_EQ(w.param(w.a, "_QOffset_cp"), Vec4(0));  // reaches the materials with the next frame
    w.c->CurvedStart();
    EXPECT_EQ(w.c->offsetL1(), Vec2(0, -1));  // the second call finds -1 and does nothing
    w.t.step(1, 0.02);
    for (const char* p : {"_QOffset_cp", "_QOffset_a1", "_QOffset_l1"}) EXPECT_EQ(w.param(w.b, p), Vec4(0, -1, 0, 0)) << p;

    const float a2 = w.c->offsetA2().y;
    w.c->BattleShader();
    // No frame is stepped between the call and this read, so the zeros must have been written by
    // BattleShader itself.
    for (const char* p : {"_QOffset_cp", "_QOffset_a1", "_QOffset_l1"}) EXPECT_EQ(w.param(w.a, p), Vec4(0)) << p;
    EXPECT_EQ(w.c->offsetA2().y, a2);  // scrolled offsets untouched
    w.c->CurvedStart();
    EXPECT_EQ(w.c->offsetCp(), Vec2(0, -1));
}

TEST(CurvedControls, AnEmptyMaterialEntryIsSkippedWithOneErrorLine) {
    Curved w;
    w.c->Mats = {w.a, AssetRef<MaterialAsset>{}, w.b};
    w.t.step(3, 0.02);
    // This call walks the same list with the hole in it and must not add a second error line.
    w.c->BattleShader();
    EXPECT_EQ(w.t.log().linesStartingWith("error: ").size(), 1u) << w.t.log().joined();
    EXPECT_TRUE(w.t.log().contains("CurvedControls.ShaderControls: Mats[1] is empty"));
    EXPECT_EQ(w.param(w.b, "_QOffset_l2").y, w.c->offsetL2().y);  // the entries after it still get theirs
    EXPECT_TRUE(mentions(runChecks(w.t.world()), "CurvedControls.Mats[1] is empty"));

    Curved none;
    none.c->Mats.clear();
    none.t.step(2, 0.02);  // still scrolls, writes nothing
    EXPECT_FLOAT_EQ(none.c->offsetL2().y, 0.04f);
    EXPECT_EQ(none.param(none.a, "_QOffset_l2"), Vec4(9));
}

TEST(CurvedControls, DirectionRoutineWaitsFifteenSecondsThenFlipsOnHalfTheDraws) {
    int flips = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        // Seeded before the world is built, so each of the 40 runs has its own repeatable draw.
        Random::seed(seed);
        Curved w;
        w.t.step(1, 0.02);
        // The routine is started by its name, and the flag is already up when the call returns.
        ASSERT_TRUE(w.c->callOp("MudarDirecao"));
        EXPECT_TRUE(w.c->changingDirection());
        w.t.run(14.9, 0.02);
        EXPECT_TRUE(w.c->changingDirection());
        EXPECT_TRUE(w.c->direction());
        // 14.9 s plus 0.2 s passes the 15 s mark, so the wait is over and the flag is down again.
        w.t.run(0.2, 0.02);
        EXPECT_FALSE(w.c->changingDirection());
        flips += !w.c->direction();
    }
    // An even chance gives about 20 flips in 40 runs. The wide limits catch a routine that never
    // flips or nearly always does, without depending on exact draws.
    EXPECT_GT(flips, 8);
    EXPECT_LT(flips, 32);
}

TEST(CurvedControls, TheRangeTestGatesOnlyTheStaticBends) {
    // Offset_cp.x is 0 in this game, so the test always passes; the scrolled two are written regardless.
    Curved w;
    w.c->CurvedStart();
    w.t.step(1, 0.02);
    EXPECT_EQ(w.param(w.a, "_QOffset_cp"), Vec4(0, -1, 0, 0));
    EXPECT_TRUE(w.c->direction());
}

}  // namespace
