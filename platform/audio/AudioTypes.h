#pragma once
// Registers the audio component types, so content files can name them.

namespace platform {

void RegisterAudioTypes();

}  // namespace platform
