/*
 * Supplies ready-made objects for the physics tests and a component that writes down the callbacks
 * it gets. box() makes a shape without a rigid body, ball() makes a sphere with one, and both
 * place the object before adding components. A test adds ContactRecorder to an object, steps the
 * world, then reads its counters or str().
 */
#pragma once
// Small builders for physics tests: every test steps with dt = 0.02, one physics step per frame.
#include <string>
#include <vector>

#include "platform/physics/BoxShape.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"
#include "support/TestWorld.h"

namespace quorvel::test {

inline constexpr double kStep = 0.02;

// Records contact callbacks as words; runs of "stay" collapse to "stay*".
class ContactRecorder : public Component {
    QUORVEL_COMPONENT(ContactRecorder, Component)
public:
    std::vector<std::string> events;
    std::vector<Contact> contacts;
    // Counts every stay callback, including those folded into one word in events.
    int stays = 0;
    int taps = 0;
    std::string str() const {
        std::string s;
        for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    void onTriggerEnter(Shape& c) override { add("enter:" + c.object().name()); }
    // Only a run directly at the end of events is folded: enter, stay, stay, exit gives "enter:A
    // stay* exit:A" with stays at 2. The number of frames spent inside therefore does not change
    // the text.
    void onTriggerStay(Shape&) override {
        ++stays;
        if (events.empty() || events.back() != "stay*") events.push_back("stay*");
    }
    void onTriggerExit(Shape& c) override { add("exit:" + c.object().name()); }
    void onCollisionBegin(const Contact& c) override {
        // Stored by value, so a test can look at it after the callback has returned.
        contacts.push_back(c);
        add("hit:" + c.object->name());
    }
    void onTap() override { ++taps; }

private:
    void add(std::string e) { events.push_back(std::move(e)); }
};

inline SceneObject* box(TestWorld& t, const std::string& name, Vec3 pos, Vec3 size = Vec3(1), bool trigger = false) {
    SceneObject* o = t.create(name);
    o->setPosition(pos);
    auto* b = o->addComponent<BoxShape>();
    b->size = size;
    b->setTrigger(trigger);
    return o;
}

// Gravity is off unless asked for, so a test's own pushes are not mixed with falling.
inline RigidBody* ball(TestWorld& t, const std::string& name, Vec3 pos, float radius = 0.25f, bool gravity = false) {
    SceneObject* o = t.create(name);
    o->setPosition(pos);
    o->addComponent<SphereShape>()->setRadius(radius);
    auto* rb = o->addComponent<RigidBody>();
    rb->useGravity = gravity;
    return rb;
}

inline PhysicsWorld& physics(TestWorld& t) { return PhysicsWorld::of(t.world()); }

}  // namespace quorvel::test
