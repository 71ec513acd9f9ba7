/*
 * Runs a creature as a state machine that patrols, idles, rests, chases the player and feeds, with
 * one state handler run per frame by each FSMach routine. Handlers talk through shared fields:
 * `target` is where Moving sends the agent, `idling` holds the agent still, and `speed`, `aggro`,
 * `attackID` and `resting` are copied to the animation controller by onPhysicsStep. That step also
 * watches `health` and calls Die, which ends the routine through `alive`. References to the
 * object's components and the player must be taken before the routine starts, so onEnable and
 * onStart both call takeCompanions first.
 */
#include "world/Enemy.h"

#include <cmath>
#include <limits>

#include "platform/anim/AnimationController.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/media/AudioSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Shape.h"
#include "platform/physics/SphereShape.h"
#include "world/EnemySences.h"
#include "world/HitDetector.h"
#include "world/LocomotionPlayer.h"
#include "world/PartHitDetectors.h"
#include "world/WorldSteps.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Enemy)

namespace {
// What the creature writes on its object's controller ("Resting" only with canRest on).
constexpr AnimParamWrite kSpeed{"Speed", AnimParamKind::Int}, kAggressive{"Aggressive", AnimParamKind::Bool},
    kAttackId{"AttackId", AnimParamKind::Int}, kResting{"Resting", AnimParamKind::Bool},
    kFeed{"Feed", AnimParamKind::Trigger};
// describe declares this list and the writing code takes its names from the same constants, so the
// declared and written parameters cannot drift apart.
constexpr AnimParamWrite kWrites[] = {kSpeed, kAggressive, kAttackId, kResting, kFeed};
}  // namespace

void Enemy::describe(TypeBuilder<Enemy>& t) {
    t.field("agent", &Enemy::agent)
        .field("ragDallColliders", &Enemy::ragDallColliders)
        .field("rigidBodies", &Enemy::rigidBodies)
        .field("aggroSound", &Enemy::aggroSound)
        .field("hitSound", &Enemy::hitSound)
        .field("m_FootstepSoundsGround", &Enemy::m_FootstepSoundsGround)
        .field("m_AudioSource", &Enemy::m_AudioSource)
        .field("waypoint", &Enemy::waypoint)
        .field("restPoint", &Enemy::restPoint)
        .field("feedingSound", &Enemy::feedingSound)
        .field("attackTime", &Enemy::attackTime)
        .field("attackTimeReset", &Enemy::attackTimeReset)
        .field("health", &Enemy::health)
        .field("idlingTime", &Enemy::idlingTime)
        .field("idleTimeReset", &Enemy::idleTimeReset)
        .field("walkRadius", &Enemy::walkRadius)
        .field("speed", &Enemy::speed)
        .field("attackID", &Enemy::attackID)
        .field("currentWaypoint", &Enemy::currentWaypoint)
        .field("timer", &Enemy::timer)
        .field("timeCheck", &Enemy::timeCheck)
        .field("fatigue", &Enemy::fatigue)
        .field("resting", &Enemy::resting)
        .field("canRest", &Enemy::canRest)
        .field("feeding", &Enemy::feeding)
        .field("aggro", &Enemy::aggro)
        .field("alive", &Enemy::alive)
        .field("idling", &Enemy::idling)
        .field("mySences", &Enemy::mySences)
        .field("source", &Enemy::source)
        .field("playerScript", &Enemy::playerScript)
        .field("state", &Enemy::state)
        .field("_animator", &Enemy::_animator)
        .field("Player", &Enemy::Player)
        .field("target", &Enemy::target)
        .field("moveDirection", &Enemy::moveDirection)
        .field("lookDirection", &Enemy::lookDirection);
    t.op("FSMach", &Enemy::FSMach)
        .op("Patrol", &Enemy::Patrol)
        .op("Attack", &Enemy::Attack)
        .op("Idle", &Enemy::Idle)
        .op("Aggro", &Enemy::Aggro)
        .op("Rest", &Enemy::Rest)
        .op("Feed", &Enemy::Feed)
        .op("Moving", &Enemy::Moving)
        .op("SwitchToAttack", &Enemy::SwitchToAttack)
        .op("Die", &Enemy::Die)
        .op("EnemySounds", &Enemy::EnemySounds)
        .op("ApplyDamage", &Enemy::ApplyDamage)
        .op("footStep", &Enemy::footStep);
    t.writesAnimParameters(kWrites);
    t.check([](const Enemy& e, CheckContext& ctx) {
        const SceneObject& o = e.object();
        if (!o.getComponent<EnemySences>()) ctx.error("the object has no EnemySences; the creature never sees");
        bool sight = false;
        for (const auto* s : o.getComponents<SphereShape>()) sight = sight || s->isTrigger;
        if (!sight) ctx.error("the object has no sphere trigger for its sight");
        if (!o.getComponent<NavAgent>()) ctx.error("the object has no NavAgent");
        if (e.currentWaypoint < 0) ctx.error("currentWaypoint: " + logText(e.currentWaypoint) + " is negative");
        if (e.canRest && !e.restPoint) ctx.error("restPoint: not set while canRest is on");
        if (e.m_FootstepSoundsGround.empty()) ctx.error("m_FootstepSoundsGround: empty; a footstep plays nothing");
        // Every part must carry its own body: the impact test reads its speed.
        const auto parts = o.getComponentsInChildren<HitDetector>(true);
        // Ragdoll parts are built at start, so this check may find no HitDetector yet; having both
        // components is accepted in its place.
        const bool ragdollParts = o.getComponent<Ragdoll>() && o.getComponent<PartHitDetectors>();
        if (parts.empty() && !ragdollParts) ctx.error("no body part with a HitDetector");
        for (const HitDetector* h : parts)
            if (!h->object().getComponent<RigidBody>())
                ctx.error("part '" + h->object().path() + "': HitDetector without a RigidBody on its object");
    });
}

// Runs from both onEnable and onStart, so it has to be repeatable: references are overwritten and
// the body list is cleared before it is refilled, otherwise the second run would list each body
// twice. Without a tagged player, both player references are null and the handlers treat the
// player as infinitely far away.
void Enemy::takeCompanions() {
    _animator = Ref<AnimationController>(getComponent<AnimationController>());
    mySences = Ref<EnemySences>(getComponent<EnemySences>());
    source = Ref<AudioSource>(getComponent<AudioSource>());
    agent = Ref<NavAgent>(getComponent<NavAgent>());
    SceneObject* player = world().findWithTag("Player");
    Player = Ref<SceneObject>(player);
    playerScript = Ref<LocomotionPlayer>(player ? player->getComponent<LocomotionPlayer>() : nullptr);
    rigidBodies.clear();
    for (RigidBody* b : object().getComponentsInChildren<RigidBody>(true)) rigidBodies.emplace_back(b);
}

void Enemy::onEnable() {
    takeCompanions();
    // The first patrol run walks toward `target` before choosing a waypoint: let that be the
    // creature's own place, not the world origin, which may lie off the mesh.
    if (target == Vec3(0)) target = object().position();
    state = State::Patrol;
    startRoutine(FSMach(), "FSMach");
}

void Enemy::onStart() {
    // Parts built by a ragdoll exist only from its first frame on.
    if (auto* ragdoll = getComponent<Ragdoll>()) ragdoll->build();
    // Taken again after the ragdoll is built, so that `rigidBodies` includes the bodies it made;
    // Die needs them to release the whole figure.
    takeCompanions();
    m_AudioSource = Ref<AudioSource>(getComponent<AudioSource>());
    state = State::Patrol;
    startRoutine(FSMach(), "FSMach");
}

// A handler that changes `state` does not run the new state at once: the switch is evaluated again
// only after the next frame's resume. Clearing `alive` lets the current handler finish and then
// ends the loop for good.
Routine Enemy::FSMach() {
    while (alive) {
        switch (state) {
            case State::Idle: Idle(); break;
            case State::Patrol: Patrol(); break;
            case State::Attack: Attack(); break;
            case State::Aggro: Aggro(); break;
            case State::Feed: Feed(); break;
            case State::Rest: Rest(); break;
        }
        co_await nextFrame();
    }
}

float Enemy::distanceToPlayer() const {
    const SceneObject* p = Player.get();
    // Infinity makes every "closer than" test fail without a separate null check, and makes
    // Attack's "farther than 30" test succeed, so a chase without a player falls back to Idle.
    return p ? glm::distance(object().position(), p->position()) : std::numeric_limits<float>::infinity();
}

void Enemy::setAgentSpeed(float s) {
    if (NavAgent* a = agent.get()) a->speed = s;
}

void Enemy::play(const std::vector<AssetRef<AudioClip>>& clips) {
    AudioSource* s = source.get();
    if (!s || clips.empty()) return;
    // The index is valid only because the integer range leaves out its upper bound: three clips
    // give 0, 1 or 2. The empty list has already been turned away above.
    const auto& clip = clips[static_cast<std::size_t>(Random::range(0, static_cast<int>(clips.size())))];
    if (!clip) return;
    s->setClip(clip.asset);
    s->play();
}

void Enemy::turnAggressive() {
    state = State::Aggro;
    idling = false;
    play(aggroSound);
}

// Patrol and Idle call this last, so once fatigue reaches the limit, Rest replaces any state they
// chose earlier in the same run. Without a rest point the old `target` stays, and the creature
// rests there.
void Enemy::tire() {
    if (!canRest) return;
    fatigue += time().delta;
    if (fatigue < kFatigueLimit) return;
    idling = false;
    if (const SceneObject* r = restPoint.get()) target = r->position();
    state = State::Rest;
}

// Hands `target` to the agent, and does nothing while idling or off the mesh. The destination is
// compared exactly, so a moving player causes a new path request whenever its position changes.
void Enemy::Moving() {
    if (idling) return;
    NavAgent* a = agent.get();
    if (!a || !a->isOnNavMesh()) return;
    // Asking again for the destination it already walks to would only plan the same path anew
    // (two routines ask every frame).
    if (a->destination() == target && a->hasPath()) return;
    a->setDestination(target);
}

void Enemy::Patrol() {
    Moving();
    speed = 1;
    setAgentSpeed(0.1f);
    if (const EnemySences* s = mySences.get(); s && s->playerInSight) turnAggressive();
    // An index past the end is reset on the following run, which closes the loop. With three
    // waypoints, reaching number 2 makes the index 3, the next run sets it to 0, and the run after
    // that aims at the first one. With an empty list the index stays 0 and `target` is left alone.
    if (currentWaypoint >= 0 && currentWaypoint < static_cast<int>(waypoint.size())) {
        if (const SceneObject* w = waypoint[static_cast<std::size_t>(currentWaypoint)].get()) {
            target = w->position();
            moveDirection = target - object().position();
            if (glm::length(moveDirection) < 1.5f) ++currentWaypoint;
        } else {
            ++currentWaypoint;  // a destroyed waypoint is passed over
        }
    } else {
        currentWaypoint = 0;
    }
    const double now = time().time;
    // The limit is redrawn on every run, from 5 to 9, so a tick is possible once more than 5
    // seconds have passed and certain after more than 9.
    if (now - timeCheck > Random::range(5, 10)) {
        timeCheck = static_cast<float>(now);
        timer += 1;
    }
    // `timer` counts those ticks, not seconds. The lowest draw is 5, so Idle cannot begin before
    // the sixth tick; at 6 only a draw of 5 passes, while at 10 every draw does.
    if (timer > Random::range(5, 10)) {
        timer = 0;
        state = State::Idle;
    }
    tire();
}

void Enemy::Idle() {
    idling = true;
    speed = 0;
    if (idlingTime > 0) idlingTime -= time().delta;
    if (const EnemySences* s = mySences.get(); s && s->playerInSight) turnAggressive();
    if (idlingTime <= 0) {
        state = State::Patrol;
        idling = false;
        // The wait is drawn on leaving, for the next idle period: a draw of 7 here keeps the
        // creature standing for 7 units of `idlingTime` the next time it idles. If `idlingTime` is
        // already 0 on entry, the first run goes straight back to Patrol.
        const int n = Random::range(5, 10);
        speed = 1;
        idlingTime = static_cast<float>(n);
        idleTimeReset = static_cast<float>(n);
    }
    tire();
}

void Enemy::Attack() {
    speed = 2;
    idling = false;
    setAgentSpeed(1);
    if (const SceneObject* p = Player.get()) target = p->position();
    Moving();
    const float d = distanceToPlayer();
    // Within 2.5 units the agent keeps its destination but gets speed 0, so it stands while the
    // creature is turned by hand. The height difference is dropped to keep the turn level.
    if (d < 2.5f) {
        speed = 0;
        setAgentSpeed(0);
        lookDirection = target - object().position();
        lookDirection.y = 0;
        turnToward(object(), lookDirection, 10 * time().delta);
        // The countdown runs only in reach, so stepping away pauses it. At zero it is reloaded and
        // `attackID` becomes 1 or 2, possibly the same as before; health is taken separately, in
        // ApplyDamage.
        if (attackTime > 0) attackTime -= time().delta;
        if (attackTime <= 0) {
            attackTime = attackTimeReset;
            attackID = Random::range(1, 3);
        }
    } else {
        speed = 2;
        setAgentSpeed(1);
    }
    if (d > 30) state = State::Idle;
    // Tested after the distance, so a dead player leads to Feed even when more than 30 units away.
    if (const LocomotionPlayer* p = playerScript.get(); p && !p->alive) state = State::Feed;
}

// Holds the creature in place, since `idling` makes onPhysicsStep stop the agent. This handler
// never leaves the state itself; SwitchToAttack does that and drops the `aggro` flag.
void Enemy::Aggro() {
    idling = true;
    speed = 0;
    aggro = true;
}

void Enemy::Rest() {
    Moving();
    speed = 1;
    if (glm::distance(object().position(), target) <= 2) {
        resting = true;
        setAgentSpeed(0);
    }
    // Fatigue drains during the walk to the rest point too, at the rate tire builds it up. A long
    // walk can therefore use up the whole rest, and the creature returns to Patrol without having
    // lain down.
    fatigue -= time().delta;
    if (fatigue <= 0) {
        setAgentSpeed(0.1f);
        state = State::Patrol;
        resting = false;
    }
}

void Enemy::Feed() {
    speed = 1;
    idling = false;
    if (const SceneObject* p = Player.get()) target = p->position();
    if (distanceToPlayer() < 1) {
        speed = 0;
        lookDirection = target - object().position();
        lookDirection.y = 0;
        turnToward(object(), lookDirection, 3 * time().delta);
        // `feeding` acts as a latch: the trigger and the sound fire on the first run within reach,
        // and later runs only keep turning toward the player.
        if (!feeding) {
            if (AnimationController* a = _animator.get()) a->setTrigger(kFeed.name);
            if (AudioSource* s = source.get(); s && feedingSound) {
                s->setClip(feedingSound.asset);
                s->play();
            }
        }
        feeding = true;
    }
}

void Enemy::SwitchToAttack() {
    state = State::Attack;
    aggro = false;
}

// onPhysicsStep calls this on every step while health is 0 or less, so each action must bear
// repeating; the ragdoll is switched only if it is not yet dynamic. The controller is disabled so
// that animation no longer drives the pose once the bodies are released to physics.
void Enemy::Die() {
    if (NavAgent* a = agent.get()) a->setStopped(true);
    alive = false;
    if (AnimationController* a = _animator.get()) a->setEnabled(false);
    for (auto& c : ragDallColliders)
        if (Shape* s = c.get()) s->setEnabled(true);
    for (auto& b : rigidBodies)
        if (RigidBody* r = b.get()) r->isKinematic = false;
    if (auto* ragdoll = getComponent<Ragdoll>(); ragdoll && !ragdoll->isDynamic()) ragdoll->setDynamic(true);
}

void Enemy::EnemySounds() { play(hitSound); }

void Enemy::ApplyDamage(float dmg) {
    LocomotionPlayer* p = playerScript.get();
    // Distance is measured again when the blow lands, with a shorter reach than the 2.5 that
    // starts an attack: a player 2 units away sets one off but loses no health. Health is not
    // clamped and may fall below 0.
    if (p && distanceToPlayer() < 1.7f) p->health -= dmg;
}

void Enemy::footStep() {
    AudioSource* s = m_AudioSource.get();
    if (!s || m_FootstepSoundsGround.empty()) return;
    const auto& clip = m_FootstepSoundsGround[static_cast<std::size_t>(
        Random::range(0, static_cast<int>(m_FootstepSoundsGround.size())))];
    if (!clip) return;
    s->setClip(clip.asset);
    s->playOneShot(clip.asset);
}

void Enemy::onPhysicsStep() {
    // A dead creature's agent stays stopped: resuming it would drag the ragdoll along.
    if (NavAgent* a = agent.get()) a->setStopped(idling || !alive);
    if (health <= 0) {
        alive = false;
        Die();
    }
    AnimationController* a = _animator.get();
    if (!a) return;
    a->setInteger(kSpeed.name, speed);
    a->setBool(kAggressive.name, aggro);
    a->setInteger(kAttackId.name, attackID);
    if (canRest) a->setBool(kResting.name, resting);
}

}  // namespace quorvel
