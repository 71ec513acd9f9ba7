/*
 * Builds a small playable level in memory for the play tests, so that each test can set its own
 * rounds, hits, time limit and stored preferences. The constructor writes the preferences, creates
 * the whole object tree through one batch, wires the gameplay components to each other and commits
 * the batch last. The raw pointers it keeps let tests read the same objects the game code changes.
 * After that a test steps the world, turns the rifle with aimAt, presses the button with fire and
 * reads the outcome from the log, the preferences or the objects.
 */
#include "play/LevelFixture.h"

#include "platform/anim/AnimationGraph.h"
#include "play/CasingScript.h"
#include "play/FallDown.h"

namespace quorvel::test {

namespace {
// Templates made in code: a root object entry as a scene file would hold it.
TemplateRef templateOf(const std::string& name, Json root) {
    auto t = std::make_shared<Template>();
    t->name = name;
    t->file = "templates/" + name + ".json";
    t->root = std::move(root);
    TemplateRef ref;
    ref.asset = t;
    ref.name = name;
    return ref;
}
// The root entry holds just a name and no components, so plainTemplate("Broken") gives {"name":
// "Broken"}.
TemplateRef plainTemplate(const std::string& name) { return templateOf(name, Json{{"name", name}}); }
AssetRef<AudioClip> clipNamed(const std::string& name) {
    AssetRef<AudioClip> ref;
    ref.asset = AudioClip::silent(name, 0.5f);
    ref.name = name;
    return ref;
}
// A failed load does not stop the fixture: the message goes to the log and the component is handed
// a null controller.
void useController(AnimationController* a, const std::string& name) {
    std::string error;
    auto c = AnimationGraph::load(name, error);
    if (!c) logError("test fixture: ", error);
    a->setController(c);
}
// Ends by switching the object on whatever its state was before, so an object that has to start
// inactive must be switched off after this call.
Shape* box(SceneObject* o, Vec3 size = Vec3{1}, bool trigger = false) {
    o->setActive(false);  // fields first: the collider joins the physics world when enabled
    auto* c = o->addComponent<BoxShape>();
    c->size = size;
    c->isTrigger = trigger;
    o->setActive(true);
    return c;
}
}  // namespace

LevelFixture::LevelFixture(LevelSetup setup) {
    Assets::get().setRoot(QUORVEL_ASSETS_DIR);
    World& w = t.world();
    PhysicsWorld::of(w);
    PrefStore& prefs = t.prefs();
    prefs.writeInt("LevelSurvival", setup.storedLevel);
    prefs.writeInt("Vehicle", setup.vehicle);
    prefs.writeInt("UnlockedLevelSurvival", setup.unlocked);
    // With challengeLevel 0 the key stays unwritten, which is different from storing 0.
    if (setup.challengeLevel > 0) prefs.writeInt("LevelChallenge", setup.challengeLevel);

    ObjectBatch batch;
    auto make = [&](const std::string& name, SceneObject* parent = nullptr) {
        return w.createObject(name, parent, &batch);
    };
    SceneObject* music = make("GameplayMusic");
    music->addComponent<AudioSource>();

    SceneObject* canvas = make("Canvas");
    controls = make("Controls", canvas);
    SceneObject* timeObj = make("Time", canvas);
    timeText = timeObj->addComponent<Text>();
    ammoText = make("Ammo", canvas)->addComponent<Text>();
    fruitText = make("Fruit", canvas)->addComponent<Text>();
    SceneObject* cross = make("Crosshair", controls);
    cursor = cross->addComponent<Image>();
    complete = make("GameComplete", canvas);
    timeOver = make("TimeOverDialog", canvas);
    gameOver = make("GameOver", canvas);
    pauseMenu = make("PauseMenu", canvas);
    loading = make("Loading", canvas);
    slider = make("Slider", loading)->addComponent<Slider>();
    plusOne = make("PlusOne", canvas);
    // The objective dialogs are not in this list, so they stay switched on when the batch is
    // committed.
    for (SceneObject* o : {complete, timeOver, gameOver, pauseMenu, loading, plusOne}) o->setActive(false);
    for (int k = 0; k < setup.loadouts; ++k) objectives.push_back(make("Objective" + std::to_string(k + 1), canvas));

    SceneObject* sounds = make("Sounds");
    SceneObject* gameplayAudio = make("GameplayAudio", sounds);
    SceneObject* levelUp = make("LevelUpAudio", sounds);
    SceneObject* levelFailed = make("LevelFaieldAudio", sounds);
    levelUp->setActive(false);
    levelFailed->setActive(false);

    // Level objects in a row along +Z; person at the centre, targets beside it.
    SceneObject* levelsRoot = make("Levels");
    for (std::size_t i = 0; i < setup.levels.size(); ++i) {
        const LevelPlan& plan = setup.levels[i];
        SceneObject* level = make("Level" + std::to_string(i + 1), levelsRoot);
        // Every level gets the same spot, 20 units ahead of the origin, and starts switched off.
        // With two levels active at once their people and targets would overlap.
        level->setLocalPosition(Vec3{0, 0, 20});
        level->setActive(false);
        // The person has to be the first object made under the level, because person() returns
        // child(0).
        SceneObject* p = make("Person", level);
        p->setTag("candy");
        useController(p->addComponent<AnimationController>(), "Person");
        box(p, Vec3{0.6f, 1.8f, 0.6f});
        for (int k = 0; k < plan.breakables; ++k) {
            // Target names start again at 1 in each level, so a target can only be looked up under
            // its own level object, as target() does.
            SceneObject* target = make("Target" + std::to_string(k + 1), level);
            // Targets stand two units apart at height 1: k = 0 gives x = 2, k = 1 gives x = 4.
            target->setLocalPosition(Vec3{static_cast<float>(2 + 2 * k), 1, 0});
            box(target, Vec3{0.5f});
            auto* hc = target->addComponent<HealthController>();
            hc->health = plan.targetHealth;
            hc->PrefabObject = plainTemplate("Broken");
            hc->BreakPrefab = plainTemplate("Burst");
        }
        levelObjects.push_back(level);
    }
    // The prop sits outside the level objects, so switching levels on or off does not touch it.
    // Without the option fallProp stays null.
    if (setup.fallDownProp) {
        fallProp = make("Shelf");
        fallProp->setLocalPosition(Vec3{-5, 2, 20});
        fallProp->addComponent<FallDown>();
    }

    SceneObject* manager = make("AmmoManager");
    ammo = manager->addComponent<AmmoManager>();
    // These lists, levelTime and PrefabsLevel are all filled in the order of setup.levels, so
    // index 0 in each belongs to Level1. The hits needed come from plan.targets and the props
    // placed from plan.breakables, so a plan may ask for more hits than it has props.
    for (const LevelPlan& plan : setup.levels) {
        ammo->TotalCurrentAmmo.push_back(plan.rounds);
        ammo->TotalNoObjectToShoot.push_back(plan.targets);
    }

    SceneObject* rig = make("CameraRig");
    rig->setLocalPosition(Vec3{0, 1, 0});
    aim = rig->addComponent<AimRig>();
    aim->defaultYawLimit = Vec2{-180, 180};
    aim->defaultPitchLimit = Vec2{-89, 89};
    camera = rig->addComponent<Camera>();
    SceneObject* gun = make("Rifle", rig);
    rifleAnim = gun->addComponent<AnimationController>();
    useController(rifleAnim, "Rifle");
    // The nodes the rifle's clips move, where the scenes hold the art's model (an object with
    // "model:Rifle", which holds the file's top node "Rifle").
    SceneObject* pivot = make("pivot", make("Rifle", make("Rifle", make("Model", gun))));
    make("bolt", pivot);
    make("round", pivot);
    gun->addComponent<AudioSource>();
    SceneObject* muzzle = make("Muzzle", gun);
    muzzle->setLocalPosition(Vec3{0, 0, 0.8f});
    SceneObject* flash = make("Flash", gun);
    flash->addComponent<ParticleSystem>();
    SceneObject* spawn = make("CasingSpawn", gun);
    rifle = gun->addComponent<WeaponScript>();
    rifle->range = 200;
    rifle->damage = setup.damage;
    rifle->automatic = setup.automatic;
    rifle->shootPoint = muzzle;
    rifle->gunCamera = rig;
    rifle->shootCursor = cross;
    rifle->AmmoText = ammoText;
    rifle->FruitText = fruitText;
    rifle->CandyPrefab = plainTemplate("PersonHit");
    rifle->au_shot = clipNamed("shot");
    rifle->casing = templateOf("Casing", Json::parse(R"({"name": "Casing", "components": [
        {"type": "RigidBody", "useGravity": false}, {"type": "CasingScript"}]})"));
    rifle->casingSpawn = spawn;
    rifle->casingForce = Vec3{1, 1, 0};
    aim->rifle = rifle;

    SceneObject* fruitZone = make("FruitTrigger");
    // Ten units down and far from the levels at z = 20, so no object placed here starts inside the
    // trigger box.
    fruitZone->setLocalPosition(Vec3{0, -10, 0});
    box(fruitZone, Vec3{2}, true);
    trigger = fruitZone->addComponent<PlayerTriger>();
    // One fruit per objective dialog, with names repeating after three: k = 2 gives Fruit3 and k =
    // 3 gives Fruit1 again.
    for (int k = 0; k < setup.loadouts; ++k) trigger->Fruits.push_back(plainTemplate("Fruit" + std::to_string(k % 3 + 1)));
    trigger->PlusOne = plusOne;
    trigger->crack = fruitZone->addComponent<AudioSource>();
    trigger->crack->setClip(clipNamed("crack").asset);

    SceneObject* controller = make("GamePlay");
    controller->addComponent<AudioSource>();
    game = controller->addComponent<GamePlay>();
    for (const LevelPlan& plan : setup.levels) game->levelTime.push_back(plan.time);
    game->PauseMenu = pauseMenu;
    game->timeRemaning = timeText;
    game->click = clipNamed("click");
    game->GirlScarm = clipNamed("scream");
    game->Loading = loading;
    game->controls = controls;
    for (SceneObject* l : levelObjects) game->PrefabsLevel.emplace_back(l);
    game->GameComplete = complete;
    game->TimeOverDialog = timeOver;
    game->GameOver = gameOver;
    for (SceneObject* o : objectives) game->ObjectiveDialog.emplace_back(o);
    game->slider = slider;
    game->GameplayAudio = gameplayAudio;
    game->LevelUpAudio = levelUp;
    game->LevelFaieldAudio = levelFailed;

    // Both components get the same flag, from the same test that decided whether "LevelChallenge"
    // was stored, so they agree on the kind of level.
    game->levelFromChallenge = ammo->levelFromChallenge = setup.challengeLevel > 0;
    // Must stay last, so that the batch is handed over with every field above already set.
    w.commit(batch);
}

// k counts from 0 but level from 1: target(0, 2) finds "Target1" under levelObjects[1]. The index
// is unchecked, so level must lie between 1 and the number of levels.
SceneObject* LevelFixture::target(int k, int level) const {
    return levelObjects[static_cast<std::size_t>(level - 1)]->findChild("Target" + std::to_string(k + 1));
}

// Turns the rifle object itself and leaves the rig's yaw and pitch alone. The muzzle sits 0.8 in
// front of the rifle's origin and swings with it, so the first turn uses a muzzle position that is
// already out of date afterwards. The second turn measures from the new one, and what error
// remains is small for points far beyond that offset.
void LevelFixture::aimAt(const Vec3& point) {
    SceneObject& gun = rifle->object();
    const Vec3 from = rifle->shootPoint->position();
    gun.setRotation(lookRotation(point - from));
    // The muzzle moved with the rifle: correct once more for its offset.
    gun.setRotation(lookRotation(point - rifle->shootPoint->position()));
}

// Takes at least two frames, one with the button down and one with it up. The frame after the
// release always runs, even if no shot was fired, so the next call is seen as a new press.
void LevelFixture::fire() {
    t.input().feedKey("Mouse0", true);
    t.step();
    t.input().feedKey("Mouse0", false);
    // Let the fire-rate timer run down so the next press can shoot.
    do t.step();
    while (rifle->shotTimer > 0);
}

std::vector<std::string> LevelFixture::gameLines() const {
    std::vector<std::string> out;
    // rfind with position 0 tests only the start of the line, so a line with "error: " further in
    // is kept. The cast is there because this method is const and log() is reached through a
    // non-const world.
    for (const auto& l : const_cast<TestWorld&>(t).log().lines())
        if (l.rfind("error: ", 0) != 0 && l.rfind("warning: ", 0) != 0) out.push_back(l);
    return out;
}

}  // namespace quorvel::test
