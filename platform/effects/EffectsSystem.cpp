/*
 * Keeps the enabled emitters and trails in two lists and steps them once per frame, emitters
 * first. Stepping an item can remove it or others, so removal only blanks the slot, and the lists
 * are closed up once both loops are done.
 */
#include "platform/effects/EffectsSystem.h"

#include <algorithm>

#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"

namespace platform {

template <class T>
void EffectsSystem::List<T>::Add(T* item) {
    const auto slot = static_cast<std::size_t>(item->effectsSlot_);
    // The slot is trusted only if the list really holds this item there, which makes a second Add
    // harmless.
    if (item->effectsSlot_ >= 0 && slot < items.size() && items[slot] == item) return;
    item->effectsSlot_ = static_cast<int>(items.size());
    items.push_back(item);
}

template <class T>
void EffectsSystem::List<T>::Remove(T* item, bool running) {
    const auto slot = static_cast<std::size_t>(item->effectsSlot_);
    if (item->effectsSlot_ < 0 || slot >= items.size() || items[slot] != item) return;
    items[slot] = nullptr;
    item->effectsSlot_ = -1;
    ++holes;
    // Closing up moves items to other slots, so it must wait while a pass is indexing the list.
    // Outside a pass, 33 holes among 65 slots trigger it, 33 among 66 do not.
    if (!running && holes > 32 && holes * 2 > items.size()) Close();
}

template <class T>
void EffectsSystem::List<T>::Close() {
    if (holes == 0) return;
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    // Every survivor may have shifted, and Remove finds items by this number.
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->effectsSlot_ = static_cast<int>(i);
    holes = 0;
}

EffectsSystem::EffectsSystem(World& world) : WorldSystem(world) {
    emitters_.items.reserve(64);
    trails_.items.reserve(16);
}

void EffectsSystem::Add(ParticleEmitter* emitter) { emitters_.Add(emitter); }
void EffectsSystem::Remove(ParticleEmitter* emitter) { emitters_.Remove(emitter, running_); }
void EffectsSystem::Add(TrailStrip* trail) { trails_.Add(trail); }
void EffectsSystem::Remove(TrailStrip* trail) { trails_.Remove(trail, running_); }

void EffectsSystem::OnAfterLateUpdate(float deltaTime) {
    running_ = true;
    Random& random = GetWorld().Rand();
    // Items added during the pass wait for the next one.
    for (std::size_t i = 0, n = emitters_.items.size(); i < n; ++i)
        if (ParticleEmitter* e = emitters_.items[i]) e->Simulate(deltaTime, random);
    const double now = GetWorld().GetTime().time;
    for (std::size_t i = 0, n = trails_.items.size(); i < n; ++i)
        if (TrailStrip* t = trails_.items[i]) t->Sample(now);
    running_ = false;
    emitters_.Close();
    trails_.Close();
}

}  // namespace platform
