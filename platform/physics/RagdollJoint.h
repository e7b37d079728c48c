#pragma once
// A ball-and-socket joint with twist and swing limits, for ragdolls. It links the body on its object to the
// connected body (or to the world when none is set). Limits are content values in degrees.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/physics/RigidBody.h"

namespace platform {

class RagdollJoint final : public Component {
    PLATFORM_COMPONENT(RagdollJoint)

    Handle<RigidBody> connectedBody;
    Vec3 anchor{0.0f};                 ///< joint point in this object's space. [Units: m, local]
    Vec3 axis{1.0f, 0.0f, 0.0f};       ///< twist axis, local
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};  ///< local
    float lowTwistLimit = -20.0f;      ///< [Limit: -180-0] [Units: degrees]
    float highTwistLimit = 70.0f;      ///< [Limit: 0-180] [Units: degrees]
    float swing1Limit = 40.0f;         ///< about the swing axis. [Limit: 0-180] [Units: degrees]
    float swing2Limit = 40.0f;         ///< about the third axis. [Limit: 0-180] [Units: degrees]

    static void Describe(auto& f) {
        f.Field("connectedBody", &RagdollJoint::connectedBody)
            .Field("anchor", &RagdollJoint::anchor)
            .Field("axis", &RagdollJoint::axis)
            .Field("swingAxis", &RagdollJoint::swingAxis)
            .Field("lowTwistLimit", &RagdollJoint::lowTwistLimit)
            .Range(-180, 0)
            .Field("highTwistLimit", &RagdollJoint::highTwistLimit)
            .Range(0, 180)
            .Field("swing1Limit", &RagdollJoint::swing1Limit)
            .Range(0, 180)
            .Field("swing2Limit", &RagdollJoint::swing2Limit)
            .Range(0, 180)
            .template Requires<RigidBody>();
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace platform
