#pragma once
// Builders shared by the village character tests: a baked ground, clips and
// templates made in memory, a counter of sounds started.
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/anim/Motion.h"
#include "platform/core/Assets.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/scene/Template.h"
#include "support/TestWorld.h"

namespace quorvel::test {

inline constexpr double kDt = 0.02;

// A flat box ground of `half` × 2 on a side, on the navigation mesh when `bake`.
SceneObject* ground(TestWorld& t, float half, bool bake);

// A clip of `seconds` that animates nothing (only its name and length matter here).
std::shared_ptr<const Motion> emptyMotion(const std::string& name, float seconds = 1, bool loop = false);
Animation* addClips(SceneObject* o, const std::vector<std::string>& names, bool loop = false);

AssetRef<AudioClip> audioClip(const std::string& name, float seconds = 0.5f);
AssetRef<Template> plainTemplate(const std::string& name);

// Records every sound a source starts while it lives.
struct SoundLog {
    struct Entry {
        std::string source, clip;
        double time;
    };
    std::vector<Entry> entries;
    explicit SoundLog(World& world);
    ~SoundLog();
};

}  // namespace quorvel::test
