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
    /// The pass's list: items in the order they were added, a removed one leaving a hole (null) until the list
    /// is closed up after a pass, or when holes outnumber the items. Each item knows its place, so adding and
    /// removing cost the same however many there are (pooled effects are switched on and off many times a
    /// frame).
    template <class T>
    struct List {
        std::vector<T*> items;
        std::size_t holes = 0;
        void Add(T* item);
        void Remove(T* item, bool running);
        void Close();
    };
    List<ParticleEmitter> emitters_;
    List<TrailStrip> trails_;
    bool running_ = false;
};

}  // namespace platform
