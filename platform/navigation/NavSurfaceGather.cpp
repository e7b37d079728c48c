// Geometry of the scene's colliders for a surface build.
#include "platform/navigation/NavSurface.h"

namespace platform {

void NavSurface::GatherColliders(std::vector<NavSourceInput>& /*out*/) const {}

}  // namespace platform
