// Euler angles read back from rotations, checked against an independent rotation library (Eigen, in double).

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cmath>

#include "platform/math/Math.h"

using namespace platform;

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

/// R = Ry * Rx * Rz, built by Eigen in double.
Eigen::Quaterniond Reference(double pitch, double yaw, double roll) {
    using Eigen::AngleAxisd;
    using Eigen::Vector3d;
    return AngleAxisd(yaw * kRad, Vector3d::UnitY()) * AngleAxisd(pitch * kRad, Vector3d::UnitX()) *
           AngleAxisd(roll * kRad, Vector3d::UnitZ());
}

Quat ToFloat(const Eigen::Quaterniond& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}

/// Eigen's reading of the pitch (Y X Z order), moved to the branch with pitch in [-90, 90].
double ReferencePitch(const Quat& q) {
    Eigen::Quaterniond d(q.w, q.x, q.y, q.z);
    Eigen::Vector3d a = d.normalized().toRotationMatrix().eulerAngles(1, 0, 2) / kRad;
    double pitch = a[1];
    if (pitch > 90.0) pitch = 180.0 - pitch;
    if (pitch < -90.0) pitch = -180.0 - pitch;
    return pitch;
}

TEST(EulerReference, ReadingBackStaysExactNextToStraightUpAndDown) {
    // Offsets from +-90 degrees of pitch down to where yaw and roll merge, at several yaws and rolls.
    const double offsets[] = {0.0, 1e-4, -1e-4, 1e-3, -1e-3, 0.01, -0.01, 0.05, -0.05, 0.1, -0.1, 0.5, -0.5};
    const double yaws[] = {0.0, 37.0, -120.0, 179.0};
    const double rolls[] = {0.0, 25.0, -90.0, 160.0};
    double worstAngle = 0.0, worstPitch = 0.0;
    for (double sign : {1.0, -1.0})
        for (double offset : offsets)
            for (double yaw : yaws)
                for (double roll : rolls) {
                    const double pitch = sign * 90.0 - sign * std::fabs(offset);
                    const Eigen::Quaterniond reference = Reference(pitch, yaw, roll);
                    const Quat q = ToFloat(reference);
                    const Vec3 back = ToEuler(q);
                    // The angles read back rebuild the same rotation...
                    const Eigen::Quaterniond rebuilt = Reference(back.x, back.y, back.z);
                    worstAngle = std::max(worstAngle, rebuilt.angularDistance(reference) / kRad);
                    // ... and the pitch is the one Eigen reads from the same rotation.
                    worstPitch = std::max(worstPitch, std::fabs(FoldAngle(back.x) - ReferencePitch(q)));
                }
    EXPECT_LT(worstAngle, 1e-3);
    EXPECT_LT(worstPitch, 1e-3);
}

TEST(EulerReference, ReadingBackMatchesEigenAwayFromTheLock) {
    const Vec3 cases[] = {{10, 20, 30}, {-45, 185, 95}, {80, 170, -170}, {-89, 300, 12}, {0, 0, 0}, {30, 0, 180}};
    for (const Vec3& e : cases) {
        const Eigen::Quaterniond reference = Reference(e.x, e.y, e.z);
        const Vec3 back = ToEuler(ToFloat(reference));
        EXPECT_LT(Reference(back.x, back.y, back.z).angularDistance(reference) / kRad, 1e-3)
            << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(FoldAngle(back.x), e.x, 1e-3);
        EXPECT_NEAR(DeltaAngle(back.y, e.y), 0.0f, 1e-3f);
        EXPECT_NEAR(DeltaAngle(back.z, e.z), 0.0f, 1e-3f);
        // Our own composition agrees with Eigen's.
        EXPECT_NEAR(Angle(Euler(e), ToFloat(reference)), 0.0f, 2e-2f);
    }
}

}  // namespace
