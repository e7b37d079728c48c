/*
 * Computes grenade arcs under constant vertical gravity without keeping any state. The start
 * velocity and the look-ahead use the closed formula, while free flight advances in small steps.
 */
#include "weapons/ProjectileHelper.h"

#include "platform/core/Log.h"

using namespace platform;

namespace ProjectileHelper {

Vec3 ComputeVelocityToHitTargetAtTime(const Vec3& startPosition, const Vec3& targetPosition, float gravity_negative,
                                      float timeToTargetPosition) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(timeToTargetPosition > 0.0f)) {
        Log::Error("ProjectileHelper", "ComputeStartVelocity called with invalid timeToTargetPosition");
        return Vec3(0.0f);
    }
    const float t = timeToTargetPosition;
    const Vec3 d = targetPosition - startPosition;
    const Vec3 horizontal{d.x, 0.0f, d.z};
    Vec3 velocity = Normalize(horizontal) * (Length(horizontal) / t);
    // Solves d.y = v*t + 0.5*g*t*t for v. For a level target 10 m away, 2 s and g = -9.81, this
    // gives 9.81 m/s upward and 5 m/s forward.
    velocity.y = (d.y - 0.5f * gravity_negative * t * t) / t;
    return velocity;
}

void UpdateProjectile(Vec3& currentPosition, Vec3& currentVelocity, float gravity_negative, float deltaTime) {
    currentPosition += currentVelocity * deltaTime;
    currentVelocity.y += gravity_negative * deltaTime;
}

Vec3 ComputePositionAtTimeAhead(const Vec3& currentPosition, const Vec3& velocity, float gravity_negative,
                                float timeAhead) {
    // Stepped flight ends slightly higher than this under downward gravity: about 0.1 m after 1 s
    // with 0.02 s steps.
    return currentPosition + velocity * timeAhead + Vec3(0.0f, 0.5f * gravity_negative * timeAhead * timeAhead, 0.0f);
}

}  // namespace ProjectileHelper
