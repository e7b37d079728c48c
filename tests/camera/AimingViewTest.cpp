// The aiming view: aiming zooms the third-person view in and moves the camera to its aiming place and back; a
// scope weapon draws into its scope screen and never over the view; first person bobs along the bobbing
// curves, less while aiming.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/camera/RigScene.h"

namespace {

using namespace camera_tests;
using CharacterHelper::CameraType;

class AimingView : public RigWorld {};

TEST_F(AimingView, AimingZoomsInAndMovesTheCameraAndEndingItGoesBack) {
    Rig r = MakeRig();
    const platform::Camera& camera = *r.rig->Camera.Get();
    const CharacterHelper::CameraParameters& p = r.walker.controller->CameraParameters;
    CharacterHelper::CameraOffset& o = r.rig->CameraOffset;
    o.aimDistance = 2.5f;
    const float normal = camera.fieldOfView;
    ASSERT_GT(normal, p.tpAimDepth + 5.0f);

    r.rig->Aim();
    EXPECT_TRUE(r.walker.controller->anim.Get()->GetBool("Aim"));
    Step(1.5f);
    EXPECT_NEAR(camera.fieldOfView, p.tpAimDepth, 0.5f);
    EXPECT_NEAR(o.Distance, o.aimDistance, 0.1f);
    EXPECT_NEAR(r.rig->currentDistance, o.aimDistance, 0.15f) << "the camera moved to its aiming distance";

    r.rig->Aim();
    Step(1.5f);
    EXPECT_NEAR(camera.fieldOfView, normal, 0.5f);
    EXPECT_NEAR(o.Distance, o.normDistance, 0.1f);
    EXPECT_FALSE(r.walker.controller->anim.Get()->GetBool("Aim"));
}

TEST_F(AimingView, AScopeDrawsIntoItsScreenAndWithoutOneStaysOff) {
    Rig r = MakeRig();
    platform::SceneObject* aimObject = W().CreateObject("Aim Camera", r.camera);
    platform::Camera* aim = aimObject->AddComponent<platform::Camera>();
    r.rig->AimCamera = platform::Handle<platform::Camera>(aim);
    WeaponController* weapon = GiveWeapon(r);
    weapon->useScope = true;
    weapon->scopeDepth = 10.0f;

    Frames(2);
    EXPECT_FALSE(aimObject->ActiveSelf()) << "no scope screen: the scope view would cover the main view";
    EXPECT_EQ(aim->targetTexture, nullptr);

    auto screen = std::make_shared<platform::RenderTexture>(256, 256);
    r.walker.controller->inventoryManager.Get()->ScopeScreenTexture = screen;
    Frames(10);
    EXPECT_TRUE(aimObject->ActiveSelf());
    EXPECT_EQ(aim->targetTexture, screen);
    EXPECT_NEAR(aim->fieldOfView, 10.0f, 0.1f);

    weapon->useScope = false;
    Frames(1);
    EXPECT_FALSE(aimObject->ActiveSelf());
    EXPECT_EQ(aim->targetTexture, nullptr);
}

// Walking in first person with amplitude 0.7 and duration 1.3 swings the view between -0.7 and 0.7 degrees
// about the chosen axis once every 1.3 s; aiming divides the swing by 1.5.
TEST_F(AimingView, WalkingInFirstPersonBobsTheViewAlongTheWalkCurve) {
    Rig r = MakeRig(CameraType::FirstPerson);
    CharacterHelper::BobbingValues& b = r.walker.controller->CameraParameters.bobbingValues;
    b.bobbingAmplitude = 0.7f;
    b.bobbingDuration = 1.3f;
    b.bobbingRotationAxis = Helper::RotationAxes::Z;
    r.rig->InitializeHeadBobbingValues(nullptr);

    auto swing = [&](float seconds) {
        float low = 1e9f, high = -1e9f;
        for (float t = 0.0f; t < seconds; t += frameStep_) {
            Frames(1);
            low = std::min(low, r.rig->BobbingValue());
            high = std::max(high, r.rig->BobbingValue());
        }
        return std::pair{low, high};
    };
    Press(platform::Key::W, true);
    swing(2.0f);  // into the walk curve
    auto [low, high] = swing(1.3f);
    EXPECT_NEAR(low, -0.7f, 0.02f);
    EXPECT_NEAR(high, 0.7f, 0.02f);
    const platform::Vec3 eye = r.rig->CameraPosition.Get()->GetTransform().EulerAngles();
    const platform::Vec3 view = r.camera->EulerAngles();
    EXPECT_NEAR(platform::DeltaAngle(view.z, -r.rig->BobbingValue()), 0.0f, 0.01f) << "the roll carries the swing";
    EXPECT_NEAR(platform::DeltaAngle(view.y, eye.y), 0.0f, 0.01f);

    r.rig->Aim();
    swing(1.3f);
    std::tie(low, high) = swing(1.3f);
    EXPECT_NEAR(high, 0.7f / 1.5f, 0.02f);
    EXPECT_NEAR(low, -0.7f / 1.5f, 0.02f);

    // Standing still, the idle curve: a third of the amplitude over twice the duration.
    Press(platform::Key::W, false);
    swing(3.0f);
    r.rig->Aim();
    std::tie(low, high) = swing(2.6f);
    EXPECT_NEAR(high, 0.7f / 3.0f, 0.02f);
    EXPECT_NEAR(low, -0.7f / 3.0f, 0.02f);
}

}  // namespace
