#include <gtest/gtest.h>

#include "platform/physics/FlatBox.h"
#include "platform/physics/FlatCircle.h"
#include "platform/physics/Physics2D.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

TEST(PointQuery2D, FindsTheShapeUnderAPoint) {
    TestWorld t;
    SceneObject* card = t.create("Card");
    card->setPosition(Vec3(2, 1, 0));
    card->setEuler(Vec3(0, 0, 45));  // a diamond
    card->addComponent<FlatBox>()->size = Vec2(2, 2);
    SceneObject* coin = t.create("Coin");
    coin->setPosition(Vec3(-3, 0, -1));  // nearer the viewer
    coin->setLocalScale(Vec3(2, 1, 1));
    auto* circle = coin->addComponent<FlatCircle>();
    circle->radius = 0.5f;
    circle->offset = Vec2(0.5f, 0);
    SceneObject* back = t.create("Back");
    back->setPosition(Vec3(-2, 0, 5));
    back->setLayer(4);
    back->addComponent<FlatBox>()->size = Vec2(4, 4);

    Physics2D& p = Physics2D::of(t.world());
    // Turns a null result into "none", so that hits and misses can be compared as plain names.
    const auto at = [&](Vec2 point, std::uint32_t mask = kAllLayers) {
        FlatShape* c = p.overlapPoint(point, mask);
        return c ? c->object().name() : std::string("none");
    };
    // The turned card holds points where |dx| + |dy| is at most 1.41: (2, 2.3) gives 1.3 and is
    // inside, (2.9, 1.9) gives 1.8 and is outside. The mask without bit 0 removes the coin on
    // layer 0 and uncovers Back on layer 4.
    struct Case {
        Vec2 point;
        std::uint32_t mask;
        const char* expected;
    } cases[] = {
        {Vec2(2, 1), kAllLayers, "Card"},
        {Vec2(2, 2.3f), kAllLayers, "Card"},    // the diamond reaches 1.41 up
        {Vec2(2.9f, 1.9f), kAllLayers, "none"},  // corner of the unturned square, outside the diamond
        {Vec2(-2, 0), kAllLayers, "Coin"},       // offset 0.5 at scale 2 puts the coin at x = -2
        {Vec2(-2, 0), ~(1u << 0), "Back"},
        {Vec2(-0.5f, 1.5f), kAllLayers, "Back"},
        {Vec2(10, 10), kAllLayers, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.point, c.mask), c.expected) << c.point.x << ", " << c.point.y;
    // Coin and Back both cover this point; overlapPoint gives only the nearer one.
    EXPECT_EQ(p.overlapPointAll(Vec2(-2, 0)).size(), 2u);

    // Moved, switched off and destroyed colliders are seen at once.
    card->setPosition(Vec3(20, 0, 0));
    EXPECT_EQ(at(Vec2(2, 1)), "none");
    EXPECT_EQ(at(Vec2(20, 0)), "Card");
    coin->setActive(false);
    EXPECT_EQ(at(Vec2(-2, 0)), "Back");
    t.world().destroy(back);
    // The step lets the destruction take effect before the next query.
    t.step();
    EXPECT_EQ(at(Vec2(-2, 0)), "none");
    // Only the card is left: the inactive coin is not counted and Back is gone.
    EXPECT_EQ(p.colliderCount(), 1u);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

TEST(PointQuery2D, BadSizesAndPointsAreReported) {
    TestWorld t;
    t.create("Flat")->addComponent<FlatBox>()->size = Vec2(1, 0);
    SceneObject* dot = t.create("Dot");
    dot->addComponent<FlatCircle>()->radius = std::nanf("");
    Physics2D& p = Physics2D::of(t.world());
    // Both bad shapes sit at the origin, so a null here shows they were left out.
    EXPECT_EQ(p.overlapPoint(Vec2(0)), nullptr);
    EXPECT_EQ(p.overlapPoint(Vec2(std::nanf(""), 0)), nullptr);
    const auto errors = t.log().linesStartingWith("error: ");
    // Two bad shapes and one bad point give three lines; the second query must not report the
    // shapes again.
    ASSERT_EQ(errors.size(), 3u) << t.log().joined();
    EXPECT_EQ(errors[0], "error: FlatBox on 'Flat': size (1, 0) at scale (1, 1) must be positive and finite; "
                         "collider left out of the 2D world");
}

// Nobody queries for a long time while scenes come and go and a shape is switched on and off:
// the shapes waiting to be built stay as many as there are, and the query still finds them.
TEST(PointQuery2D, ShapesWaitingForAQueryDoNotPileUp) {
    TestWorld t;
    Physics2D& p = Physics2D::of(t.world());
    SceneObject* button = t.create("Button");
    button->addComponent<FlatBox>()->size = Vec2(1, 1);
    for (int i = 0; i < 2000; ++i) {
        SceneObject* card = t.create("Card");
        card->setPosition(Vec3(5, 0, 0));
        card->addComponent<FlatBox>()->size = Vec2(1, 1);
        t.world().destroy(card);
        button->setActive(false);
        button->setActive(true);
        t.step();
    }
    EXPECT_LE(p.waitingShapes(), 4u);
    EXPECT_EQ(p.overlapPoint(Vec2(0, 0))->object().name(), "Button");
    EXPECT_EQ(p.overlapPoint(Vec2(5, 0)), nullptr);
    EXPECT_EQ(p.colliderCount(), 1u);
    EXPECT_EQ(p.waitingShapes(), 0u);
    // Switched off before the query: not built; on again: built once.
    button->setActive(false);
    EXPECT_EQ(p.overlapPoint(Vec2(0, 0)), nullptr);
    button->setActive(true);
    button->setActive(false);
    button->setActive(true);
    EXPECT_EQ(p.overlapPointAll(Vec2(0, 0)).size(), 1u);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

}  // namespace
