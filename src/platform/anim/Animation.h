#pragma once
// Plays clips by name without a controller: play, cross-fade, stop, is playing.
// Clips that do not loop stop at their end. Clip events fire as with the animator.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/MotionPlayback.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"

namespace quorvel {

// How a clip plays past its end: Default follows the clip's own loop flag; Once stops
// it there; Loop starts it over; ClampForever holds the last frame and keeps playing.
enum class WrapMode { Default, Once, Loop, ClampForever };

template <>
struct EnumTraits<WrapMode> {
    static constexpr std::array entries{std::pair{WrapMode::Default, "default"}, std::pair{WrapMode::Once, "once"},
                                        std::pair{WrapMode::Loop, "loop"},
                                        std::pair{WrapMode::ClampForever, "clampForever"}};
};

class Animation : public Component, public Animated {
    QUORVEL_COMPONENT(Animation, Component)
public:
    AssetRef<Motion> clip;                  // the default clip
    std::vector<AssetRef<Motion>> clips;    // every clip it can play by name
    bool playAutomatically = true;

    // Unknown clip names give an error line; the call ends.
    void play(std::string_view name);
    void play() { play(clip ? clip.name : std::string()); }
    void crossFade(std::string_view name, float duration = 0.3f);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    void addClip(std::shared_ptr<const Motion> motion);

    // Per clip, kept while the clip is stopped and restarted. Unknown names give an
    // error line; a negative or non-finite speed too.
    void setSpeed(std::string_view name, float speed);
    float speed(std::string_view name) const;
    void setWrapMode(std::string_view name, WrapMode mode);
    WrapMode wrapMode(std::string_view name) const;

    void advance(float dt) override;


private:
    struct Playing {
        std::shared_ptr<const Motion> motion;
        double time = 0;
        bool fresh = true;
        float weight = 1, target = 1, rate = 0;  // rate: weight change per second
    };
    void onStart() override {
        if (playAutomatically && clip) play();
    }
    void onEnable() override { AnimationSystem::of(world()).add(*this, *this); }
    void onDisable() override { AnimationSystem::of(world()).remove(*this); }
    std::shared_ptr<const Motion> find(std::string_view op, std::string_view name);
    struct ClipSettings {
        std::string name;
        float speed = 1;
        WrapMode wrap = WrapMode::Default;
    };
    ClipSettings* settingsFor(const Motion& m, bool create);
    const ClipSettings* settingsFor(std::string_view name) const;
    bool loops(const Motion& m) const;
    std::vector<ClipSettings> settings_;

    std::vector<Playing> playing_;
    std::vector<float> factors_;  // advance's blend factors
    MotionBinder binder_;
    std::vector<FiredEvent> events_;
};

}  // namespace quorvel
