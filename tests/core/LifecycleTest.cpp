/*
 * Drives objects and components through a TestWorld and compares the hooks that probes write to a
 * Journal with an expected string. Each table case gets a fresh journal and world, acts on them,
 * and must also leave no error line in the log. Create, enable and disable run inside the call
 * that causes them, or inside commit() for a batch, while starts and frames wait for step(), as
 * does the removal asked for by World.destroy. The tests after the table cover components made
 * during a frame, starts left pending when a world is cleared, and requests that are refused with
 * a log line.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Probe.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

struct LifecycleCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(TestWorld&, Journal&)> act;
    // Journal entries joined by single spaces. A case adds "|" itself to mark a point in time, so
    // the string also shows on which side of a call a hook ran.
    const char* expected;
};

// Returns a probe on an object that is still inactive; the case decides when to activate it, and
// until then no hook has run.
Probe* probe(TestWorld& t, Journal& j, const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* o = t.create(name, parent);
    // Added while the object is inactive so the probe sees its whole life.
    o->setActive(false);
    Probe* p = o->addComponent<Probe>();
    // Set in time for onCreate, which waits for activation. On an active object addComponent would
    // already have run onCreate and onEnable, and both entries would be lost.
    p->journal = &j;
    return p;
}

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, RunsHooksInOrder) {
    // Declared before the world so that it is destroyed after it: probes hold a plain pointer to
    // the journal for as long as the world lives.
    Journal j;
    TestWorld t;
    GetParam().act(t, j);
    EXPECT_EQ(j.str(), GetParam().expected);
    EXPECT_TRUE(t.log().linesStartingWith("error: ").empty()) << t.log().joined();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lifecycle,
    ::testing::Values(
        LifecycleCase{"CreatedActive",
                      [](TestWorld& t, Journal& j) {
                          // The object is active, so the hooks run before addComponent returns and
                          // a journal set on the probe afterwards would miss them. The default is
                          // taken away again at once, because it is static and would otherwise
                          // point at a dead journal in later tests.
                          Probe::defaultJournal = &j;
                          t.create("A")->addComponent<Probe>();
                          Probe::defaultJournal = nullptr;
                          j.add("|");
                          t.step(2);
                      },
                      // onCreate/onEnable run inside addComponent; onStart before the first onFrame.
                      "A.create A.enable | A.start"},
        LifecycleCase{"CreatedInactiveThenActivated",
                      [](TestWorld& t, Journal& j) {
                          SceneObject* o = probe(t, j, "A")->object().root();
                          // A frame passes while the object is off and must leave nothing before
                          // the "|".
                          t.step();
                          j.add("|");
                          o->setActive(true);
                          t.step();
                      },
                      "| A.create A.enable A.start"},
        LifecycleCase{"DisabledComponentGetsCreateButNoEnable",
                      [](TestWorld& t, Journal& j) {
                          Probe* p = probe(t, j, "A");
                          // Create depends only on the object being active, enable on the
                          // component being on as well. Start waits for the first enable, so it
                          // too falls after the "|".
                          p->setEnabled(false);
                          p->object().setActive(true);
                          t.step();
                          j.add("|");
                          p->setEnabled(true);
                          t.step();
                      },
                      "A.create | A.enable A.start"},
        LifecycleCase{"DeactivateAndReactivate",
                      [](TestWorld& t, Journal& j) {
                          Probe* p = probe(t, j, "A");
                          p->object().setActive(true);
                          t.step();
                          // Both switches take effect at once, with no frame between them, so the
                          // pair is logged rather than cancelling out. The step after it adds no
                          // second start.
                          p->object().setActive(false);
                          p->object().setActive(true);
                          t.step();
                      },
                      "A.create A.enable A.start A.disable A.enable"},
        LifecycleCase{"ParentSwitchReachesChildren",
                      [](TestWorld& t, Journal& j) {
                          Probe* parent = probe(t, j, "P");
                          Probe* child = probe(t, j, "C", &parent->object());
                          child->object().setActive(true);  // still inactive: parent is off
                          // One call brings up the whole subtree, parent first, and both creates
                          // are done before either start.
                          parent->object().setActive(true);
                          t.step();
                          // No step follows, so the two disables must come from within this call.
                          parent->object().setActive(false);
                      },
                      "P.create P.enable C.create C.enable P.start C.start P.disable C.disable"},
        LifecycleCase{"DestroyRunsAtEndOfFrame",
                      [](TestWorld& t, Journal& j) {
                          Probe* p = probe(t, j, "A");
                          p->object().setActive(true);
                          t.step();
                          // Only marks the object; the "|" lands before its disable and destroy,
                          // which the next step runs.
                          t.world().destroy(&p->object());
                          j.add("|");
                          t.step();
                      },
                      "A.create A.enable A.start | A.disable A.destroy"},
        LifecycleCase{"DestroyNeverActivatedObject",
                      [](TestWorld& t, Journal& j) {
                          Probe* p = probe(t, j, "A");
                          t.world().destroy(&p->object());
                          t.step();
                      },
                      // No onCreate ran, so no onDestroy either.
                      ""},
        LifecycleCase{"DestroyBeforeStart",
                      [](TestWorld& t, Journal& j) {
                          Probe* p = probe(t, j, "A");
                          p->object().setActive(true);
                          // Enable has run, so disable and destroy must follow, but the pending
                          // start is dropped.
                          t.world().destroy(&p->object());
                          t.step();
                      },
                      "A.create A.enable A.disable A.destroy"},
        LifecycleCase{"BatchCommitCreatesAllBeforeAnyStart",
                      [](TestWorld& t, Journal& j) {
                          // Hooks of objects made with a batch are held back until commit(), which
                          // is why the journal can be set after addComponent here.
                          ObjectBatch batch;
                          for (const char* n : {"A", "B"}) {
                              SceneObject* o = t.world().createObject(n, nullptr, &batch);
                              // Two probes on each object show the order inside it: each component
                              // gets create and enable together before the next one is touched.
                              o->addComponent<Probe>()->journal = &j;
                              o->addComponent<Probe>()->journal = &j;
                          }
                          j.add("|");
                          t.world().commit(batch);
                          t.step();
                      },
                      "| A.create A.enable A.create A.enable B.create B.enable B.create B.enable A.start "
                      "A.start B.start B.start"},
        LifecycleCase{"DestroyingParentTakesChildren",
                      [](TestWorld& t, Journal& j) {
                          Probe* parent = probe(t, j, "P");
                          // The child's own switch goes on while the parent is off, so it comes up
                          // with the parent below.
                          probe(t, j, "C", &parent->object())->object().setActive(true);
                          parent->object().setActive(true);
                          t.step();
                          // Leaves only the teardown to compare: the whole subtree is disabled
                          // before the first destroy.
                          j.clear();
                          t.world().destroy(&parent->object());
                          t.step();
                      },
                      "P.disable C.disable P.destroy C.destroy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LifecycleFrame, CreatedDuringFrameStartsNextFrame) {
    Journal j;
    TestWorld t;
    struct Spawner : Component {
        Journal* j = nullptr;
        bool done = false;
        // The class is not registered, so it answers with the type info of its base.
        const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
        void onFrame() override {
            if (done) return;
            done = true;
            // Create and enable run in here, before the probe has a journal, so its first entry is
            // the start.
            Probe* p = world().createObject("Spawned")->addComponent<Probe>();
            p->journal = j;
            p->logFrames = true;
            j->add("spawned");
        }
    };
    t.create("S")->addComponent<Spawner>()->j = &j;
    // Frame 1 spawns; frames 2 and 3 give the two frame entries.
    t.step(3);
    // created inside frame 1's updates: no frame then; start at frame 2's step 4.
    EXPECT_EQ(j.str(), "spawned Spawned.start Spawned.frame Spawned.frame");
}

// Many components made inside onFrame grow the frame list while the world walks
// it; the walk must not read the old storage (caught under ASan).
TEST(LifecycleFrame, ManyCreatedDuringFrameWhileLaterOnesStillRun) {
    TestWorld t;
    struct Spawner : Component {
        const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
        void onFrame() override {
            // Frames count from 1, so this fires in the second step of step(2) below.
            if (object().world().time().frame != 2) return;
            for (int i = 0; i < 200; ++i) world().createObject("Spawned")->addComponent<Probe>()->logStart = false;
        }
    };
    // Made before the 16 probes, so they still have their turn to come when the frame list grows.
    t.create("S")->addComponent<Spawner>();
    std::vector<Probe*> later;
    for (int i = 0; i < 16; ++i) later.push_back(t.create("Later")->addComponent<Probe>());
    t.step(2);
    for (Probe* p : later) EXPECT_EQ(p->frames, 2);
    t.step(1);
    int spawnedFrames = 0;
    // Filtered by name because the 16 later probes are found too and have had three frames each.
    for (Probe* p : t.world().findComponents<Probe>()) spawnedFrames += p->object().name() == "Spawned" ? p->frames : 0;
    EXPECT_EQ(spawnedFrames, 200);  // no frame in the frame that made them, one in the next
}

// A world cleared before any frame ran its starts (a tool building scene after scene)
// must not keep the destroyed components' starts, and what comes after still starts.
TEST(LifecycleFrame, ClearDropsTheStartsOfWhatItDestroyed) {
    Journal j;
    TestWorld t;
    // With starts left over from the round before, the second round would count 100 instead of 50.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) t.create("Gone")->addComponent<Probe>()->logStart = false;
        EXPECT_EQ(t.world().pendingStartCount(), 50u);
        t.world().clear();
        EXPECT_EQ(t.world().pendingStartCount(), 0u);
    }
    Probe::defaultJournal = &j;
    t.create("After")->addComponent<Probe>();
    Probe::defaultJournal = nullptr;
    // The start must come once only, though two frames run.
    t.step(2);
    EXPECT_EQ(j.str(), "After.create After.enable After.start");
    EXPECT_EQ(t.world().pendingStartCount(), 0u);
}

TEST(LifecycleErrors, BadRequestsLogOneLineAndGoOn) {
    TestWorld t;
    SceneObject* o = t.create("Box");
    t.world().destroy(o);
    // The pointer is still valid, as the object lives until the step at the end. Only this second
    // request logs an error.
    t.world().destroy(o);  // twice
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 1u);
    EXPECT_EQ(o->addComponent<Probe>(), nullptr);  // added to a destroyed object
    EXPECT_EQ(t.log().linesStartingWith("error: ").size(), 2u);
    t.world().destroy(static_cast<SceneObject*>(nullptr));
    EXPECT_TRUE(t.log().contains("error: World.destroy: no object"));
    // The refused requests must not have undone the first one: the object still goes at the end of
    // the frame.
    t.step();
    EXPECT_EQ(t.world().find("Box"), nullptr);
}

}  // namespace
