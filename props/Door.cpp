/*
 * Slides a door part between two local positions. The trigger callbacks only set openDoor and
 * timeout; OnUpdate does the moving, at most speed * dt per frame, and CurrentState works the
 * state out from these and the part's position.
 */
#include "props/Door.h"

#include "common/HelperGeometry.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

using namespace platform;

void Door::OnStart() {
    // Only the key's presence counts; its value is not read.
    if (!GetWorld().Prefs().HasKey(Owner().Name())) return;
    if (SceneObject* part = door.Get()) part->GetTransform().SetLocalPosition(openedPosition);
}

void Door::OnTriggerEnter(Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    openDoor = true;
    ++openCount_;
}

void Door::OnTriggerExit(Collider& other) {
    if (!other.Owner().CompareTag("Player")) return;
    openDoor = false;
    timeout = 0.0f;
}

void Door::OnUpdate() {
    SceneObject* part = door.Get();
    const float dt = GetWorld().DeltaTime();
    if (openDoor) {
        if (part != nullptr) {
            Transform& t = part->GetTransform();
            t.SetLocalPosition(MoveTowards(t.LocalPosition(), openedPosition, speed * dt));
        }
        // Written every frame while open; an unchanged value costs nothing to keep.
        if (saveStatus) GetWorld().Prefs().SetInt(Owner().Name(), 1);
        return;
    }
    if (!automaticallyClose) return;
    // Runs whenever the player is outside, so an automatic door loaded open starts closing about 3
    // s after the load.
    timeout += dt;
    if (timeout <= kCloseDelay || part == nullptr) return;
    Transform& t = part->GetTransform();
    t.SetLocalPosition(MoveTowards(t.LocalPosition(), closedPosition, speed * dt));
    // Near the closed position the count starts over, so the slide pauses until kCloseDelay has
    // passed again.
    if (Helper::ReachedPositionAndRotation(t.LocalPosition(), closedPosition, kClosedDelta)) timeout = 0.0f;
}

Vec3 Door::PartPosition() const {
    const SceneObject* part = door.Get();
    return part != nullptr ? part->GetTransform().LocalPosition() : closedPosition;
}

Door::State Door::CurrentState() const {
    const Vec3 p = PartPosition();
    const bool atOpen = Helper::ReachedPositionAndRotation(p, openedPosition, 1e-3f);
    if (openDoor) return atOpen ? State::Open : State::Opening;
    // Tested before the timer, so a shut door reads as Closed even while timeout runs on.
    const bool atClosed = Helper::ReachedPositionAndRotation(p, closedPosition, kClosedDelta);
    if (atClosed) return State::Closed;
    if (!automaticallyClose) return State::Open;  // stays where the player left it
    return timeout > kCloseDelay ? State::Closing : State::Waiting;
}
