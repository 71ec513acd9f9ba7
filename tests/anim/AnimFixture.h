/*
 * Builds animation data and receivers that record what the animation code does to them.
 */
#pragma once
// Shared pieces of the animation tests: a controller built from JSON text and
// a component whose operations clip events call.
#include <gtest/gtest.h>

#include "platform/anim/AnimationGraph.h"
#include "platform/anim/RootMotionReceiver.h"
#include "platform/core/Component.h"
#include "support/TestWorld.h"

namespace quorvel::test {

// A parse error is recorded as a test failure, but the controller is still returned. The name
// "Test" appears in expected error messages.
inline std::shared_ptr<const AnimationGraph> controllerFrom(const std::string& text) {
    auto c = std::make_shared<AnimationGraph>();
    c->name = "Test";
    std::string error;
    EXPECT_TRUE(c->fromJson(Json::parse(text), error)) << error;
    return c;
}

inline std::shared_ptr<const Motion> motionFrom(const std::string& name, const std::string& text) {
    auto m = std::make_shared<Motion>();
    m->name = name;
    std::string error;
    EXPECT_TRUE(m->fromJson(Json::parse(text), error)) << error;
    return m;
}

// Counts Step calls and keeps the Arg values in the order they arrive.
class EventSink : public Component {
    QUORVEL_COMPONENT(EventSink, Component)
public:
    int steps = 0;
    std::vector<int> args;
    void Step() { ++steps; }
    void Arg(int v) { args.push_back(v); }
};

// Adds up root motion without moving its object, so tests can tell who applied it.
class MoverSink : public Component, public RootMotionReceiver {
    QUORVEL_COMPONENT(MoverSink, Component)
public:
    Vec3 total{0};
    void takeRootMotion(const Vec3& d, float) override { total += d; }
};

}  // namespace quorvel::test
