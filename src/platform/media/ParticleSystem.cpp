/*
 * Emits and moves simple particles held in four parallel vectors, where one index means the same
 * particle in pos_, vel_, age_ and size_. play starts a cycle, and each simulate call first ages
 * and retires particles, then moves the rest, then emits new ones from the rate and the bursts.
 * Particles are in world space once emitted, so moving the object affects only later ones.
 * Emission can end before playback does: playing_ stays set until the last particle is gone.
 */
#include "platform/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentLog.h"
#include "platform/core/Random.h"

namespace quorvel {

// Parses into a local copy, so b keeps its old value when anything is wrong.
bool FieldCodec<ParticleBurst>::read(ParticleBurst& b, const Json& j, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("time") || !j.contains("count"))
        return ctx.error("expected {\"time\": seconds, \"count\": n}, got " + j.dump()), false;
    ParticleBurst out;
    if (!FieldCodec<float>::read(out.time, j["time"], ctx) || !FieldCodec<int>::read(out.count, j["count"], ctx))
        return false;
    if (out.time < 0 || out.count < 0) return ctx.error("burst time and count must not be negative"), false;
    if (out.count > ParticleSystem::kMaxParticles)
        return ctx.error("burst count " + std::to_string(out.count) + " is over the limit of " +
                         std::to_string(ParticleSystem::kMaxParticles)),
               false;
    b = out;
    return true;
}

QUORVEL_REGISTER_COMPONENT(ParticleSystem)

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& type) {
    type.field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate, FieldRange{0, kMaxParticles})
        .field("bursts", &ParticleSystem::bursts)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("spread", &ParticleSystem::spread)
        .field("gravity", &ParticleSystem::gravity)
        .field("maxParticles", &ParticleSystem::maxParticles, FieldRange{0, kMaxParticles})
        .state("playing", [](const ParticleSystem& p) { return p.isPlaying(); })
        .state("particleCount", [](const ParticleSystem& p) { return p.count(); })
        .op("play", &ParticleSystem::play)
        .op("stop", [](ParticleSystem& p) { p.stop(); })
        .op("pause", &ParticleSystem::pause)
        .op("clear", &ParticleSystem::clear)
        .op("emit", &ParticleSystem::emit)
        .check([](const ParticleSystem& p, CheckContext& ctx) {
            if (!(p.duration > 0)) ctx.error("ParticleSystem.duration must be above 0");
            if (p.emissionRate < 0) ctx.error("ParticleSystem.emissionRate must not be negative");
            if (!(p.lifetime > 0)) ctx.error("ParticleSystem.lifetime must be above 0");
            if (p.maxParticles < 0) ctx.error("ParticleSystem.maxParticles must not be negative");
        });
}

// The fixed low bits also keep the state from being 0, a value the xorshift in rand01 could never
// leave.
void ParticleSystem::onCreate() {
    // Each system draws from its own stream, seeded from the run's generator.
    rng_ = (static_cast<std::uint64_t>(Random::range(1, 0x7fffffff)) << 32) | 0x2545F491u;
}

// Uses the top 24 bits, as many as a float holds exactly, so the result can reach 0 but stays
// below 1.
float ParticleSystem::rand01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::play() {
    started_ = true;
    // Resuming from a pause keeps the cycle time and does not fire the time-0 bursts again.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    // Bursts at time 0 go off at once.
    for (const ParticleBurst& b : bursts)
        if (b.time == 0) emit(b.count);
}

// Without clearToo the live particles remain, and simulate goes on ageing and moving them until
// they expire.
void ParticleSystem::stop(bool clearToo) {
    playing_ = emitting_ = paused_ = false;
    if (clearToo) clear();
}

void ParticleSystem::pause() { paused_ = true; }

void ParticleSystem::clear() {
    pos_.clear();
    vel_.clear();
    age_.clear();
    size_.clear();
}

void ParticleSystem::emit(int n) {
    if (n < 0) {
        componentError(*this, "emit", "negative count ", n);
        return;
    }
    // The inner min keeps the unsigned subtraction from wrapping when maxParticles was lowered
    // below the current count. With a maximum of 100 and 90 alive, emit(25) has room for 10 and
    // silently drops the other 15.
    const std::size_t room = static_cast<std::size_t>(std::max(maxParticles, 0)) - std::min(count(), static_cast<std::size_t>(std::max(maxParticles, 0)));
    const std::size_t k = std::min(static_cast<std::size_t>(n), room);
    if (k == 0) return;
    const Vec3 origin = object().position();
    const Quat rot = object().rotation();
    const float cone = glm::radians(std::clamp(spread, 0.f, 180.f));
    const float cosMax = std::cos(cone);
    for (std::size_t i = 0; i < k; ++i) {
        // Uniform direction inside the cone around +Z.
        const float z = 1 - rand01() * (1 - cosMax);
        const float phi = rand01() * 6.2831853f;
        const float r = std::sqrt(std::max(0.f, 1 - z * z));
        const Vec3 dir = rot * Vec3(r * std::cos(phi), r * std::sin(phi), z);
        pos_.push_back(origin);
        vel_.push_back(dir * startSpeed);
        age_.push_back(0);
        size_.push_back(startSize);
    }
}

void ParticleSystem::simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Age and retire; the last particle fills each hole.
    const float life = lifetime;
    for (std::size_t i = 0; i < age_.size();) {
        age_[i] += dt;
        if (age_[i] >= life) {
            const std::size_t last = age_.size() - 1;
            pos_[i] = pos_[last];
            vel_[i] = vel_[last];
            age_[i] = age_[last];
            size_[i] = size_[last];
            pos_.pop_back();
            vel_.pop_back();
            age_.pop_back();
            size_.pop_back();
            // i stays put, because the particle just moved into this slot has not been aged yet in
            // this step.
            continue;
        }
        ++i;
    }
    // Runs before emission, so new particles stay at the origin with age 0 until the next step.
    const Vec3 g(0, -gravity * dt, 0);
    for (std::size_t i = 0; i < pos_.size(); ++i) {
        vel_[i] += g;
        pos_[i] += vel_[i] * dt;
    }
    if (emitting_) {
        const double t0 = cycleTime_;
        double t1 = t0 + dt;
        // The floor keeps the divisions and the fmod below away from a zero duration.
        const double len = std::max(duration, 1e-3f);
        // Emission stops at the end of a cycle that does not loop.
        const double emitEnd = looping ? t1 : std::min(t1, len);
        // The fraction is carried over, so low rates still emit. At rate 10 and steps of 0.016
        // each step adds 0.16; the seventh reaches 1.12, emits one particle and keeps 0.12.
        emitCarry_ += std::max(0.0, emitEnd - t0) * std::max(emissionRate, 0.f);
        const double whole = std::floor(emitCarry_);
        emitCarry_ -= whole;
        // The cap keeps the conversion to int in range; emit then limits the number to the room
        // left.
        emit(static_cast<int>(std::min(whole, 1e6)));
        for (const ParticleBurst& b : bursts) {
            // Burst times are per cycle: count the cycles whose burst this step crossed.
            const double first = std::floor((t0 - b.time) / len) + 1;
            const double last = std::floor((t1 - b.time) / len);
            // A burst fires when its time lies after t0 and up to t1, so adjoining steps do not
            // fire it twice. With a cycle of 2 and a burst at 0.5, a step from 0.4 to 0.6 gives
            // first 0 and last 0, hence one burst; for a time-0 burst at t0 = 0, first is already
            // 1. The max drops cycles before the first.
            for (double k = std::max(first, 0.0); k <= last; ++k) {
                if (!looping && k > 0) break;
                emit(b.count);  // time-0 bursts of the first cycle went off in play()
            }
        }
        if (!looping && t1 >= len) emitting_ = false;
        // Looping keeps the part beyond the cycle end, so the rhythm does not drift with the step
        // size.
        cycleTime_ = looping && t1 >= len ? std::fmod(t1, len) : t1;
    }
    if (playing_ && !emitting_ && count() == 0) playing_ = false;
}

}  // namespace quorvel
