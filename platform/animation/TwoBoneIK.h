#pragma once
// Two-bone inverse kinematics: bends a limb (upper bone, middle bone, end bone) so that the end reaches a
// target, with the middle joint turned toward a pole point (elbow or knee hint).

#include "platform/math/Math.h"

namespace platform {

class Transform;

/// Rotates upper and mid (world rotations) so that end's position reaches target, or comes as close as the
/// limb's lengths allow. The bend plane passes through pole when usePole is set, else it keeps the limb's
/// current bend plane. end's own rotation is left to the caller. Non-finite input is ignored.
void SolveTwoBone(Transform& upper, Transform& mid, Transform& end, const Vec3& target, const Vec3& pole, bool usePole);

}  // namespace platform
