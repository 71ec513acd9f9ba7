#pragma once
// A CPU particle system: continuous emission per second, timed bursts, each
// particle with a lifetime, a start speed along a cone around the object's
// forward axis, a start size and gravity. Particles live in world space.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Time.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace quorvel {

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
};

template <>
struct FieldCodec<ParticleBurst> {
    static bool read(ParticleBurst& b, const Json& j, FieldContext& ctx);
    static Json write(const ParticleBurst& b) { return Json{{"time", b.time}, {"count", b.count}}; }
};

class ParticleSystem : public Component {
    QUORVEL_COMPONENT(ParticleSystem, Component)
public:
    // The most particles scene data may ask for (maxParticles, a burst, per second).
    static constexpr int kMaxParticles = 100000;

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;        // one cycle, seconds
    float emissionRate = 10;   // particles per second
    std::vector<ParticleBurst> bursts;
    float lifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    float spread = 25;         // cone half-angle, degrees
    float gravity = 0;         // m/s² downwards
    int maxParticles = 1000;

    void play();
    // Stops emitting; live particles finish their lives unless `clear`.
    void stop(bool clear = false);
    void pause();
    void clear();
    // Emits `count` particles now (capped at maxParticles).
    void emit(int count);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isAlive() const { return emitting_ || count() > 0; }
    std::size_t count() const { return age_.size(); }
    double systemTime() const { return cycleTime_; }

    // One simulation step; the frame calls it after onFrame with the game time step.
    void simulate(float dt);

    // Read-only views for the renderer; valid until the next simulate.
    const std::vector<Vec3>& positions() const { return pos_; }
    const std::vector<float>& sizes() const { return size_; }


private:
    void onCreate() override;
    void onEnable() override {
        if (playOnAwake && !started_) play();
    }
    void onAfterFrame() override { simulate(time().delta); }
    float rand01();

    std::vector<Vec3> pos_, vel_;
    std::vector<float> age_, size_;
    bool playing_ = false, paused_ = false, emitting_ = false, started_ = false;
    double cycleTime_ = 0;
    double emitCarry_ = 0;
    std::uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace quorvel
