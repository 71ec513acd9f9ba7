/*
 * Plays the gun and the weapon switch through simulated keys, pointer input and frame steps, then
 * checks magazines, animation states, log lines and spawned effects. GunRig sets up one gun with
 * things to shoot at, and Armory a holder with several weapons; both fill in the components while
 * their objects are inactive and activate them last. Most gun tests step once to start the gun,
 * then let the fire-rate wait run out before they expect a shot. Shots are mainly observed as a
 * drop in the magazine count.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/AnimationGraph.h"
#include "platform/input/TouchButton.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFrame.h"
#include "play/AmmoManager.h"
#include "play/gun/Gameplay.h"
#include "play/HealthController.h"
#include "play/WeaponControl.h"
#include "support/TestWorld.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr double kFrame45 = 1.0 / 45.0;
const Vec3 kHip{0.3f, -0.2f, 0.0f};
const Vec3 kSight{0.0f, -0.1f, 0.2f};

// The assertion leaves this helper only, not the calling test, so after a failed load the test
// goes on with no controller set. It sits in a function of its own because fatal assertions cannot
// be used in the constructors that call it.
void useController(AnimationController* a, const std::string& name) {
    std::string error;
    auto c = AnimationGraph::load(name, error);
    ASSERT_TRUE(c) << error;
    a->setController(c);
}

// Returns a value, so a failed load can only be recorded as a non-fatal failure; the reference is
// handed back all the same.
TemplateRef templateNamed(const std::string& name) {
    std::string error;
    TemplateRef ref;
    ref.asset = loadTemplate(name, error);
    ref.name = name;
    EXPECT_TRUE(ref) << error;
    return ref;
}

// An aggregate, so a test names just the settings it changes, as in {.reserve = 5}. Without an
// ammo manager targetsNeeded has no effect.
struct GunSetup {
    ShootMode mode = ShootMode::Auto;
    int reserve = 60;
    bool ammoManager = true;
    int targetsNeeded = 2;
};

// A gun at the hip with its muzzle at the origin, a breakable target 10 m ahead
// and a plain wall to its right.
struct GunRig {
    explicit GunRig(GunSetup s = {}) {
        Assets::get().setRoot(QUORVEL_GUN_FIXTURES);
        World& w = t.world();
        PhysicsWorld::of(w);
        if (s.ammoManager) {
            // Stored before the manager is activated below. Level 1 uses the first entry of the
            // two lists, which is the one entry they get here.
            t.prefs().writeInt("LevelSurvival", 1);
            SceneObject* o = t.create("AmmoManager");
            o->setActive(false);
            ammo = o->addComponent<AmmoManager>();
            ammo->TotalCurrentAmmo = {10};
            ammo->TotalNoObjectToShoot = {s.targetsNeeded};
            o->setActive(true);
        }
        muzzle = t.create("Muzzle");
        SceneObject* g = t.create("Gun");
        // Stays inactive until its fields and its place are set, so that the gun starts up at kHip
        // and takes that as the position to return to after aiming.
        g->setActive(false);
        t.create("Model", g);
        anim = g->addComponent<AnimationController>();
        useController(anim, "Gun");
        g->addComponent<AudioSource>();
        gun = g->addComponent<Gameplay>();
        gun->shootingMode = s.mode;
        gun->bulletsLeft = s.reserve;
        gun->range = 100;
        gun->shootPoint = muzzle;
        gun->aimPosition = kSight;
        gun->hitParticles = templateNamed("HitSparks");
        gun->bulletImpact = templateNamed("BulletHole");
        g->setLocalPosition(kHip);
        g->setActive(true);
        target = box("Target", Vec3{0, 0, 10});
        target->addComponent<HealthController>();
        wall = box("Wall", Vec3{4, 0, 10});
        // Shots hit nothing until a test aims at something, so the tests on ammunition and timing
        // leave no hits behind.
        aimAtSky();
    }

    // Size and position are set before the shape becomes active. The box is 1 m wide and centred
    // on the given point, so a box at z = 10 has its near face at z = 9.5.
    SceneObject* box(const std::string& name, const Vec3& at) {
        SceneObject* o = t.create(name);
        o->setActive(false);
        o->addComponent<BoxShape>()->size = Vec3{1};
        o->setPosition(at);
        o->setActive(true);
        return o;
    }
    // The point must differ from the muzzle's position, since a zero vector cannot be normalised.
    void aimAt(const Vec3& point) { muzzle->setRotation(lookRotation(glm::normalize(point - muzzle->position()))); }
    // Up and backwards, away from both boxes, which stand at z = 10.
    void aimAtSky() { aimAt(Vec3{0, 50, -100}); }
    void press(const char* key) { t.input().feedKey(key, true); }
    void release(const char* key) { t.input().feedKey(key, false); }
    // Frames (1-based, counted from the call) on which a round left the magazine.
    std::vector<int> shotFrames(int frames, double dt) {
        std::vector<int> out;
        for (int f = 1; f <= frames; ++f) {
            // Compares the magazine before and after each frame. A reload that finished in between
            // would be listed as well, so callers keep the run too short to empty the magazine.
            const int before = gun->currentBullets;
            t.step(1, dt);
            if (gun->currentBullets != before) out.push_back(f);
        }
        return out;
    }
    std::vector<SceneObject*> copiesOf(const std::string& name) {
        std::vector<SceneObject*> out;
        // Matches the start of the name, so anything a copy carries after it does not matter.
        // Objects already marked as destroyed can still be in the list and are left out.
        for (const auto& o : t.world().allObjects())
            if (o && !o->destroyed() && o->name().rfind(name, 0) == 0) out.push_back(o.get());
        return out;
    }
    // Lets the fire-rate wait run out without firing.
    void settle() { t.step(10); }

    // Owns everything the pointers below refer to. The ammo pointer stays null when the setup asks
    // for no manager.
    TestWorld t;
    AmmoManager* ammo = nullptr;
    Gameplay* gun = nullptr;
    AnimationController* anim = nullptr;
    SceneObject* muzzle = nullptr;
    SceneObject* target = nullptr;
    SceneObject* wall = nullptr;
};

// The amount moved is the smaller of bulletsPermag - currentBullets and bulletsLeft, and never
// below zero. With 12 of 30 loaded there is room for 18: a reserve of 10 gives 22 and 0, a reserve
// of 50 gives 30 and 32. With 35 of 30 the room would be -5, and nothing moves.
TEST(Gun, ReloadMovesTheSmallerOfReserveAndRoomIntoTheMagazine) {
    struct Case { int perMag, mag, reserve, magAfter, reserveAfter; };
    const Case cases[] = {
        {30, 12, 10, 22, 0},   // reserve smaller than the room
        {30, 12, 50, 30, 32},  // room smaller than the reserve
        {30, 0, 30, 30, 0},    // exactly one magazine left
        {30, 30, 10, 30, 10},  // full magazine takes nothing
        {30, 0, 0, 0, 0},      // empty reserve moves nothing
        {30, 29, 1, 30, 0},
        {30, 35, 5, 35, 5},    // over-full magazine (scene data) gives nothing back
        {1, 0, 7, 1, 6},
    };
    GunRig r;
    r.t.step();
    // One gun serves all cases because each overwrites the three values involved. ReLoadGun is
    // called directly, without the animation that leads to it in play.
    for (const Case& c : cases) {
        r.gun->bulletsPermag = c.perMag;
        r.gun->currentBullets = c.mag;
        r.gun->bulletsLeft = c.reserve;
        r.gun->ReLoadGun();
        EXPECT_EQ(r.gun->currentBullets, c.magAfter) << c.perMag << "/" << c.mag << "/" << c.reserve;
        EXPECT_EQ(r.gun->bulletsLeft, c.reserveAfter) << c.perMag << "/" << c.mag << "/" << c.reserve;
    }
}

TEST(Gun, AutomaticFireAtFortyFiveFramesPerSecondFiresEveryFifthFrame) {
    GunRig r;
    SceneObject* flash = r.t.create("Flash", &r.gun->object());
    auto* flashSystem = flash->addComponent<ParticleSystem>();
    flashSystem->playOnAwake = false;
    flashSystem->looping = false;
    flashSystem->duration = 0.05f;
    // Stopped and kept from starting by itself, so that a playing flash later on can be put down
    // to the shots.
    flashSystem->stop(true);
    r.gun->part = flashSystem;
    r.gun->gunClip.asset = AudioClip::silent("gunShot", 0.1f);
    int shotSounds = 0;
    // The listener is shared by all audio sources and holds a reference to the local counter. It
    // has to be removed before the counter goes out of scope, which is done right after the count
    // is checked.
    AudioSource::setStartListener([&](AudioSource&, const std::shared_ptr<const AudioClip>& clip, bool oneShot, float) {
        shotSounds += oneShot && clip && clip->name == "gunShot";
    });
    r.t.step(1, kFrame45);
    EXPECT_EQ(r.gun->currentBullets, 30);
    r.gun->FireNow();  // the first 0.1 s of the gun's life allows no shot yet
    EXPECT_TRUE(r.gun->isFire);
    EXPECT_EQ(r.gun->currentBullets, 30);
    r.press("Mouse0");
    EXPECT_FALSE(flashSystem->isPlaying());
    // The wait of 0.1 s is 4.5 frames of 1/45 s. Four frames are 0.089 s and too short, five are
    // 0.111 s, so shots fall on each fifth frame.
    EXPECT_EQ(r.shotFrames(20, kFrame45), (std::vector<int>{5, 10, 15, 20}));
    EXPECT_TRUE(flashSystem->isPlaying());
    EXPECT_EQ(shotSounds, 4);
    AudioSource::setStartListener({});
    // Either input alone fires nothing.
    r.gun->isFire = false;
    EXPECT_TRUE(r.shotFrames(10, kFrame45).empty());
    r.gun->isFire = true;
    r.release("Mouse0");
    EXPECT_TRUE(r.shotFrames(10, kFrame45).empty());
}

TEST(Gun, SemiFireNeedsANewPressAndTheFireRateWaitForEachShot) {
    GunRig r({.mode = ShootMode::semi});
    r.t.step();
    r.settle();
    r.gun->isFire = true;
    r.press("Mouse0");
    // The button stays down for all 30 frames, but the first frame takes the shot and the rest
    // take none.
    EXPECT_EQ(r.shotFrames(30, 1.0 / 60), (std::vector<int>{1}));
    r.release("Mouse0");
    r.t.step();
    r.press("Mouse0");
    EXPECT_EQ(r.shotFrames(1, 1.0 / 60), (std::vector<int>{1}));
    // A new press before 0.1 s has passed is lost.
    r.release("Mouse0");
    r.t.step();
    r.press("Mouse0");
    // About two frames, or 0.033 s, have passed since the last shot. The press is used up without
    // a shot, which leaves 30 - 2 = 28 rounds.
    EXPECT_TRUE(r.shotFrames(1, 1.0 / 60).empty());
    EXPECT_EQ(r.gun->currentBullets, 28);
}

TEST(Gun, ReleasingTheFireButtonFiresOneMoreShotOnceTheWaitIsOver) {
    GunRig r;
    r.t.step();
    r.settle();
    // Once the wait is over, FireNow shoots within the call itself, so the magazine drops without
    // a frame being stepped.
    r.gun->FireNow();
    EXPECT_EQ(r.gun->currentBullets, 29);
    r.gun->FireStop();  // within the fire-rate wait: nothing
    EXPECT_FALSE(r.gun->isFire);
    EXPECT_EQ(r.gun->currentBullets, 29);
    r.settle();
    // The flag is already off from the first release, so the extra shot depends on the elapsed
    // wait and not on isFire.
    r.gun->FireStop();
    EXPECT_EQ(r.gun->currentBullets, 28);
    // Released, a held "Fire1" fires nothing more.
    r.press("Mouse0");
    EXPECT_TRUE(r.shotFrames(20, 1.0 / 60).empty());
}

// With 60 in reserve the magazine fills to 30 and 30 remain; with 12 it gets all 12; with 0 the
// reload still plays and ends, but brings nothing.
TEST(Gun, AnEmptyMagazineReloadsThroughTheAnimationOnceAndNeitherFiresNorAimsMeanwhile) {
    struct Case { int reserve, magAfter, reserveAfter; };
    for (const Case c : {Case{60, 30, 30}, Case{12, 12, 0}, Case{0, 0, 0}}) {
        GunRig r({.reserve = c.reserve});
        r.t.step();
        r.settle();
        r.gun->currentBullets = 0;
        // Aiming is held throughout, so the gun would move to the sight if the reload did not
        // prevent it.
        r.press("Mouse1");
        r.gun->FireNow();  // empty: starts the reload instead
        EXPECT_TRUE(r.gun->isRelaoding) << c.reserve;
        r.t.step();
        EXPECT_EQ(r.anim->currentStateName(0), "Reload") << c.reserve;
        EXPECT_TRUE(r.gun->isRelaoding);
        const Vec3 before = r.gun->object().localPosition();
        // Ends as soon as rounds arrive; with an empty reserve it runs the full 30 frames. The
        // calls leave isFire set, but Mouse0 is not held, so no round is fired from the new
        // magazine.
        for (int i = 0; i < 30 && r.gun->currentBullets == 0; ++i) {
            r.gun->FireNow();  // neither fires nor restarts the reload
            r.t.step();
        }
        // The gun eased toward the hip, not the sight, while the reload showed.
        EXPECT_LE(glm::length(r.gun->object().localPosition() - kHip), glm::length(before - kHip) + 1e-6f);
        // Two seconds let the animation finish, which also has to clear the reloading flag.
        r.t.run(2);
        EXPECT_EQ(r.gun->currentBullets, c.magAfter) << c.reserve;
        EXPECT_EQ(r.gun->bulletsLeft, c.reserveAfter) << c.reserve;
        EXPECT_NE(r.anim->currentStateName(0), "Reload");
        EXPECT_FALSE(r.gun->isRelaoding);
        EXPECT_TRUE(r.t.log().linesStartingWith("error: ").empty()) << r.t.log().joined();
    }
}

TEST(Gun, TheReloadButtonOnlyReloadsAPartlyEmptyMagazineWithAReserve) {
    GunRig r({.reserve = 5});
    r.t.step();
    r.gun->ReLoadMyGunonButton();  // full magazine
    EXPECT_FALSE(r.gun->isRelaoding);
    r.gun->currentBullets = 20;
    r.gun->ReLoadMyGunonButton();
    EXPECT_TRUE(r.gun->isRelaoding);
    r.t.run(2);
    // There is room for 10 rounds but the reserve holds 5, so 20 becomes 25.
    EXPECT_EQ(r.gun->currentBullets, 25);
    EXPECT_EQ(r.gun->bulletsLeft, 0);
    // The magazine still has room for 5, so it is the empty reserve alone that turns the button
    // down. An empty magazine is different: FireNow starts the animation even with no reserve.
    r.gun->ReLoadMyGunonButton();  // no reserve left
    EXPECT_FALSE(r.gun->isRelaoding);
}

TEST(Gun, AimingEasesTowardTheSightAndBackToTheHip) {
    GunRig r;
    r.t.step();
    EXPECT_EQ(r.gun->orignalPosition, kHip);
    r.press("Mouse1");
    r.t.step();
    // One frame covers 8 * dt of the remaining distance, which is 8/60 or about 13 percent: x goes
    // from 0.3 to 0.26. After 60 more frames less than 0.0001 m of the original 0.37 m is left,
    // well within the tolerance below.
    const Vec3 first = kHip + (kSight - kHip) * (8.0f / 60.0f);
    EXPECT_LT(glm::length(r.gun->object().localPosition() - first), 1e-5f);
    r.t.step(60);
    EXPECT_LT(glm::length(r.gun->object().localPosition() - kSight), 1e-3f);
    r.release("Mouse1");
    r.t.step(60);
    EXPECT_LT(glm::length(r.gun->object().localPosition() - kHip), 1e-3f);
}

TEST(Gun, HitsLogTheObjectCountBreakablesAndLeaveEffectsAlongTheNormal) {
    GunRig r({.targetsNeeded = 2});
    r.t.step();
    r.settle();
    r.aimAt(r.wall->position());
    r.gun->FireNow();
    EXPECT_EQ(r.t.log().count("Wall is Found"), 1u);
    // The wall has no HealthController, so its hit is logged and leaves effects but does not
    // count.
    EXPECT_EQ(r.gun->objectShootvlaue, 0);
    r.settle();
    r.aimAt(r.target->position());
    r.gun->FireNow();
    r.settle();
    r.gun->FireNow();
    EXPECT_EQ(r.t.log().count("Target is Found"), 2u);
    EXPECT_EQ(r.t.log().count("Object Shoot value is 1"), 1u);
    EXPECT_EQ(r.t.log().count("Object Shoot value is 2"), 1u);
    EXPECT_EQ(r.t.log().count("Mission Complete"), 1u);
    // Two hits have taken 20 each from a health of 100.
    EXPECT_EQ(r.target->getComponent<HealthController>()->health, 60.0f);
    r.settle();
    r.gun->FireNow();  // every hit at or above the target number logs it again
    EXPECT_EQ(r.t.log().count("Mission Complete"), 2u);

    // The face toward the muzzle has the normal (0, 0, -1).
    const std::vector<SceneObject*> sparks = r.copiesOf("HitSparks");
    const std::vector<SceneObject*> holes = r.copiesOf("BulletHole");
    // One hit on the wall and three on the target leave one spark and one hole each. The first of
    // them is about half a second old by now and still there.
    ASSERT_EQ(sparks.size(), 4u);
    ASSERT_EQ(holes.size(), 4u);
    const Vec3 normal{0, 0, -1};
    // The two effects are turned differently: the sparks have their up axis along the surface
    // normal, the bullet hole its forward axis.
    EXPECT_LT(glm::length(sparks.back()->up() - normal), 1e-4f);
    EXPECT_LT(glm::length(holes.back()->forward() - normal), 1e-4f);
    EXPECT_NEAR(holes.back()->position().z, 9.5f, 1e-3f);
    EXPECT_TRUE(sparks.back()->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(r.gun->part.get() == nullptr);  // no muzzle flash set: skipped quietly
    // The sparks are gone after 1.1 s. The holes last longer: the oldest is about 1.6 s old at
    // this point, and all four have gone a second later.
    r.t.run(1.1);
    EXPECT_TRUE(r.copiesOf("HitSparks").empty());
    EXPECT_EQ(r.copiesOf("BulletHole").size(), 4u);
    r.t.run(1.0);
    EXPECT_TRUE(r.copiesOf("BulletHole").empty());
    EXPECT_TRUE(r.t.log().linesStartingWith("error: ").empty()) << r.t.log().joined();
}

TEST(Gun, WithoutAnAmmoManagerOneErrorLineAndShotsGoOnUncounted) {
    GunRig r({.ammoManager = false});
    // The instance is static and outlives a single test, so it is emptied to make sure the gun
    // finds no manager.
    AmmoManager::instance = {};
    r.t.step();
    r.settle();
    r.aimAt(r.target->position());
    for (int i = 0; i < 3; ++i) {
        r.gun->FireNow();
        r.settle();
    }
    EXPECT_EQ(r.gun->currentBullets, 27);
    EXPECT_EQ(r.t.log().count("Target is Found"), 3u);
    EXPECT_EQ(r.gun->objectShootvlaue, 0);
    EXPECT_EQ(r.target->getComponent<HealthController>()->health, 40.0f);
    EXPECT_FALSE(r.t.log().contains("Mission Complete"));
    // Three shots hit a breakable target without a manager, yet the problem is reported once and
    // not once per shot.
    EXPECT_EQ(r.t.log().linesStartingWith("error: ").size(), 1u) << r.t.log().joined();
}

TEST(Gun, TheOnScreenFireButtonHoldsFire1AndCallsFireNowAndFireStop) {
    GunRig r;
    SceneObject* canvas = r.t.create("Canvas");
    canvas->addComponent<Canvas>();
    canvas->addComponent<UiFrame>();
    SceneObject* o = r.t.create("Fire", canvas);
    auto* rect = o->addComponent<UiFrame>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = {1100, 50};
    rect->sizeDelta = {100, 100};
    auto* button = o->addComponent<TouchButton>();
    // The button reaches the gun by object and operation name, so it goes through the same FireNow
    // and FireStop that the other tests call directly.
    button->pressed.push_back({.target = Ref<SceneObject>(&r.gun->object()), .component = {}, .op = "FireNow", .arg = {}});
    button->released.push_back({.target = Ref<SceneObject>(&r.gun->object()), .component = {}, .op = "FireStop", .arg = {}});
    r.t.step();
    r.settle();
    const Vec2 at = rect->screenRect().centre();
    r.t.input().feedPointer("down", at);
    r.t.step(1, kFrame45);
    EXPECT_TRUE(r.gun->isFire);
    EXPECT_TRUE(r.t.input().button("Fire1"));
    EXPECT_EQ(r.gun->currentBullets, 29);  // the press itself fired; the frame's own check then waits
    EXPECT_EQ(r.shotFrames(10, kFrame45), (std::vector<int>{5, 10}));
    // Four frames after the shot on frame 10 make 0.089 s, still inside the wait. The release
    // comes with the fifth, so its shot is allowed and takes the magazine from 27 to 26.
    r.t.step(4, kFrame45);
    r.t.input().feedPointer("up", at);
    r.t.step(1, kFrame45);
    EXPECT_FALSE(r.gun->isFire);
    EXPECT_EQ(r.gun->currentBullets, 26);  // the release shot
    // A button that vanishes under the finger lets go too.
    r.t.input().feedPointer("down", at);
    r.t.step(1, kFrame45);
    EXPECT_TRUE(r.gun->isFire);
    // The release has to take effect within this call: no frame is stepped before isFire and Fire1
    // are checked.
    o->setActive(false);
    EXPECT_FALSE(r.gun->isFire);
    EXPECT_FALSE(r.t.input().button("Fire1"));
    // The world goes away with a finger on the button (the release then finds nothing to call).
    o->setActive(true);
    // The earlier press was ended by the button vanishing, not by the pointer, so the pointer is
    // lifted before it can press again.
    r.t.input().feedPointer("up", at);
    r.t.step();
    r.t.input().feedPointer("down", at);
    r.t.step();
    EXPECT_TRUE(r.gun->isFire);
    EXPECT_TRUE(r.t.log().linesStartingWith("error: ").empty()) << r.t.log().joined();
}

TEST(Gun, AGunHiddenByTheWeaponSwitchTakesNoButtonShotsOrReloads) {
    GunRig r;
    r.t.step();
    r.settle();
    r.gun->currentBullets = 10;
    // The fire-rate wait is already over and the magazine is partly empty, so a shot or a reload
    // would be possible if the gun were shown.
    r.gun->object().setActive(false);
    r.gun->FireNow();
    r.gun->ReLoadMyGunonButton();
    r.gun->FireStop();
    EXPECT_EQ(r.gun->currentBullets, 10);
    EXPECT_FALSE(r.gun->isRelaoding);
    EXPECT_FALSE(r.gun->isFire);  // still follows the button
    // While hidden, this sets the flag and fires nothing. The shot comes from the first frame
    // after the gun is shown, when both the flag and the held button are found.
    r.gun->FireNow();
    r.gun->object().setActive(true);
    r.press("Mouse0");
    r.t.step();
    EXPECT_EQ(r.gun->currentBullets, 9);  // shown again with the button held: it fires
}

// Three weapons with the lower-and-raise controller.
struct Armory {
    // The start index is passed on unchecked, so tests can ask for one outside the list, and a
    // count of 0 gives an empty list.
    explicit Armory(int cur, int count = 3) {
        Assets::get().setRoot(QUORVEL_GUN_FIXTURES);
        SceneObject* holder = t.create("Weapons");
        holder->setActive(false);
        control = holder->addComponent<WeaponControl>();
        for (int i = 0; i < count; ++i) {
            SceneObject* w = t.create("Weapon" + std::to_string(i), holder);
            useController(w->addComponent<AnimationController>(), "WeaponSwap");
            // Both lists are filled in the same order, so the positions returned by shown() can be
            // compared with the control's cur.
            weapons.push_back(w);
            control->weapons.emplace_back(w);
        }
        control->cur = cur;
        holder->setActive(true);
    }
    std::vector<int> shown() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < weapons.size(); ++i)
            if (weapons[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    // Takes two frames, one with the key down and one with it up, so that the next call counts as
    // a new press.
    void tab() {
        t.input().feedKey("Tab", true);
        t.step();
        t.input().feedKey("Tab", false);
        t.step();
    }
    TestWorld t;
    WeaponControl* control = nullptr;
    std::vector<SceneObject*> weapons;
};

TEST(WeaponSwitch, TabLowersTheShownWeaponAndRaisesTheNextAfterHalfASecondWrappingAround) {
    Armory a(2);
    a.t.step();
    EXPECT_EQ(a.shown(), (std::vector<int>{2}));
    a.tab();
    EXPECT_EQ(a.shown(), (std::vector<int>{2}));  // still shown while lowering
    // The two frames of the key press have started the blend but not finished it: the current
    // state still reads Shown while Lower comes next.
    EXPECT_EQ(a.weapons[2]->getComponent<AnimationController>()->currentStateName(0), "Shown");
    EXPECT_TRUE(a.weapons[2]->getComponent<AnimationController>()->isInNextState(0, "Lower") ||
                a.weapons[2]->getComponent<AnimationController>()->currentStateName(0) == "Lower");
    a.t.run(0.5);
    // Index 2 is the last of three weapons, so the next one is (2 + 1) % 3 = 0.
    EXPECT_EQ(a.shown(), (std::vector<int>{0}));
    EXPECT_EQ(a.control->cur, 0);
    EXPECT_EQ(a.weapons[0]->getComponent<AnimationController>()->currentStateName(0), "Raise");
    EXPECT_TRUE(a.t.log().linesStartingWith("error: ").empty()) << a.t.log().joined();
}

TEST(WeaponSwitch, TwoQuickPressesAdvanceTwoWeaponsShowingOneAtATime) {
    Armory a(0);
    a.t.step();
    a.tab();
    // Pressed two frames after the first, while weapon 0 is still being lowered. This press must
    // not be lost, so the index has to go from 0 through 1 to 2.
    a.tab();
    EXPECT_EQ(a.shown(), (std::vector<int>{0}));
    // Forty frames are about 0.67 s, less than two waits of half a second in a row, so the second
    // switch cannot have waited for the first to end. The count is checked after each frame to
    // catch a moment with two weapons or none.
    for (int i = 0; i < 40; ++i) {
        a.t.step();
        EXPECT_EQ(a.shown().size(), 1u);
    }
    EXPECT_EQ(a.control->cur, 2);
    EXPECT_EQ(a.shown(), (std::vector<int>{2}));
}

TEST(WeaponSwitch, AnEmptyListOrAStartIndexOutsideItGivesOneErrorLineAndNoSwitch) {
    // An empty list, an index just past the end, since three weapons allow 0 to 2, and a negative
    // index.
    for (const auto& [cur, count] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{-1, 3}}) {
        Armory a(cur, count);
        a.t.step();
        EXPECT_EQ(a.t.log().linesStartingWith("error: ").size(), 1u) << cur << "/" << count;
        // Separates the error given at the start from the one given by the key press, so each can
        // be counted as exactly one.
        a.t.log().clear();
        a.tab();
        // A full second of frames shows that the error is not repeated and that no delayed switch
        // follows.
        a.t.run(1);
        EXPECT_EQ(a.t.log().linesStartingWith("error: ").size(), 1u) << a.t.log().joined();
        EXPECT_EQ(a.control->cur, cur);
        EXPECT_EQ(a.shown().size(), static_cast<std::size_t>(count));  // left as the scene made them
    }
}

}  // namespace
