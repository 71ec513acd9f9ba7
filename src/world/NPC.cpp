/*
 * Runs a villager as a small state machine inside one routine: Follow walks to the current
 * workplace, DoAction draws a work time and raises the action flags, Idle counts that time down
 * and then has the next workplace drawn. Each state method does one frame of work and picks its
 * successor by writing `state`, so a switch takes effect a frame later. The states talk to the
 * animation only through fields such as speed and the action flags, which the physics step copies
 * to the controller; the root motion switch and the talk trigger are written directly. References
 * must be filled before the routine starts, as onStart does.
 */
#include "world/NPC.h"

#include <set>

#include "platform/anim/AnimationController.h"
#include "platform/core/Format.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "world/WorldSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(NPC)

namespace {
// What a villager writes on its object's controller: the flags each physics step, and
// "Talk" also as a one-off trigger when it starts talking (as written; docs/village.md).
constexpr AnimParamWrite kMovingSpeed{"movingSpeed", AnimParamKind::Float}, kActionA{"ActionA", AnimParamKind::Bool},
    kActionB{"ActionB", AnimParamKind::Bool}, kActionC{"ActionC", AnimParamKind::Bool},
    kActionD{"ActionD", AnimParamKind::Bool}, kTalk{"Talk", AnimParamKind::Bool},
    kTalkTrigger{"Talk", AnimParamKind::Trigger};
// This is the list handed to writesAnimParameters, so a parameter written in the methods below
// needs its entry here too.
constexpr AnimParamWrite kWrites[] = {kMovingSpeed, kActionA, kActionB, kActionC, kActionD, kTalk, kTalkTrigger};
}  // namespace

void NPC::describe(TypeBuilder<NPC>& t) {
    t.field("state", &NPC::state)
        .field("charContrl", &NPC::charContrl)
        .field("animator", &NPC::animator)
        .field("Player", &NPC::Player)
        .field("occupationA", &NPC::occupationA)
        .field("occupationB", &NPC::occupationB)
        .field("occupationC", &NPC::occupationC)
        .field("occupationD", &NPC::occupationD)
        .field("occupationCurrent", &NPC::occupationCurrent)
        .field("prevOccupation", &NPC::prevOccupation)
        .field("occupationArr", &NPC::occupationArr)
        .field("target", &NPC::target)
        .field("moveDirection", &NPC::moveDirection)
        .field("lookDirection", &NPC::lookDirection)
        .field("alive", &NPC::alive)
        .field("idling", &NPC::idling)
        .field("talking", &NPC::talking)
        .field("doingActionA", &NPC::doingActionA)
        .field("doingActionB", &NPC::doingActionB)
        .field("doingActionC", &NPC::doingActionC)
        .field("doingActionD", &NPC::doingActionD)
        .field("gravity", &NPC::gravity)
        .field("speed", &NPC::speed)
        .field("waitingTime", &NPC::waitingTime)
        .field("idlingTime", &NPC::idlingTime)
        .field("idleTimeReset", &NPC::idleTimeReset)
        .field("timeForWorkMin", &NPC::timeForWorkMin)
        .field("timeForWorkMax", &NPC::timeForWorkMax);
    t.op("FSMach", &NPC::FSMach).op("Idle", &NPC::Idle).op("Follow", &NPC::Follow).op("DoAction", &NPC::DoAction)
        .op("Talk", &NPC::Talk).op("Moving", &NPC::Moving);
    t.writesAnimParameters(kWrites);
    t.check([](const NPC& n, CheckContext& ctx) {
        std::set<const SceneObject*> distinct;
        // Counts objects, not entries, and only those choose() would accept. With occupationArr
        // holding A, A and B, where A and B are the same object, the set has size 1 and the error
        // is raised: choose() refuses the place just worked at, so it would draw forever.
        for (const auto& o : n.occupationArr)
            if (n.workplaceIndex(o.get()) >= 0) distinct.insert(o.get());
        if (distinct.size() < 2)
            ctx.error("occupationArr: " + std::to_string(distinct.size()) +
                      " distinct workplaces among occupationA-D; the villager needs two to move on");
        if (n.timeForWorkMin > n.timeForWorkMax)
            ctx.error("timeForWorkMin: " + formatText("{}", n.timeForWorkMin) + " is above timeForWorkMax " +
                      formatText("{}", n.timeForWorkMax));
    });
}

int NPC::workplaceIndex(const SceneObject* o) const {
    // Empty slots are null as well, so without this test a null object would match the first
    // unassigned workplace.
    if (!o) return -1;
    const SceneObject* places[4] = {occupationA.get(), occupationB.get(), occupationC.get(), occupationD.get()};
    for (int i = 0; i < 4; ++i)
        if (places[i] == o) return i;
    return -1;
}

// The states run every frame, so a lasting fault would otherwise log every frame. One flag serves
// all callers and is never cleared: after a workplace error, a missing player in Talk goes
// unreported.
void NPC::reportOnce(std::string_view op, std::string_view what) {
    if (!reported_) componentError(*this, op, what);
    reported_ = true;
}

void NPC::onStart() {
    occupationCurrent = occupationC;
    animator = Ref<AnimationController>(getComponent<AnimationController>());
    charContrl = Ref<CharacterMover>(getComponent<CharacterMover>());
    Player = Ref<SceneObject>(world().findWithTag("Player"));
    state = State::Follow;
    startRoutine(FSMach(), "FSMach");
}

void NPC::onPhysicsStep() {
    AnimationController* a = animator.get();
    if (!a) return;
    a->setFloat(kMovingSpeed.name, speed);
    a->setBool(kActionA.name, doingActionA);
    a->setBool(kActionB.name, doingActionB);
    a->setBool(kActionC.name, doingActionC);
    a->setBool(kActionD.name, doingActionD);
    a->setBool(kTalk.name, talking);
}

Routine NPC::FSMach() {
    // Clearing `alive` ends the routine for good; setting it again does not restart it.
    while (alive) {
        switch (state) {
            case State::Idle: Idle(); break;
            case State::Follow: Follow(); break;
            case State::DoAction: DoAction(); break;
            case State::Talk: Talk(); break;
        }
        co_await nextFrame();
    }
}

void NPC::Follow() {
    doingActionA = doingActionB = doingActionC = doingActionD = false;
    SceneObject* place = occupationCurrent.get();
    if (workplaceIndex(place) < 0) {
        // No workplace to walk to: wait in Idle instead of walking nowhere.
        reportOnce("Follow", place ? "occupationCurrent '" + place->name() + "' is none of occupationA-D"
                                   : std::string("occupationCurrent is not set (occupationC is empty)"));
        speed = 0;
        idling = true;
        state = State::Idle;
        return;
    }
    target = place->position();
    // Moves before the distance test, so arrival is judged on this frame's new position, using the
    // speed left by the previous frame. After Idle that speed is 0, so the first Follow frame only
    // turns.
    Moving();
    // The distance includes height: a workplace whose origin lies 1 or more above or below the
    // villager's is never reached.
    if (glm::distance(object().position(), place->position()) < 1) {
        speed = 0;
        object().setPosition(place->position());
        object().setRotation(place->rotation());
        state = State::DoAction;
    } else {
        speed = 3;
    }
}

void NPC::Moving() {
    if (idling) return;
    const float dt = time().delta;
    moveDirection = object().forward();
    // The pull is rebuilt each frame and does not accumulate. With gravity 10 and a 0.02 s frame,
    // y drops by 2, which at speed 3 becomes a fall of 0.12; at speed 0 there is no fall at all.
    moveDirection.y -= gravity * dt * 10;
    if (CharacterMover* mover = charContrl.get()) mover->move(moveDirection * speed * dt);
    else object().translate(moveDirection * speed * dt);
    lookDirection = target - object().position();
    lookDirection.y = 0;
    // Steering closes a share of the remaining angle, about 6% for a 0.02 s frame, so the walk
    // curves toward the target.
    turnToward(object(), lookDirection, 3 * dt);
}

void NPC::DoAction() {
    if (workplaceIndex(occupationCurrent.get()) < 0) {
        // Work only happens at one of the four places; anything else would repeat every frame.
        reportOnce("DoAction", "occupationCurrent is none of occupationA-D");
        state = State::Idle;
        return;
    }
    logInfo("ACTION!");
    const float t = Random::range(timeForWorkMin, timeForWorkMax);
    idlingTime = t;
    idleTimeReset = t;
    prevOccupation = occupationCurrent;
    // Each workplace the current one is, in the order A to D (one object may be several).
    const SceneObject* place = occupationCurrent.get();
    // Separate tests rather than an else chain, so an object assigned to both A and B raises both
    // flags.
    if (place == occupationA.get()) {
        state = State::Idle;
        doingActionA = true;
    }
    if (place == occupationB.get()) {
        doingActionB = true;
        // Only work at B lets the animation move the villager; choose() switches this off again.
        if (AnimationController* a = animator.get()) a->applyRootMotion = true;
        state = State::Idle;
    }
    if (place == occupationC.get()) {
        state = State::Idle;
        doingActionC = true;
    }
    if (place == occupationD.get()) {
        state = State::Idle;
        doingActionD = true;
    }
}

void NPC::Idle() {
    speed = 0;
    idling = true;
    if (idlingTime > 0) idlingTime -= time().delta;
    // Overshoot is clamped and falls through: 0.01 left minus a 0.02 s frame gives -0.01, then 0,
    // and choose() runs in the same frame. With 0.05 left, 0.03 remains and the method returns.
    if (idlingTime < 0) idlingTime = 0;
    else if (idlingTime != 0) return;
    choose();
}

void NPC::choose() {
    // C and D are not lowered here; they stay up until Follow clears all four.
    doingActionA = false;
    doingActionB = false;
    if (AnimationController* a = animator.get()) a->applyRootMotion = false;
    if (occupationArr.empty()) {
        reportOnce("Idle", "occupationArr is empty; the villager stays where it is");
        return;
    }
    // Using the size as upper bound relies on the integer range excluding it. A failed or repeated
    // draw leaves idlingTime at 0, so Idle draws again next frame.
    const int i = Random::range(0, static_cast<int>(occupationArr.size()));
    SceneObject* pick = occupationArr[static_cast<std::size_t>(i)].get();
    if (workplaceIndex(pick) < 0) {
        reportOnce("Idle", pick ? "occupationArr[" + std::to_string(i) + "] '" + pick->name() +
                                      "' is none of occupationA-D"
                                : "occupationArr[" + std::to_string(i) + "] is not set");
        return;
    }
    occupationCurrent = occupationArr[static_cast<std::size_t>(i)];
    // With A and B listed and A just left, drawing A stays in Idle for another draw, while drawing
    // B starts the walk.
    if (pick != prevOccupation.get()) {
        state = State::Follow;
        idling = false;
        idlingTime = idleTimeReset;
    }
}

void NPC::Talk() {
    SceneObject* player = Player.get();
    if (!player) {
        reportOnce("Talk", "no object tagged \"Player\" to talk to");
        state = State::DoAction;
        return;
    }
    target = player->position();
    lookDirection = target - object().position();
    lookDirection.y = 0;
    turnToward(object(), lookDirection, 3 * time().delta);
    // Tested before `talking` is set, so the trigger fires once per conversation, not every frame.
    if (!talking)
        if (AnimationController* a = animator.get()) a->setTrigger(kTalkTrigger.name);
    talking = true;
    // Beyond 5 units the talk ends in DoAction, which draws a fresh work time without walking
    // anywhere first.
    if (glm::distance(player->position(), object().position()) > 5) {
        state = State::DoAction;
        idling = false;
        talking = false;
    }
}

}  // namespace quorvel
