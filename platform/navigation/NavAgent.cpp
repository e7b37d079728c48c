/*
 * Ties an agent to the navigation service and turns its public calls into requests that the
 * service carries out. SetDestination only records the point and marks it pending; HasPath,
 * PathStatus, RemainingDistance and SteeringTarget first call ResolvePending, so they do not
 * answer from a superseded path. The service, a friend of the class, works on the same private
 * state, and nav_ is checked before it is used.
 */
#include "platform/navigation/NavAgent.h"
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/Navigation.h"

namespace platform {

// An agent's object counts as a moving side for triggers, like one with a rigid body.
void NavAgent::OnEnable() {
    GetWorld().GetSystem<Navigation>().Register(*this);
    GetWorld().GetSystem<PhysicsWorld>().SetMovingObject(Owner(), true);
}

void NavAgent::OnDisable() {
    if (nav_ != nullptr) nav_->Unregister(*this);
    // FindSystem gives a pointer that may be null, so disabling also works in a world that has no
    // physics system at that moment.
    if (PhysicsWorld* physics = GetWorld().FindSystem<PhysicsWorld>()) physics->SetMovingObject(Owner(), false);
}

void NavAgent::OnDestroy() { OnDisable(); }

void NavAgent::ResolvePending() {
    if (nav_ != nullptr && pending_) nav_->ResolveDestination(*this);
}

bool NavAgent::SetDestination(const Vec3& target) {
    if (!NavPointValid(target)) {
        // The flag keeps a caller that repeats a bad target every frame from flooding the log; the
        // call still returns false each time.
        if (!loggedBadTarget_) {
            loggedBadTarget_ = true;
            Log::Error("NavAgent",
                       "<color=red>Destination is not a finite point in range</color> [" + Owner().Name() + "]");
        }
        return false;
    }
    if (!onMesh_ || nav_ == nullptr) return false;  // off the mesh: nothing to path from
    requested_ = target;
    hasDestination_ = true;
    pending_ = true;
    remainingValid_ = false;
    return true;
}

Vec3 NavAgent::Destination() const {
    if (!hasDestination_) return nextPosition_;
    // While a request is pending, target_ still belongs to the previous search, so the raw request
    // is returned instead.
    return status_ != NavPathStatus::Invalid && !pending_ ? target_ : requested_;
}

void NavAgent::ResetPath() {
    hasDestination_ = false;
    pending_ = false;
    arrived_ = false;
    status_ = NavPathStatus::Invalid;
    remainingValid_ = false;
    if (nav_ != nullptr && crowdIndex_ >= 0 && surface_ != nullptr) nav_->StopAgentPath(*this);
}

bool NavAgent::HasPath() {
    ResolvePending();
    return onMesh_ && hasDestination_ && status_ != NavPathStatus::Invalid;
}

NavPathStatus NavAgent::PathStatus() {
    ResolvePending();
    if (!onMesh_) return NavPathStatus::Invalid;  // the destination is kept for when it is back on a mesh
    return hasDestination_ ? status_ : NavPathStatus::Invalid;
}

float NavAgent::RemainingDistance() {
    ResolvePending();
    return nav_ != nullptr ? nav_->ComputeRemaining(*this) : 0.0f;
}

Vec3 NavAgent::SteeringTarget() {
    ResolvePending();
    return nav_ != nullptr ? nav_->ComputeSteeringTarget(*this) : nextPosition_;
}

void NavAgent::SetStopped(bool stopped) {
    if (!onMesh_) return;
    stopped_ = stopped;
}

void NavAgent::SetNextPosition(const Vec3& p) {
    if (!NavPointValid(p)) {
        Log::Error("NavAgent", "<color=red>Position is not a finite point in range</color> [" + Owner().Name() + "]");
        return;
    }
    // An agent waiting on a link is out of the crowd, so its position is stored directly instead
    // of being moved along the mesh.
    if (nav_ == nullptr || waitingOnLink_) {
        nextPosition_ = p;
        return;
    }
    nav_->MoveAgentTo(*this, p);
}

bool NavAgent::Warp(const Vec3& p) {
    if (!NavPointValid(p)) {
        Log::Error("NavAgent",
                   "<color=red>Warp target is not a finite point in range</color> [" + Owner().Name() + "]");
        return false;
    }
    if (nav_ == nullptr) return false;
    return nav_->WarpAgent(*this, p);
}

void NavAgent::CompleteOffMeshLink() {
    if (nav_ != nullptr) nav_->CompleteLink(*this);
}

}  // namespace platform
