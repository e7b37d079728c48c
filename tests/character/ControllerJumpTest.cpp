// Jumping under ceilings, crouching and standing up, sprinting, and the crouch binding's pause.

#include <gtest/gtest.h>

#include <algorithm>

#include "input/ProjectSettings.h"
#include "platform/core/Log.h"
#include "platform/physics/SphereCollider.h"
#include "tests/character/MovementScene.h"

namespace {

using namespace character_tests;
using CharacterHelper::CameraType;
using platform::Key;
using platform::Vec3;

class Jumping : public MovementWorld {
protected:
    /// Jumps with the given height and returns the highest point the character's origin reached; the
    /// character must be back on the floor within 6 s.
    float JumpPeak(Walker& w, float jumpHeight) {
        w.controller->FPSpeed.JumpHeight = jumpHeight;
        Press(Key::Space, true);
        Frames(1);
        Press(Key::Space, false);
        float peak = 0.0f;
        for (int i = 0; i < 360; ++i) {
            Frames(1);
            peak = std::max(peak, w.root->GetTransform().Position().y);
        }
        EXPECT_FALSE(w.controller->isJump) << "landed";
        EXPECT_FALSE(w.controller->IsRising());
        EXPECT_NEAR(w.root->GetTransform().Position().y, 0.0f, 0.02f);
        return peak;
    }
};

TEST_F(Jumping, HeightComesFromTheSettingUnlessACeilingAnywhereOverTheRiseIsLower) {
    // The head is 1.7 m up, so a ceiling within 3.7 m of the capsule centre's cast counts as low; the cast
    // (radius 0.45) starts at the capsule centre, 0.51 m up, and the rise stops 1 m short of its hit.
    constexpr float kCentre = 0.51f, kCastRadius = 0.45f;
    struct Case {
        float ceiling;  // underside above the floor; 0 for none
        float jumpHeight;
        float expectedRise;  // 0: refused
    };
    const float far = 8.0f;
    const float farCap = far - kCentre - kCastRadius - 1.0f;
    const Case cases[] = {
        {0, 1, 1},   {0, 2, 2},   {0, 20, 20},       {3, 1, 0}, {3, 2, 0}, {3, 20, 0},  // 3 m: too low for any jump
        {far, 1, 1}, {far, 2, 2}, {far, 20, farCap},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "ceiling " << k.ceiling << " jump height " << k.jumpHeight);
        FreshWorld();
        Floor();
        if (k.ceiling > 0) Box({0, k.ceiling + 0.5f, 0}, {20, 1, 20});
        Walker w = MakeWalker({0, 0, 0});
        Settle();
        platform::LogCapture log;
        const float peak = JumpPeak(w, k.jumpHeight);
        if (k.expectedRise == 0) {
            EXPECT_LT(peak, 0.01f);
            EXPECT_EQ(log.Count("Your character has not jump because the ceiling is too low."), 1);
        } else {
            // The rise ends within 0.1 m of its height.
            EXPECT_GT(peak, k.expectedRise - 0.11f);
            EXPECT_LT(peak, k.expectedRise + 0.01f);
            EXPECT_EQ(log.Count("ceiling is too low"), 0);
        }
    }
}

TEST_F(Jumping, ARiseBlockedOnTheWayStopsThereAndTheCharacterFalls) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    // A slab slides over the character after the jump has planned its full height.
    w.controller->FPSpeed.JumpHeight = 6.0f;
    Press(Key::Space, true);
    Frames(1);
    Press(Key::Space, false);
    ASSERT_TRUE(w.controller->IsRising());
    Box({0, 3.5f, 0}, {20, 1, 20});  // underside at 3 m
    float peak = 0.0f;
    for (int i = 0; i < 360; ++i) {
        Frames(1);
        peak = std::max(peak, w.root->GetTransform().Position().y);
    }
    EXPECT_LT(peak + 1.01f, 3.0f + 0.02f) << "the capsule's top never passes the slab";
    EXPECT_FALSE(w.controller->isJump);
    EXPECT_NEAR(w.root->GetTransform().Position().y, 0.0f, 0.02f);
}

TEST_F(Jumping, TriggerVolumesAreNotGroundToLandOn) {
    Floor();
    // A chaser's reach: a trigger sphere whose top is 1.5 m up, under the jump.
    platform::SceneObject* reach = W().CreateObject("Reach");
    reach->GetTransform().SetPosition({0.0f, 0.9f, 0.0f});
    auto* sphere = reach->AddComponent<platform::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.6f;
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    Press(Key::Space, true);
    Frames(1);
    Press(Key::Space, false);
    bool left = false;
    for (int i = 0; i < 240; ++i) {
        Frames(1);
        if (w.root->GetTransform().Position().y > 1.6f) left = true;
        if (left && !w.controller->isJump) break;
    }
    ASSERT_TRUE(left);
    EXPECT_FALSE(w.controller->isJump);
    EXPECT_LT(w.root->GetTransform().Position().y, 0.4f) << "lands at the floor, not on the trigger";
}

class Crouching : public MovementWorld {
protected:
    void Tap(Key key) {
        Press(key, true);
        Frames(1);
        Press(key, false);
        Frames(1);
    }
};

TEST_F(Crouching, TheBindingActsOncePerSecondAndStandingUpNeedsRoom) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    Controller& c = *w.controller;
    Tap(Key::C);
    EXPECT_TRUE(c.isCrouch);
    EXPECT_NEAR(c.defaultCharacterCenter, 0.51f + c.CrouchHeight, 1e-4f) << "first person lowers the view";
    Tap(Key::C);
    EXPECT_TRUE(c.isCrouch) << "a second press within a second does nothing";

    // A table 1.2 m high: not room for 1.5 x the head's height, so the character stays down.
    platform::SceneObject* table = Box({0, 1.25f, 0}, {2, 0.1f, 2});
    Step(1.0f);
    Tap(Key::C);
    EXPECT_TRUE(c.isCrouch);
    W().Destroy(table);
    Step(1.0f);
    Tap(Key::C);
    EXPECT_FALSE(c.isCrouch);
    Step(0.5f);
    EXPECT_NEAR(c.CharacterController.Get()->center->y, 0.51f, 1e-4f) << "the capsule is back";
}

TEST_F(Crouching, SprintingAndCrouchingEndEachOther) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    Controller& c = *w.controller;
    Tap(Key::LeftShift);
    EXPECT_TRUE(c.isSprint);
    Tap(Key::C);
    EXPECT_TRUE(c.isCrouch);
    EXPECT_FALSE(c.isSprint);
    Tap(Key::LeftShift);
    EXPECT_TRUE(c.isSprint);
    EXPECT_FALSE(c.isCrouch);
}

TEST_F(Crouching, AHeldKeyThatIsRefusedStartsNoTimers) {
    Floor();
    Walker w = MakeWalker({0, 0, 0}, CameraType::TopDown);  // top-down never crouches
    auto settings = std::make_shared<ProjectSettings>(*ProjectSettings::LoadAsset(W().GetAssets(), "Input"));
    settings->holdCrouchButton = true;
    w.controller->projectSettings = settings;
    Settle();
    ASSERT_EQ(w.controller->TypeOfCamera, CameraType::TopDown);
    const std::size_t routines = W().RunningRoutines();
    Press(Key::C, true);
    Step(1.0f);
    EXPECT_FALSE(w.controller->isCrouch);
    EXPECT_EQ(W().RunningRoutines(), routines);
    EXPECT_TRUE(w.controller->CrouchBindingReady());
    Press(Key::C, false);
}

}  // namespace
