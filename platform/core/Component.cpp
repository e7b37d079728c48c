/*
 * Forwards component calls to the owning object and its world, which handles live state and
 * routines. GetTransform and GetWorld need an owner, while SetEnabled and IsActiveAndEnabled also
 * work without one.
 */
#include "platform/core/Component.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
World& Component::GetWorld() const { return owner_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component without an owner keeps the setting even though no
    // world is told.
    if (IsDestroyed() || owner_ == nullptr) return;
    owner_->GetWorld().UpdateLiveState(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !IsDestroyed() && owner_ != nullptr && owner_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine r, std::string_view name) {
    return GetWorld().StartRoutineFor(*this, std::move(r), name);
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopRoutine(std::string_view name) { GetWorld().StopRoutinesOf(this, name, true); }

void Component::StopAllRoutines() { GetWorld().StopRoutinesOf(this); }

}  // namespace platform
