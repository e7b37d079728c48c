// The camera rig: a character's third-person camera follows it by critically damped smoothing at any frame
// rate, walls between the camera and the character pull the camera in and let it back out, and a rig
// without a character reports it and switches itself off.

#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraController.h"
#include "platform/core/Log.h"
#include "platform/display/Camera.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "tests/camera/RigScene.h"

namespace {

using namespace character_tests;
using namespace camera_tests;
using CharacterHelper::CameraType;
using platform::Vec3;

class CameraRig : public RigWorld {};

TEST_F(CameraRig, TheMouseTurnsTheThirdPersonViewAndThePitchStopsAtItsLimit) {
    Rig r = MakeRig();
    ASSERT_NE(r.pivot, nullptr);
    MoveMouse({40.0f, 0.0f});  // sensitivity 10: a twentieth of it per pixel
    Frames(1);
    EXPECT_NEAR(r.rig->mouseX, 20.0f, 1e-3f);
    Step(0.5f);
    EXPECT_NEAR(platform::DeltaAngle(r.pivot->EulerAngles().y, 20.0f), 0.0f, 1.0f) << "the view turned right";
    const Vec3 head = r.walker.head->GetTransform().Position();
    EXPECT_LT(r.camera->Position().x, head.x) << "and the camera swung round to the left behind the character";

    MoveMouse({0.0f, -1000.0f});  // far down: the camera rises over the character
    Frames(1);
    EXPECT_FLOAT_EQ(r.rig->mouseY, r.walker.controller->CameraParameters.tpXLimitMax);
    Step(0.5f);
    EXPECT_GT(r.camera->Position().y, head.y + 2.0f);
}

TEST_F(CameraRig, InFirstPersonTheCameraSitsAtTheEyesAndTheMouseTurnsTheBody) {
    Rig r = MakeRig(CameraType::FirstPerson);
    ASSERT_NE(r.pivot, nullptr);
    const Vec3 eye = r.rig->CameraPosition.Get()->GetTransform().Position();
    EXPECT_EQ(r.rig->CameraPosition.Get()->GetTransform().Parent(), &r.walker.head->GetTransform());
    EXPECT_LT(platform::Distance(r.camera->Position(), eye), 0.1f);
    const float yaw = r.walker.topBody->GetTransform().EulerAngles().y;
    for (int i = 0; i < 30; ++i) {
        MoveMouse({20.0f, 0.0f});
        Frames(1);
    }
    EXPECT_GT(platform::DeltaAngle(yaw, r.walker.topBody->GetTransform().EulerAngles().y), 5.0f);
    // The body takes the view's rotation; the legs' catch-up turn afterwards carries it on a little.
    EXPECT_NEAR(platform::DeltaAngle(r.pivot->EulerAngles().y, r.walker.topBody->GetTransform().EulerAngles().y), 0.0f,
                10.0f);
    EXPECT_LT(platform::Distance(r.camera->Position(), r.rig->CameraPosition.Get()->GetTransform().Position()), 0.1f);
}

TEST_F(CameraRig, AWallBetweenCameraAndCharacterPullsTheCameraInAndLetsItBackOut) {
    Rig r = MakeRig();
    ASSERT_NE(r.pivot, nullptr);
    EXPECT_EQ(r.camera->Parent(), r.pivot);
    const Vec3 free = r.camera->Position();
    EXPECT_NEAR(free.z, -3.5f, 0.15f);
    EXPECT_NEAR(free.x, 0.5f, 0.05f);

    // A wall 2 m behind the character hides it from the camera.
    platform::SceneObject* wall = Box({0.0f, 2.0f, -2.0f}, {8.0f, 4.0f, 0.2f});
    Frames(1);
    const float firstStep = r.rig->currentDistance;
    EXPECT_GT(firstStep, 1.5f);
    EXPECT_LT(firstStep, 1.5f + 0.2f);  // 60 % of one 0.2 m step
    Step(1.0f);
    EXPECT_GT(r.camera->Position().z, -1.9f) << "in front of the wall";
    EXPECT_LE(r.rig->currentDistance, 4.5f);
    const float pulledIn = r.camera->Position().z;
    Step(1.0f);
    EXPECT_NEAR(r.camera->Position().z, pulledIn, 0.01f) << "it stays there while the wall is there";

    // The wall goes: the camera eases back out to its own distance and side offset.
    W().Destroy(wall);
    Frames(2);
    EXPECT_LT(r.camera->Position().z, pulledIn) << "moving out";
    EXPECT_GT(r.camera->Position().z, pulledIn - 0.1f) << "gradually";
    Step(6.0f);
    EXPECT_NEAR(r.camera->Position().z, free.z, 0.05f);
    EXPECT_NEAR(r.camera->Position().x, free.x, 0.05f);
    EXPECT_FALSE(r.rig->cameraOcclusion);
}

TEST_F(CameraRig, WithoutACharacterItReportsTheDisconnectOnceAndSwitchesItselfOff) {
    platform::LogCapture log;
    platform::SceneObject* holder = W().CreateObject("Lonely Camera");
    holder->AddComponent<platform::Camera>();
    auto* rig = holder->AddComponent<CameraController>();
    Frames(3);
    EXPECT_EQ(log.Count("Disconnect between camera and controller"), 1) << log.Dump();
    EXPECT_FALSE(rig->Enabled());
    rig->InitializeParameters();  // a late set-up call changes nothing
    EXPECT_EQ(log.Count("Disconnect between camera and controller"), 1);
}

// The pivot after a 2 m jump of its character follows x(t) = target + (x0 - target)(1 + wt)e^(-wt), w = 2 / T:
// the same curve whatever the frame rate.
class FollowAtFrameRate : public RigWorld, public ::testing::WithParamInterface<float> {
protected:
    FollowAtFrameRate() : RigWorld(GetParam()) {}
};

TEST_P(FollowAtFrameRate, ThePivotConvergesByCriticallyDampedSmoothing) {
    Rig r = MakeRig();
    ASSERT_NE(r.pivot, nullptr);
    const float smooth = r.walker.controller->CameraParameters.tpSmoothX;
    EXPECT_NEAR(r.pivot->Position().x, 0.0f, 1e-3f);
    r.walker.root->GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    float t = 0.0f;
    float previous = 0.0f;
    const float w = 2.0f / smooth;
    while (t < 0.5f) {
        Frames(1);
        t += GetParam();
        const float x = r.pivot->Position().x;
        const float expected = 2.0f - 2.0f * (1.0f + w * t) * std::exp(-w * t);
        EXPECT_NEAR(x, expected, 0.08f) << "at " << t << " s";
        EXPECT_GE(x, previous - 1e-4f) << "never turns back";
        EXPECT_LE(x, 2.0f + 1e-4f) << "never overshoots";
        previous = x;
    }
    EXPECT_NEAR(r.pivot->Position().x, 2.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Rates, FollowAtFrameRate, ::testing::Values(1.0f / 30.0f, 1.0f / 120.0f));

}  // namespace

namespace {

// A turn of the view beside a wall swings the camera towards it faster than the pull-in's steps: the camera
// stays on the character's side of the wall all the way, at a slow turn, at a gamepad's full stick (5 degrees a
// frame) and at a flick of the mouse.
class SwingBesideAWall : public camera_tests::RigWorld, public ::testing::WithParamInterface<float> {};

TEST_P(SwingBesideAWall, TheCameraNeverGoesIntoTheWall) {
    const float degreesPerFrame = GetParam();
    camera_tests::Rig r = MakeRig();
    ASSERT_NE(r.pivot, nullptr);
    // Along the character's left, its face 0.8 m away at x = -0.8.
    Box({-0.9f, 2.0f, 0.0f}, {0.2f, 4.0f, 20.0f});
    Step(1.0f);
    const int turnFrames = static_cast<int>(90.0f / degreesPerFrame);
    float nearest = 10.0f;
    for (int i = 0; i < 120; ++i) {
        // A quarter turn to the right (the camera swings round to the left, towards the wall), a pause, and back.
        const float x = i < turnFrames ? 1.0f : (i >= 60 && i < 60 + turnFrames ? -1.0f : 0.0f);
        MoveMouse({2.0f * degreesPerFrame * x, 0.0f});  // sensitivity 10: a twentieth of it per pixel
        Frames(1);
        nearest = std::min(nearest, r.camera->Position().x + 0.8f);
    }
    EXPECT_GT(nearest, 0.1f) << "the near plane stays clear of the wall's face";
    EXPECT_GT(platform::DeltaAngle(0.0f, r.rig->mouseX), -1.0f) << "the view turned and came back";
}

INSTANTIATE_TEST_SUITE_P(Turns, SwingBesideAWall, ::testing::Values(1.0f, 5.0f, 20.0f));

}  // namespace
