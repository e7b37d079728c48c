#pragma once
// A particle system: emits particles from its object while playing and moves them, ready for drawing.
//
// Emitters advance in the effects pass after the late updates, by scaled frame time, with the world's
// seeded generator, so the same seed gives the same particles.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class Random;

/// What happens to the object once an emitter that does not loop has finished and its last particle died.
enum class EmitterStopAction { None, Disable, Destroy };

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::EmitterStopAction, "None", "Disable", "Destroy")

namespace platform {

struct Particle {
    Vec3 position{0.0f};  ///< world space
    Vec3 velocity{0.0f};  ///< m/s
    float age = 0.0f;     ///< seconds
    float lifetime = 1.0f;
    float size = 1.0f;
    Color color;
};

class ParticleEmitter final : public Component {
    PLATFORM_COMPONENT(ParticleEmitter)

    float duration = 5.0f;  ///< seconds of one emission cycle. [Limit: > 0]
    bool loop = true;
    bool playOnEnable = true;  ///< starts when the object is activated
    bool emissionEnabled = true;
    float emissionRate = 10.0f;  ///< particles per second. [Limit: >= 0]
    int burstCount = 0;          ///< particles emitted at once when a cycle starts. [Limit: >= 0]
    float startLifetime = 1.0f;  ///< seconds. [Limit: > 0]
    float startSpeed = 5.0f;     ///< m/s along the object's forward, spread by coneAngle
    float coneAngle = 25.0f;     ///< degrees from forward. [Limit: 0 .. 180]
    float startSize = 1.0f;
    Color startColor;
    float gravity = 0.0f;     ///< multiplier of 9.81 m/s² downward
    int maxParticles = 1000;  ///< [Limit: 1 .. 100000]
    EmitterStopAction stopAction = EmitterStopAction::None;

    static void Describe(auto& f) {
        f.Field("duration", &ParticleEmitter::duration)
            .Above(0)
            .Field("loop", &ParticleEmitter::loop)
            .Field("playOnEnable", &ParticleEmitter::playOnEnable)
            .Field("emissionEnabled", &ParticleEmitter::emissionEnabled)
            .Field("emissionRate", &ParticleEmitter::emissionRate)
            .AtLeast(0)
            .Field("burstCount", &ParticleEmitter::burstCount)
            .AtLeast(0)
            .Field("startLifetime", &ParticleEmitter::startLifetime)
            .Above(0)
            .Field("startSpeed", &ParticleEmitter::startSpeed)
            .Field("coneAngle", &ParticleEmitter::coneAngle)
            .Range(0, 180)
            .Field("startSize", &ParticleEmitter::startSize)
            .AtLeast(0)
            .Field("startColor", &ParticleEmitter::startColor)
            .Field("gravity", &ParticleEmitter::gravity)
            .Field("maxParticles", &ParticleEmitter::maxParticles)
            .Range(1, 100000)
            .Field("stopAction", &ParticleEmitter::stopAction);
    }

    /// Starts a cycle from time 0 (particles alive stay).
    void Play();
    /// Stops emitting; living particles finish unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Emitting (between Play and the end of a cycle that does not loop, or Stop).
    bool IsPlaying() const { return playing_; }
    /// Playing or with living particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    /// Emits count particles now, playing or not.
    void Emit(int count);
    /// Seconds into the current cycle.
    float Time() const { return time_; }
    const std::vector<Particle>& Particles() const { return particles_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    /// Particles emitted since the object was created.
    long long EmittedCount() const { return emitted_; }

    void OnEnable() override;
    void OnDisable() override;

    /// One step of the effects pass.
    void Simulate(float deltaTime, Random& random);

private:
    friend class EffectsSystem;
    void EmitOne(Random& random);

    int effectsSlot_ = -1;  ///< its place in the effects pass's list, -1 when not in it

    std::vector<Particle> particles_;
    float time_ = 0.0f;
    float emitDebt_ = 0.0f;
    long long emitted_ = 0;
    bool playing_ = false;
    bool ran_ = false;
};

}  // namespace platform
