/*
 * Steps small physics worlds and compares the events their recorders collect with the ones each
 * scene should give. Each table case gets a fixed trigger box and a ball, and its own function
 * drives the steps and may change the scene midway. Separate tests cover moves by node and by
 * body, a callback that removes the other object, and a long random run checked against a plain
 * set of touching pairs. Solid contacts, layer filtering and a child shape carried by its parent's
 * body come last. Recorders are attached before the first step, so that no enter is missed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "physics/PhysicsFixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct Scene {
    ContactRecorder* trigger = nullptr;  // on the static trigger volume
    // A case that destroys the ball must set this to null, because the recorder goes with it; the
    // test then compares an empty string.
    ContactRecorder* mover = nullptr;    // on the moving body
    RigidBody* body = nullptr;
    SceneObject* zone = nullptr;
};

// The act function runs once the zone, the ball and its velocity are in place, and must do the
// stepping itself. In the two expected strings a whole run of stays reads as one "stay*", so exact
// numbers are checked through the stays counter.
struct TriggerCase {
    const char* name;
    Vec3 start;
    Vec3 velocity;
    std::function<void(TestWorld&, Scene&)> act;
    const char* zoneSees;
    const char* bodySees;
};

class Triggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(Triggers, DeliverEnterStayExitInOrder) {
    TestWorld t;
    Scene s;
    s.zone = box(t, "Zone", Vec3(0), Vec3(2), true);
    s.trigger = s.zone->addComponent<ContactRecorder>();
    s.body = ball(t, "Ball", GetParam().start);
    s.mover = s.body->object().addComponent<ContactRecorder>();
    s.body->setVelocity(GetParam().velocity);
    GetParam().act(t, s);
    EXPECT_EQ(s.trigger->str(), GetParam().zoneSees);
    EXPECT_EQ(s.mover ? s.mover->str() : std::string(), GetParam().bodySees);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

// The passing ball needs its 100 steps: at 0.02 s and 5 m/s it covers 10 m, from x = -3 to about
// 7, well beyond the zone's far face at x = 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Triggers,
    ::testing::Values(
        TriggerCase{"PassingThrough", Vec3(-3, 0, 0), Vec3(5, 0, 0), [](TestWorld& t, Scene&) { t.step(100, kStep); },
                    "enter:Ball stay* exit:Ball", "enter:Zone stay* exit:Zone"},
        TriggerCase{"RestingInside", Vec3(0), Vec3(0),
                    [](TestWorld& t, Scene& s) {
                        t.step(50, kStep);
                        // One enter, then a stay on every later step.
                        EXPECT_EQ(s.trigger->stays, 49);
                    },
                    "enter:Ball stay*", "enter:Zone stay*"},
        TriggerCase{"DestroyedInside", Vec3(0), Vec3(0),
                    [](TestWorld& t, Scene& s) {
                        // One enter and four stays. The frame that carries out the destroy adds
                        // the fifth stay, and the steps after it add nothing, not even an exit.
                        t.step(5, kStep);
                        t.world().destroy(&s.body->object());
                        s.mover = nullptr;
                        t.step(10, kStep);
                        // The destroy lands at the end of the next frame, after its physics step.
                        EXPECT_EQ(s.trigger->stays, 5);
                    },
                    "enter:Ball stay*", ""},
        TriggerCase{"TriggerSwitchedOffThenOn", Vec3(0), Vec3(0),
                    [](TestWorld& t, Scene& s) {
                        t.step(5, kStep);
                        // Switching the shape off drops the pair without an exit, and the count
                        // holds at 4 over the next five steps. Switched on again, the same overlap
                        // counts as a new pair, hence the second enter in both strings.
                        s.zone->getComponent<BoxShape>()->setEnabled(false);
                        t.step(5, kStep);
                        EXPECT_EQ(s.trigger->stays, 4);
                        s.zone->getComponent<BoxShape>()->setEnabled(true);
                        t.step(3, kStep);
                    },
                    "enter:Ball stay* enter:Ball stay*", "enter:Zone stay* enter:Zone stay*"},
        TriggerCase{"StaticBodyNeverEnters", Vec3(0), Vec3(0),
                    [](TestWorld& t, Scene& s) {
                        // Without a moving body two static volumes do not report each other.
                        s.body->setEnabled(false);
                        t.step(5, kStep);
                    },
                    "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each place gets two steps: nothing at x = 10, then an enter and a stay at the origin, then an
// exit once the body is back at x = 10.
TEST(Triggers, BodyMovedByItsNodeEntersAndLeaves) {
    TestWorld t;
    SceneObject* zone = box(t, "Zone", Vec3(0), Vec3(2), true);
    auto* rec = zone->addComponent<ContactRecorder>();
    RigidBody* rb = ball(t, "Ball", Vec3(10, 0, 0));
    rb->isKinematic = true;
    t.step(2, kStep);
    rb->object().setPosition(Vec3(0));  // teleport by node
    t.step(2, kStep);
    rb->movePosition(Vec3(10, 0, 0));  // and by body
    t.step(2, kStep);
    EXPECT_EQ(rec->str(), "enter:Ball stay* exit:Ball");
}

TEST(Triggers, CallbackThatDestroysTheOtherIsSafe) {
    struct Eater : ContactRecorder {
        void onTriggerEnter(Shape& c) override {
            ContactRecorder::onTriggerEnter(c);
            c.object().world().destroy(&c.object());
            // The destroy is carried out only at the end of the frame, so the shape still exists
            // here and can be switched off while the step is delivering its events.
            c.setEnabled(false);
        }
    };
    TestWorld t;
    SceneObject* zone = box(t, "Zone", Vec3(0), Vec3(2), true);
    auto* eater = static_cast<Eater*>(zone->addComponent(std::make_unique<Eater>()));
    ball(t, "A", Vec3(0.2f, 0, 0));
    ball(t, "B", Vec3(-0.2f, 0, 0));
    t.step(5, kStep);
    EXPECT_EQ(eater->events.size(), 2u);
    EXPECT_EQ(eater->stays, 0);
    EXPECT_EQ(physics(t).bodyCount(), 1u);
}

// Many balls jump in and out of many triggers every step: each step's enters and exits are the
// pairs a plain model says began and ended, and exits come oldest pair first.
TEST(Triggers, ManyPairsBeginAndEndInOneStep) {
    // All zones write to one shared log, which keeps the order of events across triggers. An entry
    // reads like "+T3/B7". The pointer is used unchecked, so it must be set before the first step.
    struct Logger : ContactRecorder {
        std::vector<std::string>* log = nullptr;
        void onTriggerEnter(Shape& c) override { log->push_back("+" + object().name() + "/" + c.object().name()); }
        void onTriggerExit(Shape& c) override { log->push_back("-" + object().name() + "/" + c.object().name()); }
    };
    TestWorld t;
    std::vector<std::string> log;
    constexpr int kZones = 8, kBalls = 12;
    for (int z = 0; z < kZones; ++z) {
        SceneObject* zone = box(t, "T" + std::to_string(z), Vec3(10.0f * z, 0, 0), Vec3(2), true);
        static_cast<Logger*>(zone->addComponent(std::make_unique<Logger>()))->log = &log;
    }
    std::vector<RigidBody*> balls;
    for (int b = 0; b < kBalls; ++b) {
        balls.push_back(ball(t, "B" + std::to_string(b), Vec3(0, 50.0f + 3.0f * b, 0)));
        balls.back()->isKinematic = true;
    }
    std::mt19937 rng(11);
    std::set<std::string> touching;      // the model: "T/B" pairs in touch
    std::map<std::string, int> began;    // when each live pair's enter was logged
    for (int step = 0; step < 120; ++step) {
        // Phases: every ball moves, none is in a trigger, every ball is in one.
        const int phase = step / 10 % 3;
        std::set<std::string> now;
        for (int b = 0; b < kBalls; ++b) {
            const bool inside = phase == 2 || (phase == 0 && rng() % 2 == 0);
            const int z = static_cast<int>(rng() % kZones);
            // Offsets run from -0.3 to 0.3 m, so the ball stays well within its 2 m zone. Zones
            // stand 10 m apart, so a ball touches at most one, which the model relies on.
            const float jitter = static_cast<float>(rng() % 7) * 0.1f - 0.3f;
            balls[b]->object().setPosition(inside ? Vec3(10.0f * z + jitter, jitter, 0) : Vec3(0, 50.0f + 3.0f * b, 0));
            if (inside) now.insert("T" + std::to_string(z) + "/B" + std::to_string(b));
        }
        const std::size_t from = log.size();
        t.step(1, kStep);
        std::set<std::string> enters, exits;
        std::vector<int> exitOrder;
        for (std::size_t i = from; i < log.size(); ++i) {
            const std::string pair = log[i].substr(1);
            if (log[i][0] == '+') {
                ASSERT_TRUE(enters.insert(pair).second) << "step " << step << ": two enters of " << pair;
                began[pair] = static_cast<int>(i);
            } else {
                ASSERT_TRUE(exits.insert(pair).second) << "step " << step << ": two exits of " << pair;
                // The log index of a pair's enter serves as its age. If pairs that entered at
                // entries 4 and 9 end in the same step, this list must read 4, 9. An exit without
                // an earlier enter makes at() throw.
                exitOrder.push_back(began.at(pair));
                began.erase(pair);
            }
        }
        std::set<std::string> expectEnters, expectExits;
        // A ball that goes from T1 to T4 gives an enter for T4 and an exit for T1 in the same
        // step; one that draws the same zone again gives neither.
        std::set_difference(now.begin(), now.end(), touching.begin(), touching.end(),
                            std::inserter(expectEnters, expectEnters.end()));
        std::set_difference(touching.begin(), touching.end(), now.begin(), now.end(),
                            std::inserter(expectExits, expectExits.end()));
        ASSERT_EQ(enters, expectEnters) << "step " << step;
        ASSERT_EQ(exits, expectExits) << "step " << step;
        EXPECT_TRUE(std::is_sorted(exitOrder.begin(), exitOrder.end())) << "step " << step << ": exits not oldest first";
        touching = now;
    }
    EXPECT_GT(log.size(), 400u);  // the steps did move many pairs
}

TEST(Collisions, FallingBallReportsOneBeginWithUpwardNormal) {
    TestWorld t;
    SceneObject* ground = box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    auto* groundRec = ground->addComponent<ContactRecorder>();
    RigidBody* rb = ball(t, "Ball", Vec3(0, 2, 0), 0.25f, true);
    auto* ballRec = rb->object().addComponent<ContactRecorder>();
    // The centre falls from 2 to 0.25, a drop of 1.75 m that takes about 0.6 s. The rest of the
    // three seconds lets the ball settle without a second hit being reported.
    t.step(150, kStep);
    ASSERT_EQ(ballRec->str(), "hit:Ground");
    ASSERT_EQ(groundRec->str(), "hit:Ball");
    const Contact& c = ballRec->contacts[0];
    EXPECT_GT(c.normal.y, 0.9f);                     // from the ground towards the ball
    EXPECT_NEAR(c.point.y, 0, 0.1f);
    // About sqrt(2 g h) = 5.9 m/s on impact; the ground is still, so it reads upward from the ball.
    EXPECT_NEAR(c.relativeVelocity.y, 5.9f, 0.6f);
    EXPECT_NEAR(groundRec->contacts[0].relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    // The node follows the body and comes to rest on the ground.
    EXPECT_NEAR(rb->object().position().y, 0.25f, 0.05f);
    EXPECT_TRUE(rb->isSleeping() || glm::length(rb->velocity()) < 0.05f);
}

TEST(Collisions, LayerMatrixLetsBodiesPass) {
    TestWorld t;
    SceneObject* ground = box(t, "Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    ground->setLayer(9);
    RigidBody* rb = ball(t, "Ball", Vec3(0, 1, 0), 0.25f, true);
    rb->object().setLayer(8);
    physics(t).setLayerCollision(8, 9, false);
    // One second of free fall is about 4.9 m. A ball that collided would stop at y = 0.25, while
    // -1 is the underside of the ground box.
    t.step(50, kStep);
    EXPECT_LT(rb->object().position().y, -1.0f);
}

TEST(Compound, ChildShapesMoveWithTheParentBody) {
    TestWorld t;
    SceneObject* root = t.create("Cart");
    root->setPosition(Vec3(0, 0, 0));
    SceneObject* wheel = t.create("Wheel", root);
    wheel->setLocalPosition(Vec3(2, 0, 0));
    wheel->addComponent<SphereShape>()->setRadius(0.5f);
    auto* rb = root->addComponent<RigidBody>();
    rb->useGravity = false;
    rb->setVelocity(Vec3(0, 0, 1));
    t.step(50, kStep);  // one second
    EXPECT_EQ(physics(t).bodyCount(), 1u);
    // The ray goes down at z = 1, where the wheel should be after one second at 1 m/s. A wheel
    // left at z = 0 would be missed, as its radius is 0.5. The top of the wheel is at y = 0.5,
    // hence the distance of 4.5.
    auto hit = physics(t).raycast(Vec3(2, 5, 1), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), wheel);
    EXPECT_EQ(hit->rigidbody.get(), rb);
    EXPECT_NEAR(hit->distance, 4.5f, 0.05f);
}

}  // namespace
