/*
 * Checks references, lookups, poses, scene unloading, timed destruction and access to fields and
 * operations by name, each test in a world of its own. An object handed to World.destroy stays in
 * place until the frame ends, so tests destroy, step, and only then expect a Ref to be empty.
 * Refused requests are judged by the exact log line or error text as well as by what the call
 * returns. The small class family at the top exists for the test of lookups by class.
 */
#include <gtest/gtest.h>

#include "core/Probe.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace lookup {
// A small family: registered classes, a subclass that is not registered, and an interface.
class Figure : public Component {
    QUORVEL_COMPONENT(Figure, Component)
};
class Round : public Figure {
    QUORVEL_COMPONENT(Round, Figure)
};
// Has no QUORVEL_COMPONENT of its own, so the type info it reports is the one inherited from
// Round. Type info alone therefore cannot tell the two apart.
class PlainRound : public Round {};
// Not a Component at all. The virtual destructor makes it polymorphic, which a cast across from
// Component to this interface needs.
struct Labelled {
    virtual ~Labelled() = default;
};
class Sign : public Component, public Labelled {
    QUORVEL_COMPONENT(Sign, Component)
};
// The classes have no fields to describe, but registration still needs a body for each of these.
void Figure::describe(TypeBuilder<Figure>&) {}
void Round::describe(TypeBuilder<Round>&) {}
void Sign::describe(TypeBuilder<Sign>&) {}
QUORVEL_REGISTER_COMPONENT(Figure)
QUORVEL_REGISTER_COMPONENT(Round)
QUORVEL_REGISTER_COMPONENT(Sign)
}  // namespace lookup

namespace {

TEST(Refs, EmptyOnceTheTargetIsDestroyed) {
    TestWorld t;
    SceneObject* o = t.create("A");
    Probe* p = o->addComponent<Probe>();
    Ref<SceneObject> ro(o);
    Ref<Probe> rp(p);
    Ref<Component> rc = rp;  // converts to a base
    // Only marks the object, so the three references hold until step() has run.
    t.world().destroy(o);
    EXPECT_TRUE(ro && rp && rc) << "still there until the end of the frame";
    t.step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rp.get(), nullptr);
    // A new object in the freed slot is not reachable through the old handle.
    SceneObject* again = t.create("B");
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<SceneObject>(again));
}

struct Singleton : Component {
    // One slot for the whole class, which outlives the world of each test. A Ref empties itself
    // when its target goes, where a plain pointer would dangle.
    static inline Ref<Singleton> instance;
    const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
    void onCreate() override { instance = this; }
};

TEST(Refs, RequireOnAnEmptyRefLogsAndReturnsNull) {
    TestWorld t;
    Ref<Probe> none;
    // Both texts serve only the message: who asked, and which reference was empty. No world is
    // passed in, yet the line ends up in the log of the TestWorld above.
    EXPECT_EQ(none.require("WeaponScript.Fire", "gamePlay"), nullptr);
    EXPECT_EQ(t.log().lines(), std::vector<std::string>{"error: WeaponScript.Fire: empty reference 'gamePlay'"});
}

TEST(Refs, ClassWideSlotEmptiesWithItsInstance) {
    TestWorld t;
    SceneObject* o = t.create("S");
    o->addComponent<Singleton>();
    EXPECT_TRUE(Singleton::instance);
    t.world().destroy(o);
    t.step();
    EXPECT_FALSE(Singleton::instance);
}

TEST(Lookup, ByNamePathTagAndComponent) {
    TestWorld t;
    SceneObject* canvas = t.create("Canvas");
    SceneObject* panel = t.create("Panel", canvas);
    SceneObject* button = t.create("Button", panel);
    SceneObject* hidden = t.create("Hidden", canvas);
    hidden->setActive(false);
    hidden->addComponent<Probe>();
    button->setTag("Player");
    Probe* onPanel = panel->addComponent<Probe>();

    EXPECT_EQ(t.world().find("Button"), button);
    EXPECT_EQ(t.world().find("Canvas/Panel/Button"), button);
    EXPECT_EQ(t.world().find("Hidden"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(canvas->findChild("Hidden"), hidden) << "children are found by path whatever their state";
    EXPECT_EQ(t.world().findWithTag("Player"), button);
    // The button has no probe, so the search climbs to the panel.
    EXPECT_EQ(button->getComponentInParent<Probe>(), onPanel);
    EXPECT_EQ(canvas->getComponentInChildren<Probe>(), onPanel);
    // The flag decides whether inactive objects count: true finds the probes on Panel and Hidden,
    // false only the one on Panel.
    EXPECT_EQ(canvas->getComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(canvas->getComponentsInChildren<Probe>(false).size(), 1u);
    EXPECT_EQ(button->path(), "Canvas/Panel/Button");
    t.create("Button", panel);
    // Siblings of the same name are told apart by a position counted from 1, so the second Button
    // gets [2].
    EXPECT_EQ(panel->children()[1]->path(), "Canvas/Panel/Button[2]");
}

// An object's tag outlives the string it was set from, and setting one object's tag
// never changes another's, whatever texts they share.
TEST(Lookup, EachObjectKeepsItsOwnTag) {
    TestWorld t;
    SceneObject* a = t.create("A");
    SceneObject* b = t.create("B");
    EXPECT_EQ(a->tag(), "Untagged");
    {
        // Put together at run time and gone at the end of this scope, so a tag that merely pointed
        // at the caller's text would dangle.
        std::string made = std::string("Ene") + "my";
        a->setTag(made);
        b->setTag(std::move(made));
    }
    // Both objects hold the same text at this point; changing a's tag must leave b's alone.
    a->setTag("Untagged");
    EXPECT_TRUE(a->compareTag("Untagged"));
    EXPECT_EQ(b->tag(), "Enemy");
    EXPECT_EQ(t.world().findAllWithTag("Enemy"), std::vector<SceneObject*>{b});
    EXPECT_EQ(t.world().findWithTag("Untagged"), a);
    b->setTag("");
    EXPECT_EQ(b->tag(), "");
    EXPECT_TRUE(t.world().findAllWithTag("Enemy").empty());
}

// Lookups by class see subclasses, never a sibling or a base; an unregistered subclass is not
// mistaken for its registered parent, and interfaces are found too.
TEST(Lookup, ComponentsByClassFamily) {
    using namespace lookup;
    TestWorld t;
    SceneObject* o = t.create("Things");
    Figure* shape = o->addComponent<Figure>();
    Round* round = o->addComponent<Round>();
    PlainRound* plain = o->addComponent<PlainRound>();
    Sign* sign = o->addComponent<Sign>();
    // Results come in the order the components were added, which the comparisons below rely on.
    EXPECT_EQ(o->getComponents<Figure>(), (std::vector<Figure*>{shape, round, plain}));
    EXPECT_EQ(o->getComponents<Round>(), (std::vector<Round*>{round, plain}));
    EXPECT_EQ(o->getComponents<PlainRound>(), (std::vector<PlainRound*>{plain}));
    EXPECT_EQ(o->getComponent<Sign>(), sign);
    ASSERT_EQ(o->getComponents<Labelled>().size(), 1u);
    // Labelled is the second base of Sign, so its address differs from that of the Sign object.
    // The cast gives the adjusted pointer the lookup must return.
    EXPECT_EQ(o->getComponents<Labelled>()[0], static_cast<Labelled*>(sign));
    EXPECT_EQ(o->getComponents<Component>().size(), 4u);
    EXPECT_EQ(t.world().findComponents<Round>(), (std::vector<Round*>{round, plain}));
    EXPECT_EQ(t.world().findComponents<PlainRound>().size(), 1u);
}

TEST(Nodes, WorldPoseFollowsParents) {
    TestWorld t;
    SceneObject* parent = t.create("P");
    SceneObject* child = t.create("C", parent);
    parent->setPosition({10, 0, 0});
    parent->setEuler({0, 90, 0});
    child->setLocalPosition({0, 0, 1});
    const Vec3 p = child->position();
    // A turn of 90 degrees about Y carries the child's local +Z onto world +X, so (0, 0, 1) under
    // a parent at x = 10 ends up at x = 11, z = 0.
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // Re-parenting keeps the world pose.
    child->setParent(nullptr);
    EXPECT_NEAR(child->position().x, 11, 1e-5);
    EXPECT_NEAR(eulerFromQuat(child->rotation()).y, 90, 1e-3);
    // A cycle is refused.
    parent->setParent(child);
    // The parent now hangs under the child, so this request would close a loop and is refused with
    // one error line. The call after it asks for the link already in place and logs nothing, which
    // keeps the count at 1.
    child->setParent(parent);
    parent->setParent(child);
    EXPECT_EQ(t.log().linesStartingWith("error: SceneObject.setParent").size(), 1u);
}

TEST(Nodes, EulerRoundTrips) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(-45, 170, 5), Vec3(80, 0, 0), Vec3(0, 270, 90)}) {
        const Quat q = quatFromEuler(e);
        // Rotations are compared, not angles, since one rotation can be written as several angle
        // triples, such as 270 and -90 about one axis.
        const Quat back = quatFromEuler(eulerFromQuat(q));
        // q and -q are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
    EXPECT_NEAR(eulerFromQuat(quatFromEuler({0, 90, 0})).y, 90, 1e-3);
}

TEST(SceneLoads, UnloadKeepsOnlySurvivors) {
    Journal j;
    TestWorld t;
    SceneObject* keep = t.create("BannerAds");
    keep->setSurvivesSceneLoads(true);
    // Has no survival flag of its own; it must stay because its parent does.
    t.create("Child", keep);
    SceneObject* gone = t.create("Level");
    gone->addComponent<Probe>()->journal = &j;
    j.clear();
    // Works at once: both hooks are in the journal without a step.
    t.world().unloadScene();
    EXPECT_EQ(j.str(), "Level.disable Level.destroy");
    EXPECT_NE(t.world().find("BannerAds/Child"), nullptr);
    EXPECT_EQ(t.world().find("Level"), nullptr);
}

TEST(DelayedDestroy, AfterThatMuchGameTime) {
    TestWorld t;
    Ref<SceneObject> o(t.create("Hole"));
    t.world().destroy(o.get(), 0.5);
    // Nine steps of 0.05 reach 0.45, short of the 0.5 asked for; the tenth step below gets there.
    t.run(0.45, 0.05);
    EXPECT_TRUE(o);
    t.step(1, 0.05);
    EXPECT_FALSE(o);
}

TEST(Describe, FieldsAndOperationsByName) {
    TestWorld t;
    Probe* p = t.create("A")->addComponent<Probe>();
    const TypeInfo* info = TypeRegistry::get().find("Probe");
    ASSERT_NE(info, nullptr);
    // The same TypeInfo object, not an equal one: a component and the registry share one per
    // class.
    EXPECT_EQ(&p->typeInfo(), info);
    FieldContext ctx;
    ASSERT_TRUE(info->findField("value")->read(*p, 7, ctx));
    EXPECT_EQ(p->value, 7);
    // A value of the wrong type makes the read return false, with the reason left in the context.
    EXPECT_FALSE(info->findField("value")->read(*p, "seven", ctx));
    EXPECT_EQ(ctx.lastError, "expected an integer, got a string \"seven\"");
    EXPECT_EQ(info->findField("label")->write(*p), "");
    EXPECT_EQ(FieldCodec<float>::write(0.7f).dump(), "0.7") << "floats dump in their shortest form";
    EXPECT_EQ(FieldCodec<Vec3>::write(Vec3(0.1f, 2, -3.3f)).dump(), "[0.1,2.0,-3.3]");

    EXPECT_TRUE(p->callOp("SetValue", 3));
    EXPECT_EQ(p->value, 3);
    EXPECT_FALSE(p->callOp("SetValue", std::string("x")));
    EXPECT_FALSE(p->callOp("Nope"));
    // Only the two failed operations show up here; the failed field read above reported through
    // ctx instead of the log.
    const auto errors = t.log().linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "error: Probe.SetValue: takes an int, got a string \"x\"");
    EXPECT_EQ(errors[1], "error: Probe.Nope: no such operation on 'A'");
}

}  // namespace
