/*
 * Computes angles, arrival tests, layer masks, view tests and colour or blend tables from the
 * arguments alone, keeping no state between calls. The direction overloads turn vectors into Euler
 * angles with LookAngles, fold them with Signed and take the shortest difference. Bit is the
 * common base of the integer mask tests and the area colours, and the planes from FrustumPlanes
 * are what InsideFrustum expects. Non-finite directions and angles are logged and replaced by 0
 * before they reach the trigonometry.
 */
#include "common/HelperGeometry.h"

#include <cmath>
#include <string>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

using platform::Vec2;
using platform::Vec3;

namespace Helper {

namespace {

/// Euler angle folded from [0, 360) to (-180, 180] (a value above 180 becomes value - 360).
float Signed(float angle) { return angle > 180.0f ? angle - 360.0f : angle; }

// The comparison is exact, so a very short vector still counts as a direction.
bool IsZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

/// Euler angles (pitch, yaw, roll) of the rotation looking along direction with world up.
Vec3 LookAngles(const Vec3& direction) {
    return platform::ToEuler(platform::LookRotation(direction, platform::kVec3Up));
}

}  // namespace

// ---- Angles and directions ----

/// Refuses a non-finite direction with a log line.
static bool Finite(const Vec3& v, const char* what) {
    if (platform::IsFinite(v)) return true;
    platform::Log::Warning(
        "Helper", std::string("<color=yellow>AngleBetween got a non-finite ") + what + "</color>; the angle is 0");
    return false;
}

float AngleBetween(const Vec3& direction1, const Vec3& direction2) {
    if (!Finite(direction1, "direction") || !Finite(direction2, "direction")) return 0.0f;
    // A zero vector has no direction to look along, so this case is settled before LookAngles is
    // called.
    if (IsZero(direction1) || IsZero(direction2)) return 0.0f;
    // Yaws of 350 and 20 fold to -10 and 20, and the result is 30.
    const float yaw1 = Signed(LookAngles(direction1).y);
    const float yaw2 = Signed(LookAngles(direction2).y);
    return platform::DeltaAngle(yaw1, yaw2);
}

Vec2 AngleBetween(const Vec3& direction1, const platform::Transform& obj) {
    if (!Finite(direction1, "direction")) return Vec2(0.0f);
    const Vec3 look = LookAngles(direction1);
    const Vec3 own = obj.EulerAngles();
    // Each difference runs from the look angle to the object's own: a look yaw of 30 and an own
    // yaw of 350, folded to -10, give -40.
    return Vec2(platform::DeltaAngle(Signed(look.x), Signed(own.x)),
                platform::DeltaAngle(Signed(look.y), Signed(own.y)));
}

float AngleBetween(const Vec3& direction1, const Vec3& position1, bool /*empty*/) {
    // position1 holds Euler angles here. Just its y enters the result, but a non-finite x or z
    // also makes the answer 0.
    if (!Finite(direction1, "direction") || !Finite(position1, "angle")) return 0.0f;
    return platform::DeltaAngle(Signed(LookAngles(direction1).y), Signed(position1.y));
}

float ClampAngle(float angle, float min, float max) {
    if (!std::isfinite(angle)) {
        platform::Log::Warning("Helper", "<color=yellow>ClampAngle got a non-finite angle</color> [" +
                                             std::to_string(angle) + "]; using 0");
        // The substitute 0 still passes through the limits, so a range of 10 to 20 returns 10.
        return platform::Clamp(0.0f, min, max);
    }
    // Whole turns come off until the angle lies in [-360, 360]: a positive angle ends in (0, 360], a negative
    // one in [-360, 0). fmod does it in one step, so huge angles cannot spin the loop forever.
    if (angle > 360.0f) {
        angle = std::fmod(angle, 360.0f);
        // An exact multiple leaves remainder 0 and is moved to the end of the range: 720 becomes
        // 360, while 725 becomes 5.
        if (angle <= 0.0f) angle += 360.0f;
    } else if (angle < -360.0f) {
        angle = std::fmod(angle, 360.0f);
        if (angle >= 0.0f) angle -= 360.0f;
    }
    // The clamp compares numbers, not directions: 350 with limits -90 and 90 gives 90, although it
    // points the same way as -10.
    return platform::Clamp(angle, min, max);
}

float ConvertAngle(float angle) {
    if (angle >= 0.0f) return angle;
    // -100 becomes 260 and -50 becomes 310, but -49 would become 311 and so returns 49. One turn
    // is added at most, so -400 gives -40.
    const float turned = angle + 360.0f;
    return turned > 310.0f ? std::fabs(angle) : turned;
}

Vec2 DegreeToVector2(float degree) { return RadianToVector2(degree * kDegreeFactor); }

Vec2 RadianToVector2(float radian) { return Vec2(std::cos(radian), std::sin(radian)); }

bool IsBetween(double testValue, double bound1, double bound2) {
    // A NaN in any argument fails the comparisons and gives false.
    return bound1 <= bound2 ? (testValue >= bound1 && testValue <= bound2)
                            : (testValue >= bound2 && testValue <= bound1);
}

// ---- Arrival tests ----

bool ReachedPositionAndRotation(const Vec3& position1, const Vec3& position2, float positionDelta) {
    // The negated test makes a NaN difference count as not reached. Testing per axis accepts a box
    // around the target, not a sphere.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(position1[i] - position2[i]) < positionDelta)) return false;
    return true;
}

bool ReachedPositionAndRotation(const Vec3& position1, const Vec3& position2, const Vec3& angles1,
                                const Vec3& angles2) {
    constexpr float kTolerance = 0.2f;
    // Angles go through the plain position test, so 359.9 against 0.1 differs by 359.8 and fails.
    return ReachedPositionAndRotation(position1, position2, kTolerance) &&
           ReachedPositionAndRotation(angles1, angles2, kTolerance);
}

bool ReachedPositionAndRotationAccurate(Vec3& position1, const Vec3& position2, Vec3& angles1, const Vec3& angles2,
                                        float rotationError, float positionError) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(position1[i] - position2[i]) < positionError)) return false;
    for (int i = 0; i < 3; ++i) {
        float d = std::fabs(angles1[i] - angles2[i]);
        // A difference of 359 becomes -1 and then counts as 1. One turn is removed at most, so
        // angles several turns apart do not match.
        if (d > 180.0f) d -= 360.0f;
        if (!(std::fabs(d) < rotationError)) return false;
    }
    // Both loops have passed before anything is written, which is what leaves the arguments
    // untouched on failure.
    position1 = position2;
    angles1 = angles2;
    return true;
}

// ---- Layers and masks ----

platform::LayerMask LayerMask(const platform::Layers& layers) {
    const platform::LayerMask hidden = layers.GetMask({"Character", "Grass", "Head", "Noise Collider", "Smoke"});
    // Inverting keeps every other bit set, including those of layers the table gives no name.
    return platform::LayerMask(~hidden.value);
}

platform::LayerMask MultiplayerLayerMask(const platform::Layers& layers, bool isMultiplayerWeapon) {
    if (!isMultiplayerWeapon) return LayerMask(layers);
    // This repeats the list in LayerMask with one name added, so a layer added there must be added
    // here too if both kinds of weapon are to ignore it.
    const platform::LayerMask hidden =
        layers.GetMask({"Character", "MultiplayerCharacter", "Grass", "Head", "Noise Collider", "Smoke"});
    return platform::LayerMask(~hidden.value);
}

bool HasLayer(int layerMask, int layer) { return Bit(layerMask, layer) == 1; }

bool HasLayer(platform::LayerMask layerMask, int layer) { return layerMask.Contains(layer); }

std::array<bool, 32> HasLayers(int layerMask) {
    std::array<bool, 32> out{};
    for (int i = 0; i < 32; ++i) out[static_cast<std::size_t>(i)] = Bit(layerMask, i) == 1;
    return out;
}

int Bit(int a, int b) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the range is
    // tested first.
    if (b < 0 || b >= 32) return 0;
    return static_cast<int>((static_cast<std::uint32_t>(a) >> b) & 1u);
}

// ---- Views ----

std::array<FrustumPlane, 6> FrustumPlanes(const platform::Mat4& m) {
    // Rows of the matrix (glm stores columns); clip space is -w <= x, y, z <= w.
    auto row = [&m](int r) { return platform::Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const platform::Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // The condition -w <= x is the same as (r3 + r0) · p >= 0, and x <= w gives r3 - r0, which is
    // why the normals point inward. The near plane r3 + r2 relies on depth running from -w to w; a
    // projection with depth from 0 to w would need r2 alone.
    const platform::Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<FrustumPlane, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i].x, raw[i].y, raw[i].z);
        const float len = platform::Length(n);
        FrustumPlane& p = planes[static_cast<std::size_t>(i)];
        // Dividing the distance by the same length makes SignedDistance a true distance. A row
        // without a normal keeps the default zero plane, which any finite point passes with
        // distance 0.
        if (len > 0.0f) {
            p.normal = n / len;
            p.distance = raw[i].w / len;
        }
    }
    return planes;
}

bool InsideFrustum(const std::array<FrustumPlane, 6>& planes, const Vec3& point) {
    // Written as a negated >= so that a NaN distance counts as outside.
    for (const FrustumPlane& p : planes)
        if (!(p.SignedDistance(point) >= 0.0f)) return false;
    return true;
}

ClipPlanePoints NearPoints(const Vec3& pos, float fov, float aspect, float nearDistance, const Vec3& right,
                           const Vec3& up, const Vec3& forward) {
    // The tangent takes half the angle: fov 90 and near distance 0.3 give a half height of 0.3,
    // and aspect 2 a half width of 0.6. The three axes must have unit length, or the corners shift
    // in proportion.
    const float halfHeight = nearDistance * std::tan(fov * 0.5f * kDegreeFactor);
    const float halfWidth = halfHeight * aspect;
    const Vec3 ahead = pos + forward * nearDistance;
    ClipPlanePoints points;
    points.UpperRight = ahead + right * halfWidth + up * halfHeight;
    points.UpperLeft = ahead - right * halfWidth + up * halfHeight;
    points.LowerRight = ahead + right * halfWidth - up * halfHeight;
    points.LowerLeft = ahead - right * halfWidth - up * halfHeight;
    return points;
}

// ---- Small utilities ----

Vec3 MoveObjInNewPosition(const Vec3& position, const Vec3& newPosition, float Speed) {
    // Speed is the fraction of the remaining way covered per call, not units per second: 0.25
    // moves 0 towards 8 by 2, and the next call by 1.5.
    return platform::Lerp(position, newPosition, Speed);
}

platform::Color GetAreaColor(int i) {
    if (i == 0) return platform::Color(0.0f, 0.75f, 1.0f, 0.5f);
    auto channel = [i](int low, int high) {
        // Two bits of i pick one of four levels, 63, 126, 189 or 252. For i = 1 just bit 0 is set,
        // the high bit of blue, so blue is 189 and red and green are 63. Bits above 5 are ignored,
        // so 65 looks like 1.
        return static_cast<float>((Bit(i, low) + 2 * Bit(i, high) + 1) * 63) / 255.0f;
    };
    return platform::Color(channel(4, 1), channel(3, 2), channel(5, 0), 0.5f);
}

}  // namespace Helper

namespace ChangeShaderMode {

bool SettingsFor(BlendMode blendMode, RenderModeSettings& out) {
    // There is no default case, so a value outside the enumeration falls through to false with out
    // unwritten. The braces fill RenderModeSettings by position, so its field order must match
    // these rows.
    switch (blendMode) {
        case BlendMode::Opaque: out = {1, 0, 1, false, false, false, -1}; return true;
        case BlendMode::Cutout: out = {1, 0, 1, true, false, false, 2450}; return true;
        case BlendMode::Fade: out = {5, 10, 0, false, true, false, 3000}; return true;
        // The source factor is one, not source alpha as in Fade, because with premultiplied alpha
        // the colour already carries its alpha.
        case BlendMode::Transparent: out = {1, 10, 0, false, false, true, 3000}; return true;
    }
    return false;
}

}  // namespace ChangeShaderMode
