#include "platform/animation/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"

namespace platform {

namespace {

constexpr float kEpsilon = 1e-5f;

Vec3 AnyPerpendicular(const Vec3& v) {
    Vec3 p = Cross(v, kVec3Up);
    if (Length(p) < kEpsilon) p = Cross(v, kVec3Right);
    return Normalize(p);
}

float AngleBetweenRad(const Vec3& a, const Vec3& b) {
    float la = Length(a), lb = Length(b);
    if (la < kEpsilon || lb < kEpsilon) return 0.0f;
    return std::acos(Clamp(Dot(a, b) / (la * lb), -1.0f, 1.0f));
}

}  // namespace

void SolveTwoBone(Transform& upper, Transform& mid, Transform& end, const Vec3& target, const Vec3& pole,
                  bool usePole) {
    if (!IsFinite(target) || (usePole && !IsFinite(pole))) return;
    const Vec3 a = upper.Position();
    const Vec3 b = mid.Position();
    const Vec3 c = end.Position();
    const float lab = Distance(a, b);
    const float lbc = Distance(b, c);
    if (lab < kEpsilon || lbc < kEpsilon) return;
    const Vec3 bendPole = usePole ? pole : b;

    // 1. Bend the middle joint so that the end lies at the target's distance from the upper joint.
    const float reach = Clamp(Distance(a, target), std::fabs(lab - lbc) + kEpsilon, lab + lbc - kEpsilon);
    const float current = AngleBetweenRad(a - b, c - b);
    const float wanted = std::acos(Clamp((lab * lab + lbc * lbc - reach * reach) / (2.0f * lab * lbc), -1.0f, 1.0f));
    Vec3 axis = Cross(a - b, c - b);
    if (Length(axis) < kEpsilon) axis = Cross(a - b, bendPole - b);
    axis = Length(axis) < kEpsilon ? AnyPerpendicular(c - b) : Normalize(axis);
    mid.SetRotation(NormalizeQuat(glm::angleAxis(wanted - current, axis) * mid.Rotation()));

    // 2. Swing the limb about the upper joint so that the end points at the target.
    const Vec3 c1 = end.Position();
    const Vec3 toEnd = c1 - a, toTarget = target - a;
    if (Length(toEnd) > kEpsilon && Length(toTarget) > kEpsilon)
        upper.SetRotation(NormalizeQuat(FromToRotation(toEnd, toTarget) * upper.Rotation()));

    // 3. Twist about the upper-target line so that the middle joint turns toward the pole.
    const Vec3 line = Normalize(toTarget);
    if (Length(line) < kEpsilon) return;
    const Vec3 b2 = ProjectOnPlane(mid.Position() - a, line);
    const Vec3 p2 = ProjectOnPlane(bendPole - a, line);
    if (Length(b2) < kEpsilon || Length(p2) < kEpsilon) return;
    float twist = AngleBetweenRad(b2, p2);
    if (Dot(Cross(b2, p2), line) < 0.0f) twist = -twist;
    upper.SetRotation(NormalizeQuat(glm::angleAxis(twist, line) * upper.Rotation()));
}

}  // namespace platform
