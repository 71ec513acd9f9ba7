/*
 * Builds test worlds' ground, clips, sounds and templates in memory, so that tests need no asset
 * files. The builders are independent of each other and hand back either an object owned by the
 * world or a shared asset. SoundLog differs in that it hooks the start listener of AudioSource for
 * as long as it lives.
 */
#include "world/WorldFixture.h"

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxShape.h"

namespace quorvel::test {

SceneObject* ground(TestWorld& t, float half, bool bake) {
    SceneObject* g = t.create("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top face at y = 0.
    g->setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxShape>()->size = Vec3(2 * half, 1, 2 * half);
    if (bake) {
        // The source has to be on the ground before the bake, which collects its geometry from the
        // world.
        g->addComponent<NavMeshSource>();
        EXPECT_TRUE(NavWorld::of(t.world()).bake(t.world()).ok);
    }
    return g;
}

std::shared_ptr<const Motion> emptyMotion(const std::string& name, float seconds, bool loop) {
    auto m = std::make_shared<Motion>();
    m->name = name;
    m->length = seconds;
    m->loop = loop;
    return m;
}

Animation* addClips(SceneObject* o, const std::vector<std::string>& names, bool loop) {
    auto* a = o->addComponent<Animation>();
    a->playAutomatically = false;
    for (const auto& n : names) a->addClip(emptyMotion(n, 1, loop));
    return a;
}

AssetRef<AudioClip> audioClip(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->channels = 1;
    c->sampleRate = 22050;
    c->bitsPerSample = 16;
    c->length = seconds;
    // The cast drops any fraction: 0.5 seconds gives 11025 frames.
    c->frames = static_cast<std::uint64_t>(seconds * 22050);
    AssetRef<AudioClip> ref;
    ref.asset = c;
    ref.name = name;
    return ref;
}

AssetRef<Template> plainTemplate(const std::string& name) {
    auto tmpl = std::make_shared<Template>();
    tmpl->name = name;
    tmpl->file = "templates/" + name + ".json";
    tmpl->root = Json{{"name", name}};
    AssetRef<Template> ref;
    ref.asset = tmpl;
    ref.name = name;
    return ref;
}

// The listener keeps this and a reference to the world, so the world must outlive the log.
SoundLog::SoundLog(World& world) {
    AudioSource::setStartListener([this, &world](AudioSource& s, const std::shared_ptr<const AudioClip>& c, bool,
                                                 float) {
        // A start without a clip is still recorded, with an empty clip name.
        entries.push_back({s.object().name(), c ? c->name : std::string(), world.time().time});
    });
}

SoundLog::~SoundLog() { AudioSource::setStartListener({}); }

}  // namespace quorvel::test
