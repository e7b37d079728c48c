// The weapon's side of aiming and hand placement. The hand-pose transitions, wall detection, crouch poses and
// first-person sway come with the hand IK; until then the hands follow the animation, and the calls below
// that belong to them do nothing.

#include "weapons/WeaponController.h"

#include "platform/core/World.h"

using namespace platform;

void WeaponController::SetIK() {
    // Hand targets and pose flags are prepared by the hand IK, which is not part of the game yet.
    canUseValuesInAdjustment = true;
}

Routine WeaponController::SetIKTimeout() {
    co_await Seconds(0.5f);
    SetIK();
}
