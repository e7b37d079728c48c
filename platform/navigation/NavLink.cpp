/*
 * Registers the link with the navigation service while it is enabled and transforms its local end
 * points on every call, so they follow the object when it moves.
 */
#include "platform/navigation/NavLink.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/Navigation.h"

namespace platform {

void NavLink::OnEnable() { GetWorld().GetSystem<Navigation>().Register(*this); }

void NavLink::OnDisable() {
    if (nav_ != nullptr) nav_->Unregister(*this);
    nav_ = nullptr;
}

void NavLink::OnDestroy() { OnDisable(); }

Vec3 NavLink::WorldStart() const { return GetTransform().TransformPoint(start); }
Vec3 NavLink::WorldEnd() const { return GetTransform().TransformPoint(end); }

}  // namespace platform
