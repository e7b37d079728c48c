/*
 * Calls TypeOf for the two audio components and discards the returned type descriptions.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/SoundListener.h"
#include "platform/audio/SoundSource.h"

namespace platform {

void RegisterAudioTypes() {
    TypeOf<SoundSource>();
    TypeOf<SoundListener>();
}

}  // namespace platform
