#pragma once
// Feet on uneven ground: a ray under each foot in every physics step finds the ground (AdjustFeetTarget,
// FeetPositionSolver), and the character's IK pass lifts the foot goals onto it (MoveFeetToIkPoint). Rays
// that meet a character, a weapon or a soldier leave the foot's last goal as it was, so feet never step onto
// others. The side is "right" or "left"; anything else does nothing.

#include <string_view>

#include "platform/math/Math.h"

class Controller;
namespace platform {
class Transform;
}

namespace IKHelper {

/// The ray start above the foot: the foot bone's position at the character's height plus
/// heightFromGroundRaycast. Nothing without the foot bone.
void AdjustFeetTarget(Controller& controller, std::string_view side);
/// The ray straight down from the ray start, raycastDownDistance + heightFromGroundRaycast long: the ground
/// point (with pelvisOffset) and the foot's rotation onto the ground's slope, or a zero point when there is no
/// ground within reach.
void FeetPositionSolver(Controller& controller, std::string_view side);
/// The foot goal in the IK pass: the animated foot raised by the smoothed ground height (character space), the
/// rotation onto the slope; the animated foot when no ground was found.
void MoveFeetToIkPoint(Controller& controller, std::string_view side);
/// Lowers the body by the lower foot's ground height when both feet found ground (not used by the game).
void MovePelvisHeight(const platform::Vec3& RightFootIKPosition, const platform::Vec3& LeftFootIKPosition,
                      float LastPelvisPosition, Controller& controller, const platform::Transform& transform);

}  // namespace IKHelper
