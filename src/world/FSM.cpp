/*
 * Moves a grazing animal around the place where it was created. A coroutine runs one state per
 * frame: Search wanders, BackHome returns an animal that strayed, and Idle pauses before the next
 * Search. Separately, onFrame picks the animation from the agent's real velocity, not from the
 * state. onCreate must record the home before onStart uses it as the first target.
 */
#include "world/FSM.h"

#include "platform/anim/Animation.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavWorld.h"
#include "world/WorldSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(FSM)

void FSM::describe(TypeBuilder<FSM>& t) {
    t.field("gravity", &FSM::gravity)
        .field("speed", &FSM::speed)
        .field("timer", &FSM::timer)
        .field("timeCheck", &FSM::timeCheck)
        .field("idlingTime", &FSM::idlingTime)
        .field("idleTimeReset", &FSM::idleTimeReset)
        .field("alive", &FSM::alive)
        .field("idling", &FSM::idling)
        .field("iamACow", &FSM::iamACow)
        .field("agent", &FSM::agent)
        .field("state", &FSM::state)
        .field("target", &FSM::target)
        .field("homePosition", &FSM::homePosition)
        .field("moveDirection", &FSM::moveDirection)
        .field("lookDirection", &FSM::lookDirection)
        .field("SafePosition", &FSM::SafePosition);
    t.op("FSMach", &FSM::FSMach).op("Search", &FSM::Search).op("Idle", &FSM::Idle).op("BackHome", &FSM::BackHome)
        .op("Flee", &FSM::Flee);
    // onFrame asks for these two clips by name, so both must exist.
    t.check([](const FSM& f, CheckContext& ctx) {
        const Animation* anim = f.object().getComponent<Animation>();
        for (const char* clip : {"walk", "eat"})
            if (!anim || !hasClip(*anim, clip))
                ctx.error(std::string("Animation: clips: no \"") + clip + "\" clip for the grazing animal");
    });
}

void FSM::onCreate() { homePosition = object().position(); }

void FSM::onStart() {
    agent = Ref<NavAgent>(getComponent<NavAgent>());
    // Starting the interval now keeps the first wander pick from firing at once when the world
    // clock is already well advanced.
    timeCheck = static_cast<float>(time().time);
    state = State::Search;
    // Until the first wander pick the animal heads for its own home, not the world
    // origin, which may lie off the mesh or far away.
    target = homePosition;
    // Without an agent no state ever runs, but onFrame still does and shows the animal eating.
    if (!agent) {
        componentError(*this, "Start", "no NavAgent on the object; the animal stays put");
        return;
    }
    startRoutine(FSMach(), "FSMach");
    if (agent->isOnNavMesh()) agent->setDestination(target);
}

Routine FSM::FSMach() {
    while (alive) {
        runState();
        co_await nextFrame();
    }
}

void FSM::runState() {
    switch (state) {
        case State::Idle: Idle(); break;
        case State::Search: Search(); break;
        case State::BackHome: BackHome(); break;
        case State::Flee: Flee(); break;
    }
}

float FSM::distanceHome() const { return glm::distance(object().position(), homePosition); }

// Picks a new wander point at random intervals, and after a random number of picks takes a pause.
void FSM::Search() {
    if (distanceHome() > 10) {
        state = State::BackHome;
        idling = false;
    }
    const float now = static_cast<float>(time().time);
    // The limit is redrawn on each run, so a pick becomes possible once more than 1 has passed.
    if (now - timeCheck > static_cast<float>(Random::range(1, 5))) {
        const Vec3 wander = object().position() + Random::insideSphere(10);
        // No mesh point near the wander point: keep the old target; the next pick tries again.
        if (auto onMesh = NavWorld::of(world()).samplePosition(wander, kSampleReach)) {
            target = *onMesh;
            if (NavAgent* a = agent.get(); a && a->isOnNavMesh()) a->setDestination(target);
        }
        // Restarted even when no mesh point was found, so a failed pick waits for the next
        // interval and still counts toward the pause.
        timeCheck = now;
        timer += 1;
    }
    if (timer > static_cast<float>(Random::range(1, 10))) {
        timer = 0;
        state = State::Idle;
        idling = true;
    }
}

void FSM::Idle() {
    // Whoever switches to Idle must also set `idling`, or the pause never counts down.
    if (!idling) return;
    if (idlingTime > 0) idlingTime -= time().delta;
    // With 0.02 left and a frame of 0.03 the time becomes -0.01, is set to 0 and the pause ends in
    // this run; a positive rest waits on.
    if (idlingTime < 0) idlingTime = 0;
    else if (idlingTime != 0) return;
    state = State::Search;
    idling = false;
    idlingTime = idleTimeReset;
}

void FSM::BackHome() {
    target = homePosition;
    if (NavAgent* a = agent.get(); a && a->isOnNavMesh()) a->setDestination(target);
    // Ends at 4 units although Search sends the animal back only beyond 10. The gap keeps it from
    // flipping between the two states at one boundary.
    if (distanceHome() <= 4) {
        idling = true;
        state = State::Idle;
    }
}

void FSM::Flee() { BackHome(); }

void FSM::onFrame() {
    const NavAgent* a = agent.get();
    // Only 2 and 0 are ever assigned here, which makes the exact comparisons below reliable.
    speed = (a && a->velocity() != Vec3(0)) ? 2.0f : 0.0f;
    Animation* anim = getComponent<Animation>();
    if (!anim || !anim->isActiveAndEnabled()) return;
    if (speed == 2) {
        anim->crossFade("walk");
        if (iamACow) anim->setSpeed("walk", 2);
    }
    if (speed == 0) anim->crossFade("eat");
}

}  // namespace quorvel
