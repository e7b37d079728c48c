// Hand-target transitions: the instant mode ends after a second, and a smooth transition always arrives and
// ends, also without any turn and onto Euler angles that name the rotation it already has.

#include <gtest/gtest.h>

#include "common/IKHelper.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace {

using namespace platform;

// Drives the hand-target helper frame by frame, passing the same end flag, mode flag and timer
// back in until it raises the end flag. One test covers the instant mode, the other the smooth
// mode over several start and target poses. Each case builds a fresh world, so no pose or timer
// carries over.
struct Targets {
    World world;
    Transform* right = nullptr;
    Transform* left = nullptr;
    Targets() {
        right = &world.CreateObject("Right Hand Object")->GetTransform();
        left = &world.CreateObject("Left Hand Object")->GetTransform();
    }
};

TEST(IKHelperTest, TheInstantModePlacesTheHandsAtOnceAndEndsAfterOneSecondAtTwoFrameRates) {
    for (float dt : {1.0f / 60.0f, 1.0f / 24.0f}) {
        for (const char* type : {"aim", "crouch"}) {
            Targets t;
            bool end = false, tps = true;
            float timer = 0.0f, elapsed = 0.0f;
            // The three-second bound stops the loop if the transition never ends; the check on the
            // end flag then fails instead of the test hanging.
            while (!end && elapsed < 3.0f) {
                IKHelper::MovingIKObject(t.right, t.left, {0, 1, 0}, {0, 90, 0}, {0.2f, 0, 0.3f}, {10, 0, 0}, end, true,
                                         tps, 1.0f, type, timer, 10.0f, dt);
                elapsed += dt;
                EXPECT_EQ(t.right->LocalPosition(), Vec3(0.2f, 0, 0.3f)) << "on the pose from the first frame";
                EXPECT_EQ(t.left->LocalPosition(), Vec3(0, 1, 0));
            }
            EXPECT_TRUE(end) << type;
            EXPECT_GE(elapsed, 1.0f - 1e-4f) << type;
            // The end may come up to one frame late: at 24 frames a second, up to about 1.042 s.
            // The small margin absorbs rounding from summing dt.
            EXPECT_LT(elapsed, 1.0f + dt + 1e-4f) << type;
            // Wrapping in string_view compares the characters; two plain char pointers would
            // compare addresses.
            EXPECT_EQ(tps, std::string_view(type) == "aim") << "a crouch transition leaves the instant mode";
        }
    }
}

TEST(IKHelperTest, ASmoothTransitionAlwaysArrivesAndEndsOnItsPose) {
    struct Case {
        const char* what;
        Vec3 startPos, startRot, targetPos, targetRot;
    };
    const Case cases[] = {
        {"a turn and a move", {0, 0, 0}, {0, 0, 0}, {0.1f, 0.2f, 0.3f}, {30, 60, 0}},
        {"no turn, only a move", {0, 0, 0}, {10, 20, 0}, {0.3f, 0, 0}, {10, 20, 0}},
        {"Euler angles of the same rotation", {0, 0, 0}, {0, 180, 0}, {0, 0, 0.2f}, {180, 0, 180}},
        {"a steep pose", {0, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, {-95, 10, 0}},
        {"a turn too small to pace the move", {0, 0, 0}, {0, 0, 0}, {0.3f, 0, 0}, {0.02f, 0, 0}},
    };
    for (const Case& c : cases) {
        Targets t;
        t.right->SetLocalPose(c.startPos, Euler(c.startRot));
        // Zero or nearly so when both angle sets name one rotation, as with (0, 180, 0) and (180,
        // 0, 180), so turning progress alone cannot pace those moves.
        const float desired = Angle(Euler(c.startRot), Euler(c.targetRot));
        bool end = false, tps = false;
        float timer = 0.0f;
        int frames = 0;
        // 600 frames are ten seconds, ten times the instant mode's duration.
        for (; !end && frames < 600; ++frames)
            IKHelper::MovingIKObject(t.right, nullptr, {}, {}, c.targetPos, c.targetRot, end, false, tps, 1.0f, "aim",
                                     timer, desired, 1.0f / 60.0f);
        EXPECT_TRUE(end) << c.what;
        EXPECT_LT(frames, 600) << c.what;
        EXPECT_EQ(t.right->LocalPosition(), c.targetPos) << c.what << ": snapped onto the pose";
        // Compared as an angle between rotations, since different Euler angles can name the same
        // one.
        EXPECT_LT(Angle(t.right->LocalRotation(), Euler(c.targetRot)), 1e-3f) << c.what;
    }
}

}  // namespace
