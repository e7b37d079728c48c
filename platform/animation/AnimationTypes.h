#pragma once
// Registers the animation component types, so content files can name them.

namespace platform {

void RegisterAnimationTypes();

}  // namespace platform
