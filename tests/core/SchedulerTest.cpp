/*
 * Steps a small world frame by frame and checks when routines and delayed calls run, in which
 * order, and what ends them. Fixture puts a Timeline and a Probe on one object and points both at
 * one journal, so entries from routines and from delayed calls fall into a single sequence that a
 * test compares as one string. A Timeline routine takes its first step inside startRoutine; its
 * later steps, like the delayed calls, need the world to be stepped. Expected strings therefore
 * depend on the number of steps and on the time each one adds.
 */
#include <gtest/gtest.h>

#include "core/Probe.h"
#include "platform/input/Input.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Logs with the frame number so orderings and timings show in one string.
class Timeline : public Component {
public:
    Journal* j = nullptr;
    const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
    // The frame comes from the component's own world, so with two worlds writing to one journal,
    // entries side by side can carry unrelated numbers.
    void mark(const std::string& what) { j->add(what + "@" + std::to_string(time().frame)); }

    // Passes through four kinds of wait in turn, with a mark after each, so the journal shows the
    // frame in which each wait ended.
    Routine waits() {
        mark("w0");
        co_await nextFrame();
        mark("w1");
        co_await seconds(0.05);
        mark("w2");
        co_await endOfFrame();
        mark("w3");
        // The predicate reads the member through this at every check, so a test can set flag
        // between frames and have the next frame see it.
        co_await until([this] { return flag; });
        mark("w4");
    }
    // The tag is taken by value because a coroutine keeps its parameters in its own frame; a
    // reference to the caller's temporary string would dangle after the first wait.
    Routine forever(std::string tag) {
        for (;;) {
            mark(tag);
            co_await nextFrame();
        }
    }
    bool flag = false;
};

struct Fixture {
    // Declared before the world, so it is destroyed after it, and components that still log during
    // teardown have a journal to write to.
    Journal j;
    TestWorld t;
    Timeline* c = nullptr;
    Probe* p = nullptr;
    // The components keep the address of j, so a Fixture has to stay where it was built; copying
    // or moving one would leave them pointing at the old journal.
    Fixture() {
        SceneObject* o = t.create("O");
        c = o->addComponent<Timeline>();
        c->j = &j;
        p = o->addComponent<Probe>();
        p->journal = &j;
        p->label = "P";
        p->logStart = false;
        // Drops whatever was logged while the components were being added, so each test starts
        // from an empty string.
        j.clear();
    }
};

TEST(Routines, EachWaitResumesWhenDue) {
    Fixture f;
    f.t.step(1, 0.02);  // frame 1
    f.c->startRoutine(f.c->waits(), "waits");
    // started outside a frame: first step at once, then one frame per wait
    f.t.step(5, 0.02);
    // At 0.02 per frame, w1 comes at 0.04, so the 0.05 wait is due at 0.09. Frame 4 is at 0.08,
    // too early; frame 5 is at 0.10 and resumes it. The end-of-frame wait then ends within that
    // same frame.
    EXPECT_EQ(f.j.str(), "w0@1 w1@2 w2@5 w3@5");
    f.c->flag = true;
    f.t.step(1, 0.02);
    // Frame 6 checked the flag while it was still false; it was set after that frame, so frame 7
    // is the first to let the routine go on.
    EXPECT_EQ(f.j.str(), "w0@1 w1@2 w2@5 w3@5 w4@7");
}

// A routine started inside a frame's input step (a press) waits one frame for real: its
// one-frame wait resumes in the next frame, not at step 6 of the frame that started it.
TEST(Routines, AOneFrameWaitStartedInsideAFrameResumesInTheNext) {
    Fixture f;
    bool started = false;
    // The source is asked in every frame, so started keeps it to a single start, and the frame
    // test places that start inside frame 2.
    f.t.input().addSource([&](World& world, Input&) {
        if (world.time().frame == 2 && !started) {
            started = true;
            f.c->startRoutine(f.c->waits(), "waits");
        }
    });
    f.t.step(3, 0.02);
    EXPECT_EQ(f.j.str(), "w0@2 w1@3");
}

TEST(Routines, ResumeInStartOrderAndStopByNameOrHandle) {
    Fixture f;
    const RoutineHandle a = f.c->startRoutine(f.c->forever("a"), "A");
    f.c->startRoutine(f.c->forever("b"), "B");
    f.c->startRoutine(f.c->forever("c"), "C");
    f.t.step();
    f.c->stopRoutine(a);
    // Stops by the name given to startRoutine, "C", not by the tag "c" that the routine logs.
    f.c->stopRoutine("C");
    EXPECT_FALSE(f.c->isRoutineRunning(a));
    f.t.step();
    EXPECT_EQ(f.j.str(), "a@0 b@0 c@0 a@1 b@1 c@1 b@2");
}

TEST(Routines, FreezeAtTimeScaleZeroIncludingOneFrameWaits) {
    Fixture f;
    f.c->startRoutine(f.c->forever("r"), "R");
    f.p->invoke("Ping", 0.02);
    // Frames go on counting at scale zero while scaled time stands still. The three frozen frames
    // are 1 to 3, which is why the routine's second mark reads r@4.
    f.t.world().setTimeScale(0);
    f.t.step(3, 0.02);
    EXPECT_EQ(f.j.str(), "r@0");
    f.t.world().setTimeScale(1);
    f.t.step(1, 0.02);
    EXPECT_EQ(f.j.str(), "r@0 r@4 P.Ping");  // tie at the same due time: scheduling order
}

TEST(Routines, StartedByNameRunsTheRegisteredOperation) {
    Fixture f;
    f.p->object().setName("N");
    // With an empty label the probe logs under its object's name, hence the N. prefix below.
    f.p->label = "";
    f.p->startRoutine("Steps");
    f.t.step(1, 0.1);
    f.t.step(5, 0.1);
    EXPECT_EQ(f.j.str(), "N.step1 N.step2 N.step3");
    f.p->startRoutine("Ping");  // not a routine
    f.p->startRoutine("Nope");
    EXPECT_EQ(f.t.log().linesStartingWith("error: Probe.startRoutine").size(), 2u);
}

TEST(Routines, DeactivatingTheObjectStopsThemButNotDelayedCalls) {
    Fixture f;
    f.c->startRoutine(f.c->forever("r"), "R");
    f.p->invoke("Ping", 0.1);
    // Ends the routine after its r@0, while Ping, already scheduled for 0.1, still runs during the
    // 0.2 seconds that follow.
    f.c->object().setActive(false);
    f.t.run(0.2);
    EXPECT_EQ(f.j.str(), "r@0 P.disable P.Ping");
}

TEST(Routines, ARoutineStoppingItselfEndsAfterItsStep) {
    Fixture f;
    struct SelfStop : Component {
        int steps = 0;
        const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
        Routine run() {
            for (;;) {
                ++steps;
                // Called from inside the routine it stops: the current step carries on to its
                // co_await, and nothing resumes it from there, so steps stays at 1 over three
                // frames.
                stopAllRoutines();
                co_await nextFrame();
            }
        }
    };
    auto* s = f.c->object().addComponent<SelfStop>();
    s->startRoutine(s->run());
    f.t.step(3);
    EXPECT_EQ(s->steps, 1);
}

// A routine's waits go to the world whose frame resumed it, also when its step first
// started routines in its own world and in another.
TEST(Routines, WaitsStayInTheirWorldWhenAStepStartsRoutinesElsewhere) {
    Fixture f;
    TestWorld other;
    auto* far = other.create("Far")->addComponent<Timeline>();
    far->j = &f.j;
    struct Starter : Component {
        int steps = 0;
        const TypeInfo& typeInfo() const override { return Component::staticTypeInfo(); }
        Routine run(Timeline* elsewhere, Timeline* here) {
            // Both nested starts run their first step before this routine reaches its own first
            // wait, so that wait must still be filed with this world, not with the one started
            // last.
            here->startRoutine(here->forever("near"));
            elsewhere->startRoutine(elsewhere->forever("far"));
            for (;;) {
                ++steps;
                co_await nextFrame();
            }
        }
    };
    auto* s = f.c->object().addComponent<Starter>();
    s->startRoutine(s->run(far, f.c));
    f.t.step(2);
    // One step at the start and one for each of the two frames. Stepping the other world must
    // leave the count at 3.
    EXPECT_EQ(s->steps, 3);
    other.step(1);
    EXPECT_EQ(s->steps, 3);
    EXPECT_EQ(f.j.str(), "near@0 far@0 near@1 near@2 far@1");
}

struct DelayCase {
    const char* name;
    // The place in this list is the scheduling order, and it is also the number a call logs when
    // it runs.
    std::vector<std::pair<const char*, double>> invokes;  // op arg encoded in name: "SetValueN"
    double dt;
    int frames;
    const char* expected;
};

class DelayedCalls : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayedCalls, RunInDueOrderTiesInSchedulingOrder) {
    Fixture f;
    int n = 0;
    for (auto [op, delay] : GetParam().invokes) {
        (void)op;
        // Each call is the same op; the probe journal tells them apart by scheduling order.
        f.t.world().scheduler().schedule(*f.p, "Mark", delay, 0, [&f, i = n++] { f.j.add(std::to_string(i)); });
    }
    f.t.step(GetParam().frames, GetParam().dt);
    EXPECT_EQ(f.j.str(), GetParam().expected);
}

// A call runs in the first frame whose time reaches its delay, the boundary included: 160 frames
// of 0.02 make 3.2 and run it, 159 make 3.18 and do not. In the mixed case one 0.5 frame covers
// everything, and sorting by delay gives 4 (0.05), 0 and 6 (0.1), 2 (0.15), 1 and 5 (0.2), 3
// (0.3). Case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DelayedCalls,
    ::testing::Values(DelayCase{"DueOrder", {{"", 0.3}, {"", 0.1}, {"", 0.2}}, 0.5, 1, "1 2 0"},
                      DelayCase{"TiesKeepSchedulingOrder", {{"", 0.1}, {"", 0.1}, {"", 0.05}}, 0.2, 1, "2 0 1"},
                      DelayCase{"ExactlyDueRunsThisFrame", {{"", 3.2}}, 0.02, 160, "0"},
                      DelayCase{"NotYetDue", {{"", 3.2}}, 0.02, 159, ""},
                      DelayCase{"ZeroDelayRunsInTheNextStep", {{"", 0.0}}, 0.02, 1, "0"},
                      // Calls that arrive in due order and calls that do not, mixed: one order all the same.
                      DelayCase{"InOrderAndOutOfOrderMixed",
                                {{"", 0.1}, {"", 0.2}, {"", 0.15}, {"", 0.3}, {"", 0.05}, {"", 0.2}, {"", 0.1}},
                                0.5, 1, "4 0 6 2 1 5 3"},
                      DelayCase{"MixedOverManyFrames", {{"", 0.1}, {"", 0.1}, {"", 0.2}, {"", 0.05}, {"", 0.3}}, 0.02,
                                20, "3 0 1 2 4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DelayedCallsByName, InvokeCancelAndPending) {
    Fixture f;
    f.p->invoke("Ping", 0.5);
    f.p->invoke("Ping", 1.0);
    EXPECT_TRUE(f.p->isInvoking("Ping"));
    f.t.run(0.6);
    EXPECT_EQ(f.j.str(), "P.Ping");
    // The call at 0.5 has already run, so this removes the one at 1.0; the next run goes to 1.6 to
    // show that it does not come back.
    f.p->cancelInvoke("Ping");
    EXPECT_FALSE(f.p->isInvoking("Ping"));
    f.t.run(1.0);
    EXPECT_EQ(f.j.str(), "P.Ping");
}

TEST(DelayedCallsByName, RunWhileDisabledAndDieWithTheComponent) {
    Fixture f;
    f.p->invoke("Ping", 0.1);
    f.p->setEnabled(false);
    f.t.run(0.2);
    EXPECT_EQ(f.j.str(), "P.disable P.Ping");
    f.p->invoke("Ping", 0.1);
    f.c->startRoutine(f.c->forever("r"), "R");
    // The destroy takes effect during the next frame: the routine still resumes once, at r@13,
    // before P.destroy. The second Ping, due 0.1 later, is dropped with its component.
    f.t.world().destroy(&f.p->object());
    f.t.run(0.3);
    EXPECT_EQ(f.j.str(), "P.disable P.Ping r@12 r@13 P.destroy");
    EXPECT_EQ(f.t.world().scheduler().pendingCalls(), 0u);
    EXPECT_EQ(f.t.world().scheduler().liveRoutines(), 0u);
}

TEST(DelayedCallsByName, BadRequestsGiveOneErrorLine) {
    Fixture f;
    f.p->invoke("Missing", 1);
    f.p->invoke("Ping", -1);
    f.p->invoke("SetValue", 1);  // takes an argument
    const auto errors = f.t.log().linesStartingWith("error: ");
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "error: Probe.invoke: no operation named 'Missing'");
    EXPECT_EQ(errors[1], "error: Probe.invoke: negative or invalid delay -1 for 'Ping'");
    EXPECT_FALSE(f.p->isInvoking());
}

TEST(DelayedCallsByName, RepeatingCallsComeBackEveryPeriod) {
    Fixture f;
    f.p->invokeRepeating("Ping", 0.1, 0.2);
    // Due at 0.1, 0.3 and 0.5; the next would be at 0.7, past the end of the run.
    f.t.run(0.55, 0.05);
    EXPECT_EQ(f.j.str(), "P.Ping P.Ping P.Ping");
}

}  // namespace
