/*
 * Adds up frame time until a randomly drawn gap has passed, then plays a randomly chosen clip
 * through the AudioSource on the same object. PlaySound takes the same path through playElement
 * but leaves the timer alone, so a call on demand does not delay the next timed one.
 */
#include "world/AnimalSounds.h"

#include "platform/core/Format.h"

#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/media/AudioSource.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AnimalSounds)

void AnimalSounds::describe(TypeBuilder<AnimalSounds>& t) {
    t.field("sounds", &AnimalSounds::sounds)
        .field("timeBetweenSounds", &AnimalSounds::timeBetweenSounds)
        .field("timer", &AnimalSounds::timer)
        .field("minTime", &AnimalSounds::minTime)
        .field("maxTime", &AnimalSounds::maxTime);
    t.op("PlaySound", &AnimalSounds::PlaySound);
    t.check([](const AnimalSounds& a, CheckContext& ctx) {
        if (a.sounds.size() < 3)
            ctx.error("sounds: " + std::to_string(a.sounds.size()) +
                      " clips; the calls are elements 1 and 2, so at least three are needed");
        if (a.minTime > a.maxTime)
            ctx.error("minTime: " + formatText("{}", a.minTime) + " is above maxTime " + formatText("{}", a.maxTime));
    });
}

void AnimalSounds::onFrame() {
    // Drawn every frame, even when nothing is due; moving it into the branch would change how many
    // numbers are taken from Random.
    const int r = Random::range(1, 3);
    timer += time().delta;
    // With both fields at their default 0 the first call comes on the first frame, and only then
    // is a gap drawn from minTime and maxTime. The timer restarts at 0, so time beyond the gap is
    // not carried over.
    if (timeBetweenSounds <= timer) {
        playElement(r, "Update");
        timer = 0;
        timeBetweenSounds = Random::range(minTime, maxTime);
    }
}

void AnimalSounds::PlaySound() { playElement(Random::range(1, 3), "PlaySound"); }

void AnimalSounds::playElement(int r, std::string_view op) {
    AudioSource* source = getComponent<AudioSource>();
    // Fewer than three clips is broken data even when element r happens to exist.
    const bool listShort = sounds.size() < 3 || static_cast<std::size_t>(r) >= sounds.size();
    if (listShort || !source) {
        // One flag covers both causes and both callers, so only the first failure is logged; a
        // short list is named ahead of a missing source.
        if (!reported_)
            componentError(*this, op,
                           listShort ? "sounds holds " + std::to_string(sounds.size()) +
                                           " clips; the calls need three, nothing plays"
                                     : std::string("no AudioSource on the object; nothing plays"));
        reported_ = true;
        return;
    }
    // Replaces whatever clip the source held before.
    source->setClip(sounds[static_cast<std::size_t>(r)].asset);
    source->play();
}

}  // namespace quorvel
