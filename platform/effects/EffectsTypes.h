#pragma once
// Registers the effects component types, so content files can name them.

namespace platform {

void RegisterEffectsTypes();

}  // namespace platform
