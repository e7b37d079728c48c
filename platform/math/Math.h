#pragma once
// Maths for gameplay: glm types with this game's conventions.
//
// Space: x right, y up, z forward (left-handed). Positive yaw (about +y) turns +z toward +x, clockwise seen
// from above; positive pitch (about +x) turns the view down. Euler angles (x pitch, y yaw, z roll) compose as
// R = Ry * Rx * Rz and read back in [0, 360). A quaternion product q1 * q2 applies q2 first.
// Angles are in degrees unless a name says Rad.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Below this length a vector counts as zero when normalised.
inline constexpr float kNormaliseEpsilon = 1e-5f;

/// The largest coordinate, size or speed the game takes in anywhere: content fields, physics and navigation
/// alike. Far below the float limit, so that no engine library's arithmetic overflows on it. [Units: m, m/s]
inline constexpr float kCoordinateLimit = 1.0e6f;

inline const Vec3 kVec3Zero{0.0f, 0.0f, 0.0f};
inline const Vec3 kVec3One{1.0f, 1.0f, 1.0f};
inline const Vec3 kVec3Up{0.0f, 1.0f, 0.0f};
inline const Vec3 kVec3Down{0.0f, -1.0f, 0.0f};
inline const Vec3 kVec3Right{1.0f, 0.0f, 0.0f};
inline const Vec3 kVec3Left{-1.0f, 0.0f, 0.0f};
inline const Vec3 kVec3Forward{0.0f, 0.0f, 1.0f};
inline const Vec3 kVec3Back{0.0f, 0.0f, -1.0f};
inline const Quat kQuatIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// ---- Scalars ----

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
/// Blend from a to b with the factor clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// Moves current toward target by at most maxDelta, never overshooting.
float MoveTowards(float current, float target, float maxDelta);
/// Shortest signed difference target - current, in (-180, 180].
float DeltaAngle(float current, float target);
/// Like Lerp, but for angles, taking the shortest way round.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
/// t wrapped into [0, length).
float Repeat(float t, float length);
/// t bounced back and forth in [0, length].
float PingPong(float t, float length);
/// Critically damped smoothing toward target. velocity is the caller's state; no overshoot of the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = INFINITY);
/// Hermite smooth step between from and to.
float SmoothStep(float from, float to, float t);
float Sign(float v);  ///< 1 for v >= 0, -1 otherwise.
bool Approximately(float a, float b);
/// Largest integer <= v.
int FloorToInt(float v);
int CeilToInt(float v);
/// Nearest integer, ties away from zero.
int RoundToInt(float v);

// ---- Vectors ----

float Length(const Vec3& v);
float Length(const Vec2& v);
float Distance(const Vec3& a, const Vec3& b);
float Distance(const Vec2& a, const Vec2& b);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
/// Unit vector, or zero for a vector shorter than kNormaliseEpsilon (never NaN).
Vec3 Normalize(const Vec3& v);
Vec2 Normalize(const Vec2& v);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec2 Lerp(const Vec2& a, const Vec2& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
Vec2 MoveTowards(const Vec2& current, const Vec2& target, float maxDelta);
Vec3 ClampLength(const Vec3& v, float maxLength);
Vec2 ClampLength(const Vec2& v, float maxLength);
/// Unsigned angle between two directions in degrees, [0, 180]; 0 when either is zero.
float Angle(const Vec3& from, const Vec3& to);
float Angle(const Vec2& from, const Vec2& to);
/// Angle from `from` to `to` about `axis`, signed by the side of axis, in (-180, 180].
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 Reflect(const Vec3& direction, const Vec3& normal);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);
Vec3 Scale(const Vec3& a, const Vec3& b);
bool IsFinite(float v);
bool IsFinite(const Vec3& v);
bool IsFinite(const Vec2& v);
bool IsFinite(const Quat& q);

// ---- Rotations ----

/// Rotation from Euler angles in degrees: roll z, then pitch x, then yaw y (R = Ry * Rx * Rz).
Quat Euler(float pitchX, float yawY, float rollZ);
Quat Euler(const Vec3& degrees);
/// Euler angles of q in degrees, each in [0, 360).
Vec3 ToEuler(const Quat& q);
/// Rotation of angleDegrees about axis; identity for a zero axis.
Quat AngleAxis(float angleDegrees, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible. Identity for a zero
/// forward; a forward parallel to up still gives a defined rotation.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3{0.0f, 1.0f, 0.0f});
/// Shortest rotation taking direction from onto direction to.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Spherical blend with the factor clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Normalised linear blend with the factor clamped to [0, 1].
Quat Lerp(const Quat& a, const Quat& b, float t);
/// Rotates from toward to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle between two rotations in degrees: 2 acos(min(|dot|, 1)).
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
Quat NormalizeQuat(const Quat& q);
Vec3 Rotate(const Quat& q, const Vec3& v);
Vec3 Forward(const Quat& q);
Vec3 Right(const Quat& q);
Vec3 Up(const Quat& q);
/// Yaw of a direction in degrees: atan2(x, z), positive clockwise seen from above.
float Yaw(const Vec3& direction);
/// Folds an angle in [0, 360) to (-180, 180].
float FoldAngle(float degrees);

// ---- Colours ----

/// Linear RGBA colour, components nominally in [0, 1]; alpha may leave that range and is clamped when drawn.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// 8-bit RGBA colour; converts to and from Color by /255 and *255 (rounded, clamped).
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color32&) const = default;
    Color ToColor() const;
    static Color32 FromColor(const Color& c);
};

Color Lerp(const Color& a, const Color& b, float t);
Color LerpUnclamped(const Color& a, const Color& b, float t);

}  // namespace platform
