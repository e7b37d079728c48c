#include "common/IKHelper.h"

#include <algorithm>

#include "platform/core/Transform.h"

using namespace platform;

namespace IKHelper {

namespace {

constexpr float kReachedPosition = 0.01f;  // [Units: m]
constexpr float kReachedAngle = 0.01f;     // [Units: degrees]
constexpr float kNoTurn = 1e-3f;           // a desired turn below this is none. [Units: degrees]
constexpr float kInstantLength = 1.0f;     // seconds an instant transition reports running. [Units: s]

}  // namespace

void MovingIKObject(Transform* RightObj, Transform* LeftObj, const Vec3& LeftTargetPos, const Vec3& LeftTargetRot,
                    const Vec3& RightTargetPos, const Vec3& RightTargetRot, bool& endTransition, bool leftHand,
                    bool& tpsMode, float speed, std::string_view type, float& timer, float desiredRotationAngle,
                    float deltaTime) {
    if (RightObj == nullptr) return;
    const Quat rightTarget = Euler(RightTargetRot);
    const Quat leftTarget = Euler(LeftTargetRot);
    if (tpsMode && (type == "aim" || type == "crouch")) {
        timer += deltaTime;
        RightObj->SetLocalPose(RightTargetPos, rightTarget);
        if (leftHand && LeftObj != nullptr) LeftObj->SetLocalPose(LeftTargetPos, leftTarget);
        if (timer >= kInstantLength) {
            endTransition = true;
            if (type == "crouch") tpsMode = false;
        }
        return;
    }

    // The pace grows as the remaining turn shrinks, so the hand turns steadily through the whole transition;
    // a transition without a turn still moves to its place, and one with a turn of less than a degree moves at
    // the pace a larger turn starts with (paced by its tiny turn alone it would crawl for minutes).
    const float remaining = Angle(RightObj->LocalRotation(), rightTarget);
    const float step = desiredRotationAngle > kNoTurn
                           ? std::max(desiredRotationAngle / std::max(remaining, 1.0f) * 0.5f, 0.5f) * speed
                           : speed;
    const float k = type == "aim" ? 6.0f : 4.0f;
    const Vec3 position = MoveTowards(RightObj->LocalPosition(), RightTargetPos, step * deltaTime);
    const Quat rotation = Slerp(RightObj->LocalRotation(), rightTarget, Clamp01(k * step * deltaTime));
    if (Length(position - RightTargetPos) <= kReachedPosition && Angle(rotation, rightTarget) <= kReachedAngle) {
        RightObj->SetLocalPose(RightTargetPos, rightTarget);
        endTransition = true;
    } else {
        RightObj->SetLocalPose(position, rotation);
    }
    if (leftHand && LeftObj != nullptr) {
        LeftObj->SetLocalPose(MoveTowards(LeftObj->LocalPosition(), LeftTargetPos, step * deltaTime),
                              Slerp(LeftObj->LocalRotation(), leftTarget, Clamp01(deltaTime * 10.0f)));
    }
}

}  // namespace IKHelper
