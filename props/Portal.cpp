/*
 * Teleports a player who enters the trigger, then rests. OnUpdate counts the time since the last
 * transfer, Armed compares it with kCooldown, and OnTriggerEnter resets it here and on the portals
 * around the destination.
 */
#include "props/Portal.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

using namespace platform;

// Armed needs more than kCooldown, so the portal becomes ready at its first update with a positive
// time step.
void Portal::OnEnable() { portalTimeout = kCooldown; }

BoxCollider* Portal::Box() const { return Owner().GetComponent<BoxCollider>(); }

void Portal::OnStart() {
    if (BoxCollider* box = Box()) {
        box->isTrigger = true;
        box->ShapeChanged();
    } else {
        Log::Warning("Portal", "<color=yellow>Missing component</color> [BoxCollider] on " + Owner().Name() +
                                   ". The portal will not transfer anyone.");
    }
}

void Portal::OnUpdate() { portalTimeout += GetWorld().DeltaTime(); }

bool Portal::TriggerContains(const Vec3& worldPoint) const {
    const BoxCollider* box = Box();
    if (box == nullptr || !box->IsActiveAndEnabled()) return false;
    const Vec3 local = GetTransform().InverseTransformPoint(worldPoint) - box->center.Get();
    // The point is now in the portal's local space, so the unscaled size applies: a size of 2
    // accepts -1 to 1, edges included.
    const Vec3 half = box->size.Get() * 0.5f;
    return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
}

void Portal::OnTriggerEnter(Collider& other) {
    if (!other.Owner().CompareTag("Player") || !Armed()) return;
    const SceneObject* target = destination.Get();
    if (target == nullptr) return;
    const Vec3 to = target->GetTransform().Position();
    portalTimeout = 0.0f;
    // The portal at the far end rests too, or it would return the traveller at once.
    for (Portal* p : GetWorld().FindAll<Portal>())
        if (p != this && p->TriggerContains(to)) p->portalTimeout = 0.0f;
    other.Owner().GetTransform().SetPosition(to);
    ++transfers_;
    lastTraveller_ = other.Owner().Name();
}
