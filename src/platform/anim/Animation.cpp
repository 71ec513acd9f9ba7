/*
 * Plays named clips and blends the ones that overlap. Starting, fading and stopping edit only the
 * list of playing entries; advance then moves each entry's time and weight, applies the poses in
 * list order, drops entries that are done and fires the clip events last. Speed and wrap mode sit
 * in a separate list keyed by the motion's own name, so they outlast the entries and are looked up
 * again each frame.
 */
#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Animation)

void Animation::describe(TypeBuilder<Animation>& type) {
    type.field("clip", &Animation::clip)
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .state("playing",
               [](const Animation& a) {
                   Json list = Json::array();
                   for (const Playing& p : a.playing_)
                       list.push_back({{"clip", p.motion->name},
                                       {"time", p.time},
                                       {"weight", p.weight},
                                       {"speed", a.speed(p.motion->name)},
                                       {"wrap", enumName(a.wrapMode(p.motion->name))}});
                   return list;
               })
        .op("play", [](Animation& a, std::string name) { a.play(name); })
        .op("playDefault", [](Animation& a) { a.play(); })
        .op("crossFade", [](Animation& a, std::string name) { a.crossFade(name); })
        .op("stop", [](Animation& a) { a.stop(); });
}

// The name is read before the motion is moved into the reference; after the move the pointer is
// empty.
void Animation::addClip(std::shared_ptr<const Motion> motion) {
    AssetRef<Motion> ref;
    ref.name = motion ? motion->name : std::string();
    ref.asset = std::move(motion);
    clips.push_back(std::move(ref));
}

// Matches either the reference's name or the motion's own name, and tries the default clip before
// the list, so the default wins when both match.
std::shared_ptr<const Motion> Animation::find(std::string_view op, std::string_view name) {
    if (clip && (clip.name == name || clip->name == name)) return clip.asset;
    for (const auto& c : clips)
        if (c && (c.name == name || c->name == name)) return c.asset;
    componentError(*this, op, "no clip named '", name, "'");
    return nullptr;
}

// The pointer goes into settings_, where a later push_back can move the elements, so callers use
// it at once and don't keep it. Without create, an unknown clip gives null.
Animation::ClipSettings* Animation::settingsFor(const Motion& m, bool create) {
    for (ClipSettings& c : settings_)
        if (c.name == m.name) return &c;
    if (!create) return nullptr;
    settings_.push_back({m.name});
    return &settings_.back();
}

const Animation::ClipSettings* Animation::settingsFor(std::string_view name) const {
    for (const ClipSettings& c : settings_)
        if (c.name == name) return &c;
    return nullptr;
}

// An explicit wrap mode overrides the motion's loop flag: Once and ClampForever both stop a
// looping motion from looping, and only Default asks the flag.
bool Animation::loops(const Motion& m) const {
    const ClipSettings* c = settingsFor(m.name);
    const WrapMode w = c ? c->wrap : WrapMode::Default;
    return w == WrapMode::Loop || (w == WrapMode::Default && m.loop);
}

void Animation::setSpeed(std::string_view name, float value) {
    auto m = find("setSpeed", name);
    if (!m) return;
    if (!(std::isfinite(value) && value >= 0)) {
        componentError(*this, "setSpeed", "clip '", name, "': speed ", value, " must be zero or more and finite");
        return;
    }
    settingsFor(*m, true)->speed = value;
}

float Animation::speed(std::string_view name) const {
    const ClipSettings* c = settingsFor(name);
    return c ? c->speed : 1.f;
}

void Animation::setWrapMode(std::string_view name, WrapMode mode) {
    if (auto m = find("setWrapMode", name)) settingsFor(*m, true)->wrap = mode;
}

WrapMode Animation::wrapMode(std::string_view name) const {
    const ClipSettings* c = settingsFor(name);
    return c ? c->wrap : WrapMode::Default;
}

// Replaces everything that plays with one entry at time 0 and full weight, so playing the current
// clip again restarts it. An unknown name leaves the list as it was.
void Animation::play(std::string_view name) {
    auto m = find("play", name);
    if (!m) return;
    playing_.clear();
    playing_.push_back({m});
}

void Animation::crossFade(std::string_view name, float duration) {
    auto m = find("crossFade", name);
    if (!m) return;
    if (duration <= 0) return play(name);
    // Already the one clip at full weight: nothing to fade, nothing restarts.
    for (const Playing& p : playing_)
        if (p.motion == m && p.weight >= 1 && p.target >= 1) return;
    // Weight moves linearly: a duration of 0.25 gives a rate of 4 per second, so a frame of 0.05 s
    // moves it by 0.2.
    const float rate = 1 / duration;
    bool found = false;
    for (Playing& p : playing_) {
        const bool mine = p.motion == m;
        found = found || mine;
        // A clip already in the list keeps its time and weight and only changes direction, so
        // going back to a clip that is fading out does not jump.
        p.target = mine ? 1.f : 0.f;
        p.rate = rate;
    }
    if (!found) playing_.push_back({m, 0, true, 0, 1, rate});
}

void Animation::stop() { playing_.clear(); }

void Animation::stop(std::string_view name) {
    std::erase_if(playing_, [&](const Playing& p) { return p.motion->name == name; });
}

bool Animation::isPlaying() const { return !playing_.empty(); }

// A clip that is fading out has target 0 and no longer counts here, though the overload without a
// name still counts it.
bool Animation::isPlaying(std::string_view name) const {
    for (const Playing& p : playing_)
        if (p.motion->name == name && p.target > 0) return true;
    return false;
}

void Animation::advance(float dt) {
    if (playing_.empty()) return;
    events_.clear();
    for (Playing& p : playing_) {
        const double t0 = p.time;
        p.time += static_cast<double>(dt) * speed(p.motion->name);
        if (p.weight > 0) collectEvents(*p.motion, t0, p.time, p.fresh, loops(*p.motion), events_);
        p.fresh = false;
        if (p.weight != p.target) {
            const float step = p.rate * dt;
            // The clamp lands exactly on the target, which the exact comparisons here and in the
            // removal below rely on.
            p.weight = p.weight < p.target ? std::min(p.target, p.weight + step) : std::max(p.target, p.weight - step);
        }
    }
    // Lerp factors that leave each clip its weight in the result (normalised past a total of 1).
    float total = 0;
    for (const Playing& p : playing_) total += p.weight;
    const float norm = total > 1 ? total : 1.f;
    float later = 0;  // weight of the clips after this one
    std::vector<float>& factor = factors_;  // kept between frames: a settled frame allocates nothing
    factor.resize(playing_.size());
    for (std::size_t i = playing_.size(); i-- > 0;) {
        const float w = playing_[i].weight / norm;
        // Worked backwards because each later lerp shrinks what earlier ones left. Weights 0.25
        // and 0.75 give factors 1 and 0.75: the first clip is applied fully, then the second takes
        // three quarters. The threshold avoids dividing by nearly zero when later clips already
        // cover everything.
        factor[i] = 1 - later > 1e-6f ? w / (1 - later) : 1.f;
        later += w;
    }
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        const Playing& p = playing_[i];
        applyMotion(binder_.bind(*this, p.motion), p.motion->clipTime(p.time, loops(*p.motion)), std::min(factor[i], 1.f));
    }
    // Runs after the poses, so a clip that ends in this frame still gets its last pose applied. A
    // clip just fading in also has weight 0, but its target of 1 keeps it.
    std::erase_if(playing_, [this](const Playing& p) {
        if (p.target == 0 && p.weight == 0) return true;
        if (loops(*p.motion) || wrapMode(p.motion->name) == WrapMode::ClampForever) return false;
        return p.time >= p.motion->length;
    });
    // Handlers may call play or stop and so change playing_, which is why they run after the last
    // loop over it and from a local list.
    if (!events_.empty()) {
        const std::vector<FiredEvent> fired = std::move(events_);
        events_.clear();
        dispatchEvents(*this, fired);
    }
}

}  // namespace quorvel
