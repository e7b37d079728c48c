#pragma once
// Registers every physics component type so content files can name them.

namespace platform {

void RegisterPhysicsTypes();

}  // namespace platform
