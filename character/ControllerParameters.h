/*
 * Turns animation names into integer constants at compile time and offers one test over them.
 * Parameter ids come from ParameterId, state ids from HashName, and the two groups serve different
 * uses: the first address values on the state machine, the second are compared with the state that
 * layer 0 reports. PlaysAny joins the second group to a machine, taking one of the state arrays
 * below it and returning whether the current state is in it. Nothing here holds mutable state, so
 * no order of calls is needed.
 */
#pragma once
// Ids of the animation parameters and layer-0 states the character writes and tests, computed once so the
// frame never hashes a name. Private to the character's sources.

#include "platform/animation/AnimationStateMachine.h"

namespace ControllerParameters {

using platform::AnimationStateMachine;

// Floats
inline constexpr int kHorizontal = AnimationStateMachine::ParameterId("Horizontal");
inline constexpr int kVertical = AnimationStateMachine::ParameterId("Vertical");
inline constexpr int kAngle = AnimationStateMachine::ParameterId("Angle");
inline constexpr int kCameraAngle = AnimationStateMachine::ParameterId("CameraAngle");
// The quoted text is the key, spelling and space included; altering it yields the id of a
// different name, and the compiler can't notice.
inline constexpr int kSpeedDevider = AnimationStateMachine::ParameterId("Speed Devider");
inline constexpr int kFallingHeight = AnimationStateMachine::ParameterId("FallingHeight");
inline constexpr int kRightFoot = AnimationStateMachine::ParameterId("RightFoot");
inline constexpr int kLeftFoot = AnimationStateMachine::ParameterId("LeftFoot");

// Bools
inline constexpr int kMove = AnimationStateMachine::ParameterId("Move");
// Float and bool ids are all plain ints, so the type system won't catch one passed where the other
// kind is expected; only the grouping here tells them apart.
inline constexpr int kMoveButtonHasPressed = AnimationStateMachine::ParameterId("MoveButtonHasPressed");
inline constexpr int kPressMoveAxis = AnimationStateMachine::ParameterId("PressMoveAxis");
inline constexpr int kAim = AnimationStateMachine::ParameterId("Aim");
inline constexpr int kAttack = AnimationStateMachine::ParameterId("Attack");
inline constexpr int kPause = AnimationStateMachine::ParameterId("Pause");
inline constexpr int kOnFloor = AnimationStateMachine::ParameterId("OnFloor");
inline constexpr int kOnFloorForward = AnimationStateMachine::ParameterId("OnFloorForward");
inline constexpr int kMovementInAllDirections = AnimationStateMachine::ParameterId("Movement in All Directions");
inline constexpr int kSprint = AnimationStateMachine::ParameterId("Sprint");
inline constexpr int kCrouch = AnimationStateMachine::ParameterId("Crouch");
inline constexpr int kJump = AnimationStateMachine::ParameterId("Jump");
inline constexpr int kHasWeaponTaken = AnimationStateMachine::ParameterId("HasWeaponTaken");
inline constexpr int kCanWalkWithWeapon = AnimationStateMachine::ParameterId("CanWalkWithWeapon");

/// The direction bools, indexed by Controller::Direction (Stationary has none).
inline constexpr int kDirectionBools[9] = {
    AnimationStateMachine::ParameterId("Forward"),
    AnimationStateMachine::ParameterId("Backward"),
    AnimationStateMachine::ParameterId("Left"),
    AnimationStateMachine::ParameterId("Right"),
    0,
    AnimationStateMachine::ParameterId("ForwardLeft"),
    AnimationStateMachine::ParameterId("ForwardRight"),
    AnimationStateMachine::ParameterId("BackwardLeft"),
    AnimationStateMachine::ParameterId("BackwardRight"),
};

/// True when layer 0 of machine plays one of the states.
template <std::size_t N>
bool PlaysAny(const AnimationStateMachine& machine, const int (&states)[N]) {
    // Read once, so every comparison below is made against the same state.
    const platform::AnimationStateInfo info = machine.CurrentState(0);
    // Without a valid state the hash means nothing, so the answer is false for any list.
    if (!info.valid) return false;
    for (int s : states)
        if (info.shortNameHash == s) return true;
    return false;
}

// Starts and 90-degree turns count along with the steady walk and run loops.
inline constexpr int kWalkRunStates[] = {
    platform::HashName("Walk_Forward"),    platform::HashName("Walk_Forward_Start"),
    platform::HashName("Walk_Start_90_L"), platform::HashName("Walk_Start_90_R"),
    platform::HashName("Run_Forward"),     platform::HashName("Run_Start"),
    platform::HashName("Run_Start_90_L"),  platform::HashName("Run_Start_90_R"),
};
// A single state is still an array, because PlaysAny binds only to arrays and takes N from them.
inline constexpr int kFallingLoop[] = {platform::HashName("Falling Loop")};
inline constexpr int kGrenadeThrow[] = {platform::HashName("Grenade_Throw")};
inline constexpr int kMelee[] = {platform::HashName("Melee")};
// Separate from kMelee: while "Crouch Melee" plays, a test against kMelee alone is false.
inline constexpr int kCrouchMelee[] = {platform::HashName("Crouch Melee")};
// "Falling Loop" is also in kFallingLoop, so during that state tests against both lists are true.
inline constexpr int kJumpStates[] = {
    platform::HashName("Jumple_Idle"),         platform::HashName("Jump_Movemement_L"),
    platform::HashName("Falling Loop"),        platform::HashName("Jump_Land_Hard"),
    platform::HashName("Jump_Land_Walk Loop"), platform::HashName("Start Falling"),
};
inline constexpr int kCrouchAimStates[] = {
    platform::HashName("Crouch_Aim_Idle"),
    platform::HashName("Crouch_Aim_Turn_90_L"),
    platform::HashName("Crouch_Aim_Turn_90_R"),
};

}  // namespace ControllerParameters
