#pragma once
// Records of the feet and hand inverse kinematics, and the step of a hand-target transition. The feet solver
// lives with the character (character/FeetIK.h).

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

#include <string_view>

namespace platform {
class Transform;
}

namespace IKHelper {

/// The hand pose the adjustment scene shows.
enum class IkDebugMode { Norm = 0, Aim = 1, ObjectDetection = 2, Crouch = 3 };

/// One hand's sway state in first person: local Euler x and y of the hand target (rotation) and its local y
/// and z (position), at rest, wanted and current.
struct HandsPositions {
    platform::Vec2 startHandPosition{0.0f};
    platform::Vec2 startHandRotation{0.0f};
    platform::Vec2 desiredHandPosition{0.0f};
    platform::Vec2 desiredHandRotation{0.0f};
    platform::Vec2 currentHandPosition{0.0f};
    platform::Vec2 currentHandRotation{0.0f};
};

/// Feet IK state of one player character. Positions are world space unless noted.
struct FeetIKVariables {
    platform::Quat RightFootIKRotation{0.0f, 0.0f, 0.0f, 0.0f};  ///< foot goal rotations from the ground ray
    platform::Quat LeftFootIKRotation{0.0f, 0.0f, 0.0f, 0.0f};
    platform::Vec3 RightFootPosition{0.0f};  ///< ray start above each foot
    platform::Vec3 LeftFootPosition{0.0f};
    platform::Vec3 LeftFootIKPosition{0.0f};  ///< ground point under each foot; zero when none was found
    platform::Vec3 RightFootIKPosition{0.0f};
    float LastRightFootPosition = 0.0f;  ///< smoothed vertical foot offset, local to the character. [Units: m]
    float LastLeftFootPosition = 0.0f;
    float LastPelvisPosition = 0.0f;        ///< body height in the last IK pass. [Units: m]
    float feetToIKPositionSpeed = 0.5f;     ///< blend factor of the foot offset per IK pass. [Limit: 0 to 1]
    float heightFromGroundRaycast = 1.15f;  ///< ray start above the character's origin. [Units: m]
    float raycastDownDistance = 1.5f;       ///< ray length below the start. [Units: m]
    float pelvisOffset = 0.0f;              ///< added to the ground height of each foot goal. [Units: m]

    static void Describe(auto& f) {
        f.Field("RightFootIKRotation", &FeetIKVariables::RightFootIKRotation)
            .Field("LeftFootIKRotation", &FeetIKVariables::LeftFootIKRotation)
            .Field("RightFootPosition", &FeetIKVariables::RightFootPosition)
            .Field("LeftFootPosition", &FeetIKVariables::LeftFootPosition)
            .Field("LeftFootIKPosition", &FeetIKVariables::LeftFootIKPosition)
            .Field("RightFootIKPosition", &FeetIKVariables::RightFootIKPosition)
            .Field("LastRightFootPosition", &FeetIKVariables::LastRightFootPosition)
            .Field("LastLeftFootPosition", &FeetIKVariables::LastLeftFootPosition)
            .Field("LastPelvisPosition", &FeetIKVariables::LastPelvisPosition)
            .Field("feetToIKPositionSpeed", &FeetIKVariables::feetToIKPositionSpeed)
            .Range(0, 1)
            .Field("heightFromGroundRaycast", &FeetIKVariables::heightFromGroundRaycast)
            .AtLeast(0)
            .Field("raycastDownDistance", &FeetIKVariables::raycastDownDistance)
            .AtLeast(0)
            .Field("pelvisOffset", &FeetIKVariables::pelvisOffset);
    }
};

/// One frame of a hand-target transition, in the targets' local space. Instant mode (tpsMode with type "aim"
/// or "crouch") puts the targets on their pose at once and ends after 1 s of timer ("crouch" also clears
/// tpsMode). Otherwise the right target moves at a pace that keeps a steady turn over desiredRotationAngle
/// (the whole turn of the transition, degrees) and ends, snapped onto the pose, within 0.01 m and 0.01 degrees
/// of it (measured between rotations, so Euler angles that name the same rotation count as equal); a
/// transition with no turn at all moves at speed, and none moves slower than half of speed. leftHand: the left target
/// follows its pose as well. RightObj must exist; LeftObj may be null.
void MovingIKObject(platform::Transform* RightObj, platform::Transform* LeftObj, const platform::Vec3& LeftTargetPos,
                    const platform::Vec3& LeftTargetRot, const platform::Vec3& RightTargetPos,
                    const platform::Vec3& RightTargetRot, bool& endTransition, bool leftHand, bool& tpsMode,
                    float speed, std::string_view type, float& timer, float desiredRotationAngle, float deltaTime);

}  // namespace IKHelper

PLATFORM_ENUM_NAMES(IKHelper::IkDebugMode, "Norm", "Aim", "ObjectDetection", "Crouch")
