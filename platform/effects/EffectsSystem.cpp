#include "platform/effects/EffectsSystem.h"

#include <algorithm>

#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"

namespace platform {

namespace {

template <class T>
void AddTo(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item, bool running) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    if (running)
        *it = nullptr;  // closed after the pass
    else
        list.erase(it);
}

}  // namespace

EffectsSystem::EffectsSystem(World& world) : WorldSystem(world) {
    emitters_.reserve(64);
    trails_.reserve(16);
}

void EffectsSystem::Add(ParticleEmitter* emitter) { AddTo(emitters_, emitter); }
void EffectsSystem::Remove(ParticleEmitter* emitter) { RemoveFrom(emitters_, emitter, running_); }
void EffectsSystem::Add(TrailStrip* trail) { AddTo(trails_, trail); }
void EffectsSystem::Remove(TrailStrip* trail) { RemoveFrom(trails_, trail, running_); }

void EffectsSystem::OnAfterLateUpdate(float deltaTime) {
    running_ = true;
    Random& random = GetWorld().Rand();
    for (std::size_t i = 0, n = emitters_.size(); i < n; ++i)
        if (ParticleEmitter* e = emitters_[i]) e->Simulate(deltaTime, random);
    const double now = GetWorld().GetTime().time;
    for (std::size_t i = 0, n = trails_.size(); i < n; ++i)
        if (TrailStrip* t = trails_[i]) t->Sample(now);
    running_ = false;
    emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), nullptr), emitters_.end());
    trails_.erase(std::remove(trails_.begin(), trails_.end(), nullptr), trails_.end());
}

}  // namespace platform
