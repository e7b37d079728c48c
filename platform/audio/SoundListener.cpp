/*
 * Adds the listener on enable; on disable it also copes with an audio system that is absent.
 */
#include "platform/audio/SoundListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"

namespace platform {

void SoundListener::OnEnable() { GetWorld().GetSystem<AudioSystem>().AddListener(this); }

void SoundListener::OnDisable() {
    if (AudioSystem* s = GetWorld().FindSystem<AudioSystem>()) s->RemoveListener(this);
}

}  // namespace platform
