/*
 * Plays the sound, sparks and stone animation of a grinding stone through two timed routines that
 * switch effects on, wait, and switch them off. Both use the AudioSource on this object and the
 * same spark emitter. If the source is already playing, a routine leaves the sound alone but still
 * runs its sparks.
 */
#include "world/audio.h"

#include "platform/anim/Animation.h"
#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioSource.h"
#include "platform/media/ParticleSystem.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(audio)

void audio::describe(TypeBuilder<audio>& t) {
    t.field("GrindingStone", &audio::GrindingStone)
        .field("spakles", &audio::spakles)
        .field("clips", &audio::clips)
        .field("grindingSound", &audio::grindingSound);
    t.op("Hummer", &audio::Hummer).op("Grinding", &audio::Grinding);
}

void audio::setSparks(float rate) {
    if (ParticleSystem* p = spakles.get()) p->emissionRate = rate;
}

void audio::playStone(std::string_view clip) {
    SceneObject* stone = GrindingStone.get();
    if (Animation* a = stone ? stone->getComponent<Animation>() : nullptr) a->play(clip);
}

void audio::onStart() {
    playStone("NoGrinding");
    setSparks(0);
}

Routine audio::Hummer() {
    AudioSource* source = getComponent<AudioSource>();
    if (clips.empty()) {
        // A strike with no strike sounds would pick from an empty list.
        if (!reportedNoClips_) componentError(*this, "Hummer", "clips is empty; no strike plays");
        reportedNoClips_ = true;
        // Leaving here skips the sparks as well as the sound.
        co_return;
    }
    if (source && !source->isPlaying()) {
        // Grinding sets loop to true on the same source, so it has to be reset or a strike would
        // repeat.
        source->loop = false;
        source->setClip(clips[static_cast<std::size_t>(Random::range(0, static_cast<int>(clips.size())))].asset);
        source->play();
    }
    setSparks(kSparkRate);
    co_await seconds(0.2);
    setSparks(0);
}

Routine audio::Grinding() {
    AudioSource* source = getComponent<AudioSource>();
    if (source && !source->isPlaying()) {
        source->loop = true;
        source->setClip(grindingSound.asset);
        source->play();
    }
    playStone("grindingIdle");
    setSparks(kSparkRate);
    // Sparks last 1.2 seconds, while the stone and the sound go on for 1.2 + 2.1 = 3.3 seconds in
    // total.
    co_await seconds(1.2);
    setSparks(0);
    co_await seconds(2.1);
    playStone("NoGrinding");
    // The source may have gone with its object while this run waited.
    if (AudioSource* s = getComponent<AudioSource>()) s->stop();
}

}  // namespace quorvel
