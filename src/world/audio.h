#pragma once
// audio: the grinding stone's sound, sparks and stone animation. Hummer (a
// strike) and Grinding (a grinding run) are routines that clip events or
// buttons start.
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioClip.h"

namespace quorvel {

class ParticleSystem;

class audio : public Component {
    QUORVEL_COMPONENT(audio, Component)
public:
    Ref<SceneObject> GrindingStone;  // plays "NoGrinding" and "grindingIdle"
    Ref<ParticleSystem> spakles;     // the sparks
    std::vector<AssetRef<AudioClip>> clips;  // strike sounds
    AssetRef<AudioClip> grindingSound;       // the looping grinding noise

    static constexpr float kSparkRate = 40;

    void onStart() override;
    Routine Hummer();
    Routine Grinding();

private:
    void setSparks(float rate);
    void playStone(std::string_view clip);
    bool reportedNoClips_ = false;
};

}  // namespace quorvel
