#pragma once
// The effects service: advances particle emitters and trails after the late updates.

#include <vector>

#include "platform/core/World.h"

namespace platform {

class ParticleEmitter;
class TrailStrip;

class EffectsSystem final : public WorldSystem {
public:
    explicit EffectsSystem(World& world);

    SystemOrder Order() const override { return SystemOrder::Effects; }
    void OnAfterLateUpdate(float deltaTime) override;

    void Add(ParticleEmitter* emitter);
    void Remove(ParticleEmitter* emitter);
    void Add(TrailStrip* trail);
    void Remove(TrailStrip* trail);

private:
    std::vector<ParticleEmitter*> emitters_;
    std::vector<TrailStrip*> trails_;
    bool running_ = false;
};

}  // namespace platform
