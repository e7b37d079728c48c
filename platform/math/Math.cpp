/*
 * Implements the scalar, vector, rotation and colour maths declared in the header as free
 * functions that keep no state; the smoothing functions carry their velocity in the caller's
 * variable. Angle functions reduce a difference to the shortest signed turn through Repeat and
 * DeltaAngle, then reuse the plain scalar versions. Rotations are built from normalised axes and
 * directions, and degenerate input such as a zero vector falls back to zero or identity instead of
 * dividing by zero.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <limits>

namespace platform {

float InverseLerp(float a, float b, float v) {
    // Avoids 0/0. A reversed range works too: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Returning target itself makes the move end exactly on it, without rounding error. A negative
    // maxDelta never passes this test for distinct values and moves away from target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // floor, unlike truncation, wraps negative input upward: t = -30 with length 360 gives -30 +
    // 360 = 330. The clamp below catches rounding at the ends.
    float r = t - std::floor(t / length) * length;
    return Clamp(r, 0.0f, length);
}

float PingPong(float t, float length) {
    // One full bounce takes twice the length: t = 7 with length 5 stays 7 in [0, 10], then 5 - |7
    // - 5| = 3.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // More than half a turn is shorter the other way: from 10 to 350 the wrapped difference 340
    // becomes -20.
    if (d > 180.0f) d -= 360.0f;
    // Repeat gives [0, 360), so d is in (-180, 180]; map an exact -180 (not reachable) defensively.
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    // Within reach the target comes back as given, so the value may jump by a full turn: 350
    // towards 10 with maxDelta 30 returns 10. Otherwise the step continues from current, and with
    // maxDelta 5 returns 355.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Keeps the division below finite for a zero or negative smoothTime.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715 = 0.3683 against 0.3679.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by pretending the target is nearer, so target is moved to match below. The real
    // one stays in originalTarget for the overshoot test. With the default infinite maxSpeed
    // nothing is cut.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // No overshoot of the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // Reached when output lies past the target as seen from current, or when both already
        // equal it. Velocity ends at 0, and the deltaTime test avoids 0/0.
        output = originalTarget;
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Restates the target as the nearest equivalent angle, 350 to 10 becoming 350 to 370, so the
    // result may leave [0, 360).
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float SmoothStep(float from, float to, float t) {
    // t is a blend factor, not a position between from and to: from 0 to 10, t = 0.25 eases to
    // 0.15625 and returns 1.5625.
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, while the epsilon term
    // takes over near zero, where a relative one would vanish.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::epsilon() * 8.0f);
}

// A cast alone drops toward zero and would turn -1.5 into -1 instead of -2. In all three
// conversions the rounded value must fit an int.
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
int RoundToInt(float v) { return static_cast<int>(std::round(v)); }

float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float Length(const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Distance(const Vec3& a, const Vec3& b) { return Length(a - b); }
float Distance(const Vec2& a, const Vec2& b) { return Length(a - b); }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalize(const Vec3& v) {
    float len = Length(v);
    // Written as a negated test so that a NaN length also returns zero.
    if (!(len > kNormaliseEpsilon)) return kVec3Zero;
    return v / len;
}

Vec2 Normalize(const Vec2& v) {
    float len = Length(v);
    if (!(len > kNormaliseEpsilon)) return Vec2{0.0f};
    return v / len;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = Length(d);
    // The zero test matters for a negative maxDelta, where equal points would otherwise divide by
    // a zero length.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDelta) {
    Vec2 d = target - current;
    float len = Length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Vec3 ClampLength(const Vec3& v, float maxLength) {
    float len = Length(v);
    if (len > maxLength && len > 0.0f) return v / len * maxLength;
    return v;
}

Vec2 ClampLength(const Vec2& v, float maxLength) {
    float len = Length(v);
    if (len > maxLength && len > 0.0f) return v / len * maxLength;
    return v;
}

float Angle(const Vec3& from, const Vec3& to) {
    float denom = std::sqrt(Dot(from, from) * Dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns NaN.
    float c = Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float Angle(const Vec2& from, const Vec2& to) { return Angle(Vec3{from, 0.0f}, Vec3{to, 0.0f}); }

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float unsignedAngle = Angle(from, to);
    // The axis decides only the sign; the angle is not measured in the plane around it. Forward to
    // right about up has the cross product (0, 1, 0), so it gives +90. A zero s counts as
    // positive, which keeps opposite directions at +180.
    float s = Dot(axis, Cross(from, to));
    return s < 0.0f ? -unsignedAngle : unsignedAngle;
}

// normal must have unit length, or the reflected part is scaled by its squared length.
Vec3 Reflect(const Vec3& direction, const Vec3& normal) { return direction - 2.0f * Dot(direction, normal) * normal; }

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    // Dividing by the squared length lets onNormal have any length. A near-zero one projects to
    // zero, so ProjectOnPlane then returns v unchanged.
    float sq = Dot(onNormal, onNormal);
    if (sq < 1e-15f) return kVec3Zero;
    return onNormal * (Dot(v, onNormal) / sq);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - Project(v, planeNormal); }

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    // Each axis is smoothed on its own, so maxSpeed limits the axes separately and not the length
    // of the combined velocity.
    return {SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }
bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool IsFinite(const Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

Quat AngleAxis(float angleDegrees, const Vec3& axis) {
    Vec3 n = Normalize(axis);
    if (n == kVec3Zero) return kQuatIdentity;
    // A quaternion holds half the angle, w first: 90 degrees about up gives (0.7071, 0, 0.7071,
    // 0).
    float half = angleDegrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return Quat{std::cos(half), n.x * s, n.y * s, n.z * s};
}

Quat Euler(float pitchX, float yawY, float rollZ) {
    // ToEuler reads its angles from the matrix of this product, so the order must change in both
    // places or neither.
    return AngleAxis(yawY, kVec3Up) * AngleAxis(pitchX, kVec3Right) * AngleAxis(rollZ, kVec3Forward);
}

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

namespace {
float Wrap360(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360 in float, which must read as 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 ToEuler(const Quat& qIn) {
    // In double, from the quaternion's own rotation matrix. R = Ry Rx Rz gives m12 = -sin(x),
    // m02 = sin(y)cos(x), m22 = cos(y)cos(x), m10 = cos(x)sin(z), m11 = cos(x)cos(z). Pitch comes from atan2
    // of -m12 over cos(x) = |(m10, m11)|, which stays exact next to +-90 degrees where asin(-m12) loses
    // most of its digits.
    double w = qIn.w, x = qIn.x, y = qIn.y, z = qIn.z;
    const double len = std::sqrt(w * w + x * x + y * y + z * z);
    if (!(len > 1e-12) || !std::isfinite(len)) return kVec3Zero;
    w /= len;
    x /= len;
    y /= len;
    z /= len;
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);
    // Never negative, so pitch stays within +-90 before wrapping; a pitch of -30 reads back as
    // 330.
    const double cosPitch = std::hypot(m10, m11);
    const double pitch = std::atan2(-m12, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-6) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: yaw and roll turn about the same axis; put it all into yaw.
        roll = 0.0;
        // With roll at zero, m00 is cos(yaw) and m20 is -sin(yaw), which stay usable where m02 and
        // m22 both vanish.
        yaw = std::atan2(-m20, m00);
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {Wrap360(static_cast<float>(pitch * kToDegrees)), Wrap360(static_cast<float>(yaw * kToDegrees)),
            Wrap360(static_cast<float>(roll * kToDegrees))};
}

Quat NormalizeQuat(const Quat& q) {
    float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(len > 1e-12f) || !std::isfinite(len)) return kQuatIdentity;
    return Quat{q.w / len, q.x / len, q.y / len, q.z / len};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = Normalize(forwardIn);
    if (f == kVec3Zero) return kQuatIdentity;
    // The operand order sets the handedness: up +y crossed with forward +z gives right +x.
    Vec3 right = Normalize(Cross(upIn, f));
    if (right == kVec3Zero) {
        // Forward parallel to up (or a zero up): rotate the plain forward onto f.
        return FromToRotation(kVec3Forward, f);
    }
    // Already unit length, as f and right are perpendicular unit vectors. It replaces upIn, which
    // may lean towards f.
    Vec3 up = Cross(f, right);
    Mat3 m{right, up, f};  // columns
    return NormalizeQuat(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& fromIn, const Vec3& toIn) {
    Vec3 a = Normalize(fromIn);
    Vec3 b = Normalize(toIn);
    if (a == kVec3Zero || b == kVec3Zero) return kQuatIdentity;
    float d = Clamp(Dot(a, b), -1.0f, 1.0f);
    if (d > 0.999999f) return kQuatIdentity;
    if (d < -0.999999f) {
        // Opposite: any perpendicular axis works; pick one deterministically.
        Vec3 axis = Cross(kVec3Right, a);
        // The first cross product vanishes when a lies along x, so up serves there.
        if (Length(axis) < 1e-6f) axis = Cross(kVec3Up, a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // Since 1 + cos(t) = 2 cos^2(t/2) and sin(t) = 2 sin(t/2) cos(t/2), normalising this gives the
    // half-angle quaternion without any trigonometry. Opposite vectors would make all four parts
    // zero, hence the branch above.
    Quat q{1.0f + d, c.x, c.y, c.z};
    return NormalizeQuat(q);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return NormalizeQuat(glm::slerp(a, b, Clamp01(t))); }

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation; flipping b when the dot product is negative blends along the
    // shorter way.
    Quat bb = dot < 0.0f ? -b : b;
    Quat r{a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t};
    return NormalizeQuat(r);
}

float Angle(const Quat& a, const Quat& b) {
    // 2 acos(|dot|), computed through atan2 of the relative rotation so that tiny angles keep their precision.
    Quat d = glm::conjugate(NormalizeQuat(a)) * NormalizeQuat(b);
    float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The absolute value treats q and -q alike and keeps the result within [0, 180].
    return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // Turns the step into a fraction of the whole angle: 30 of 90 degrees is t = 1/3. The early
    // return above avoids dividing by zero.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }
Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }
Vec3 Forward(const Quat& q) { return q * kVec3Forward; }
Vec3 Right(const Quat& q) { return q * kVec3Right; }
Vec3 Up(const Quat& q) { return q * kVec3Up; }
// Height is ignored: +z gives 0, +x gives 90 and -x gives -90.
float Yaw(const Vec3& direction) { return std::atan2(direction.x, direction.z) * kRad2Deg; }

float FoldAngle(float degrees) {
    // Wrapping first accepts angles outside [0, 360) too: -190 becomes 170 and stays, while 270
    // becomes -90.
    float d = Wrap360(degrees);
    return d > 180.0f ? d - 360.0f : d;
}

Color Color32::ToColor() const { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Color32 Color32::FromColor(const Color& c) {
    // Clamping first keeps the rounded value within 0 to 255, so the narrowing cast cannot wrap;
    // 0.5 gives 127.5 and rounds to 128.
    auto to8 = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return Color32{to8(c.r), to8(c.g), to8(c.b), to8(c.a)};
}

Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Color LerpUnclamped(const Color& a, const Color& b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace platform
