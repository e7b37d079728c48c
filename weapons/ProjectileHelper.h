#pragma once
// Ballistics of thrown and launched grenades: the start velocity that reaches a point after a time, one step
// of free flight, and the position some time ahead (the arc preview). gravity_negative is the vertical
// component of gravity (negative downward), or 0 for a flight without gravity.

#include "platform/math/Math.h"

namespace ProjectileHelper {

/// The start velocity that carries a projectile from startPosition to targetPosition in
/// timeToTargetPosition seconds. A time of 0 or less is logged ("ComputeStartVelocity called with invalid
/// timeToTargetPosition") and gives the zero vector, never an infinite or NaN velocity.
platform::Vec3 ComputeVelocityToHitTargetAtTime(const platform::Vec3& startPosition,
                                                const platform::Vec3& targetPosition, float gravity_negative,
                                                float timeToTargetPosition);
/// One step of deltaTime seconds: the position moves by the velocity it had before the step, then gravity
/// changes the velocity.
void UpdateProjectile(platform::Vec3& currentPosition, platform::Vec3& currentVelocity, float gravity_negative,
                      float deltaTime);
/// Where a projectile at currentPosition with velocity will be timeAhead seconds later.
platform::Vec3 ComputePositionAtTimeAhead(const platform::Vec3& currentPosition, const platform::Vec3& velocity,
                                          float gravity_negative, float timeAhead);

}  // namespace ProjectileHelper
