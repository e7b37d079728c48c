#pragma once
// Angle arithmetic, arrival tests, layer masks, the view-frustum test and small colour tables shared by every
// gameplay folder. All angles are in degrees; positions in metres.

#include <array>
#include <cstdint>

#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace Helper {

/// What a soldier does after reaching a waypoint.
enum class NextPointAction { NextPoint = 0, RandomPoint = 1, ClosestPoint = 2, Stop = 3 };
/// Which half of an axis a binding reads. Kept for stored bindings; nothing reads it.
enum class AxisButtonValue { Plus = 0, Minus = 1, Both = 2 };
/// How the IK marker cubes are drawn by the editing tools.
enum class CubeSolid { Solid = 0, Wire = 1 };

/// Corners of a camera's near clipping plane in world space.
struct ClipPlanePoints {
    platform::Vec3 UpperRight{0.0f};
    platform::Vec3 UpperLeft{0.0f};
    platform::Vec3 LowerRight{0.0f};
    platform::Vec3 LowerLeft{0.0f};
};

/// Colours of the content-editing tools; the running game never reads them.
struct EditorColors {
    platform::Color32 linkColor;
    platform::Color32 textColor;
    platform::Color32 statusColor;

    static void Describe(auto& f) {
        f.Field("linkColor", &EditorColors::linkColor)
            .Field("textColor", &EditorColors::textColor)
            .Field("statusColor", &EditorColors::statusColor);
    }
};

/// Marker colours of the editing tools (orange, dark orange, blue).
inline constexpr std::array<platform::Color32, 3> colors{
    platform::Color32{255, 190, 0, 255}, platform::Color32{188, 140, 0, 255}, platform::Color32{0, 67, 255, 255}};

/// The degree-to-radian factor the helpers use (kept at this precision so stored poses reproduce).
inline constexpr float kDegreeFactor = 0.017453292f;

// ---- Angles and directions ----

/// Signed horizontal angle from direction1 to direction2 in (-180, 180]: positive when direction2 lies
/// clockwise of direction1 seen from above. 0 when either direction is zero.
float AngleBetween(const platform::Vec3& direction1, const platform::Vec3& direction2);
/// (pitch difference, yaw difference) from the rotation looking along direction1 to obj's world rotation,
/// each the shortest signed difference in (-180, 180].
platform::Vec2 AngleBetween(const platform::Vec3& direction1, const platform::Transform& obj);
/// Yaw difference from the look rotation of direction1 to the angle held in position1.y; `empty` is unused.
float AngleBetween(const platform::Vec3& direction1, const platform::Vec3& position1, bool empty);
/// The angle brought into [-360, 360] by whole turns, then clamped to [min, max]. A non-finite angle is
/// refused with a log line and treated as 0.
float ClampAngle(float angle, float min, float max);
/// Non-negative angles unchanged; a negative one becomes angle + 360, except between -50 and 0, where its
/// absolute value is returned.
float ConvertAngle(float angle);
/// (cos, sin) of an angle in degrees.
platform::Vec2 DegreeToVector2(float degree);
/// (cos, sin) of an angle in radians.
platform::Vec2 RadianToVector2(float radian);
/// testValue lies in the closed interval between the bounds, in either order.
bool IsBetween(double testValue, double bound1, double bound2);

// ---- Arrival tests ----

/// Each axis difference of the positions is strictly below positionDelta.
bool ReachedPositionAndRotation(const platform::Vec3& position1, const platform::Vec3& position2, float positionDelta);
/// Each of the six axis differences (positions, then Euler angles compared without wrapping) is strictly
/// below 0.2.
bool ReachedPositionAndRotation(const platform::Vec3& position1, const platform::Vec3& position2,
                                const platform::Vec3& angles1, const platform::Vec3& angles2);
/// Each position difference strictly below positionError and each wrapped angle difference strictly below
/// rotationError (positions tested first, then x, y, z). On success position1 and angles1 snap to the
/// targets; on failure nothing changes.
bool ReachedPositionAndRotationAccurate(platform::Vec3& position1, const platform::Vec3& position2,
                                        platform::Vec3& angles1, const platform::Vec3& angles2, float rotationError,
                                        float positionError);

// ---- Layers and masks ----

/// The standard hit mask of rays: every layer except "Character", "Grass", "Head", "Noise Collider" and
/// "Smoke", by the names of the given layer table (the world's). Names it does not define take no bit out.
platform::LayerMask LayerMask(const platform::Layers& layers);
/// LayerMask() for ordinary weapons; a multiplayer weapon also passes through "MultiplayerCharacter".
platform::LayerMask MultiplayerLayerMask(const platform::Layers& layers, bool isMultiplayerWeapon);
/// Bit `layer` of the mask is set; false for a layer outside 0-31.
bool HasLayer(int layerMask, int layer);
bool HasLayer(platform::LayerMask layerMask, int layer);
/// Entry i is true when bit i of the mask is set.
std::array<bool, 32> HasLayers(int layerMask);
/// Bit b of a (0 or 1); 0 for b outside 0-31.
int Bit(int a, int b);

// ---- Views ----

/// A plane n·p + d = 0 with its normal pointing into the frustum.
struct FrustumPlane {
    platform::Vec3 normal{0.0f};
    float distance = 0.0f;
    float SignedDistance(const platform::Vec3& p) const { return platform::Dot(normal, p) + distance; }
};
/// The six planes (left, right, bottom, top, near, far) of a view-projection matrix, normals inward.
std::array<FrustumPlane, 6> FrustumPlanes(const platform::Mat4& viewProjection);
/// The point lies inside or on every plane.
bool InsideFrustum(const std::array<FrustumPlane, 6>& planes, const platform::Vec3& point);
/// Near-plane corners of a camera with vertical field of view fov (degrees), aspect width/height, near
/// distance and world axes, placed around pos.
ClipPlanePoints NearPoints(const platform::Vec3& pos, float fov, float aspect, float nearDistance,
                           const platform::Vec3& right, const platform::Vec3& up, const platform::Vec3& forward);

// ---- Small utilities ----

/// Component-wise blend from position to newPosition with Speed clamped to [0, 1].
platform::Vec3 MoveObjInNewPosition(const platform::Vec3& position, const platform::Vec3& newPosition, float Speed);
/// Display colour of navigation area i for the editing tools.
platform::Color GetAreaColor(int i);

}  // namespace Helper

/// Blend modes of the standard material.
namespace ChangeShaderMode {

enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

/// What a blend mode writes into a standard material.
struct RenderModeSettings {
    int srcBlend = 1;               ///< "_SrcBlend": 0 zero, 1 one, 5 source alpha, 10 one minus source alpha
    int dstBlend = 0;               ///< "_DstBlend"
    int zWrite = 1;                 ///< "_ZWrite"
    bool alphaTest = false;         ///< keyword "_ALPHATEST_ON"
    bool alphaBlend = false;        ///< keyword "_ALPHABLEND_ON"
    bool alphaPremultiply = false;  ///< keyword "_ALPHAPREMULTIPLY_ON"
    int renderQueue = -1;           ///< -1: the shader's own
    bool operator==(const RenderModeSettings&) const = default;
};

/// The settings of a blend mode; false for a value outside the enumeration (the material stays as it is).
bool SettingsFor(BlendMode blendMode, RenderModeSettings& out);

}  // namespace ChangeShaderMode

PLATFORM_ENUM_NAMES(Helper::NextPointAction, "NextPoint", "RandomPoint", "ClosestPoint", "Stop")
PLATFORM_ENUM_NAMES(Helper::AxisButtonValue, "Plus", "Minus", "Both")
PLATFORM_ENUM_NAMES(Helper::CubeSolid, "Solid", "Wire")
PLATFORM_ENUM_NAMES(ChangeShaderMode::BlendMode, "Opaque", "Cutout", "Fade", "Transparent")
