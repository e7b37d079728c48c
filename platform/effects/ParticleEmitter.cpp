/*
 * Spawns, moves and retires particles for one emitter. Enabling joins the effects pass, which
 * calls Simulate each frame; that ages the living particles, emits new ones while playing, and
 * finally applies the stop action. Timed emission, bursts and direct Emit calls all end in
 * EmitOne, which enforces the particle cap.
 */
#include "platform/effects/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/EffectsSystem.h"

namespace platform {

namespace {
constexpr int kParticleLimit = 100000;
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleEmitter::OnEnable() {
    GetWorld().GetSystem<EffectsSystem>().Add(this);
    if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
    playing_ = false;
    particles_.clear();
    if (EffectsSystem* s = GetWorld().FindSystem<EffectsSystem>()) s->Remove(this);
}

void ParticleEmitter::Play() {
    particles_.reserve(static_cast<std::size_t>(std::clamp(maxParticles, 1, kParticleLimit)));
    playing_ = true;
    ran_ = true;
    time_ = 0.0f;
    emitDebt_ = 0.0f;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleEmitter::Emit(int count) {
    Random& random = GetWorld().Rand();
    for (int i = 0; i < count; ++i) EmitOne(random);
}

void ParticleEmitter::EmitOne(Random& random) {
    // At the cap the particle is skipped and not counted; the caller's debt is still spent, so no
    // backlog bursts out later.
    if (static_cast<int>(particles_.size()) >= std::clamp(maxParticles, 1, kParticleLimit)) return;
    Transform& t = GetTransform();
    // A direction inside the cone about the object's forward.
    const float spread = Clamp(coneAngle, 0.0f, 180.0f);
    Quat tilt = AngleAxis(random.Range(0.0f, spread), kVec3Right);
    Quat roll = AngleAxis(random.Range(0.0f, 360.0f), kVec3Forward);
    // Applied right to left: tilt away from forward, roll around forward, then turn into the
    // object's rotation.
    Vec3 direction = t.Rotation() * (roll * (tilt * kVec3Forward));
    Particle p;
    p.position = t.Position();
    p.velocity = direction * startSpeed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.color = startColor;
    particles_.push_back(p);
    ++emitted_;
}

void ParticleEmitter::Simulate(float deltaTime, Random& random) {
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(deltaTime > 0.0f)) return;
    // Age and move
    for (Particle& p : particles_) {
        p.age += deltaTime;
        p.velocity.y -= gravity * kGravity * deltaTime;
        p.position += p.velocity * deltaTime;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());

    // Emit
    if (playing_) {
        const float cycle = duration > 0.0f ? duration : 1.0f;
        // A single cycle emits only for the time it has left: at 4.99 s of 5 s, a 0.02 s frame
        // counts as 0.01 s.
        float step = loop ? deltaTime : std::min(deltaTime, cycle - time_);
        if (emissionEnabled && emissionRate > 0.0f) {
            // Fractions carry over between frames. At 10 per second and 0.016 s frames, the debt
            // grows by 0.16, reaches 1.12 on the seventh frame, emits one particle and keeps 0.12.
            emitDebt_ += emissionRate * step;
            // (the tolerance keeps rounding of the frame time from losing the cycle's last particle)
            while (emitDebt_ >= 1.0f - 1e-3f) {
                emitDebt_ -= 1.0f;
                EmitOne(random);
            }
        }
        time_ += deltaTime;
        if (time_ >= cycle) {
            if (loop) {
                // Keeps the overshoot, so 5.02 s of a 5 s cycle resumes at 0.02 s. A step spanning
                // several cycles still gives one burst.
                time_ = std::fmod(time_, cycle);
                if (burstCount > 0)
                    for (int i = 0; i < burstCount; ++i) EmitOne(random);
            } else {
                time_ = cycle;
                playing_ = false;
            }
        }
    }

    // A finished effect may take its object away
    if (ran_ && !playing_ && particles_.empty() && stopAction != EmitterStopAction::None) {
        // Cleared first so the action happens once per Play.
        ran_ = false;
        if (stopAction == EmitterStopAction::Destroy)
            GetWorld().Destroy(&Owner());
        else
            Owner().SetActive(false);
    }
}

}  // namespace platform
