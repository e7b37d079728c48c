// The character's locomotion: direction classes, speeds, walking by input and by root motion, the obstacle
// test, footsteps, and the upper body's turning.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "input/ProjectSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Random.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "tests/character/CharacterScene.h"
#include "tests/character/MovementScene.h"
#include "weapons/Surface.h"

namespace {

using namespace character_tests;
using CharacterHelper::CameraType;
using Direction = Controller::Direction;
using platform::Distance;
using platform::Key;
using platform::Length;
using platform::Vec3;

// With the camera unlocked the class follows the signs of x and z. With it locked the angle
// decides, in sectors whose edges the rows straddle: 23 degrees is still Forward and 30 is
// ForwardRight, 158 is BackwardRight and 159 is Backward. The far edge on the left lies between
// -157, BackwardLeft, and -158, Backward, so 158 and -158 fall into different classes. An input of
// 0.005 on both axes counts as none and gives Stationary whatever the angle.
TEST(DirectionClasses, FromTheSignsOfTheInputOrTheAngleWithALockedTopDownCamera) {
    struct Case {
        Vec3 input;
        bool locked;
        float angle;
        Direction expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, false, 0, Direction::Forward},         {{1, 0, 1}, false, 0, Direction::ForwardRight},
        {{-1, 0, 1}, false, 0, Direction::ForwardLeft},    {{0, 0, -1}, false, 0, Direction::Backward},
        {{1, 0, -1}, false, 0, Direction::BackwardRight},  {{-1, 0, -1}, false, 0, Direction::BackwardLeft},
        {{1, 0, 0}, false, 0, Direction::Right},           {{-1, 0, 0}, false, 0, Direction::Left},
        {{0, 0, 0}, false, 0, Direction::Stationary},      {{0.005f, 0, 0.005f}, true, 40, Direction::Stationary},
        {{0, 0, 1}, true, 23, Direction::Forward},         {{0, 0, 1}, true, 30, Direction::ForwardRight},
        {{0, 0, 1}, true, 68, Direction::ForwardRight},    {{0, 0, 1}, true, 90, Direction::Right},
        {{0, 0, 1}, true, 158, Direction::BackwardRight},  {{0, 0, 1}, true, 159, Direction::Backward},
        {{0, 0, 1}, true, -23.5f, Direction::ForwardLeft}, {{0, 0, 1}, true, -100, Direction::Left},
        {{0, 0, 1}, true, -158, Direction::Backward},      {{0, 0, 1}, true, -157, Direction::BackwardLeft},
        {{0, 0, 1}, true, 180, Direction::Backward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "input (" << c.input.x << ", " << c.input.z << ") locked " << c.locked << " angle " << c.angle);
        // A failed expectation does not end the loop, so one run reports every wrong row, each
        // with its own trace.
        EXPECT_EQ(Controller::ClassifyDirection(c.input, c.locked, c.angle), c.expected);
    }
}

class Movement : public MovementWorld {};

// MoveSpeed is called directly, with no frame between writing the fields and reading the result,
// so no update can replace the direction or the states set by hand.
TEST_F(Movement, SpeedsFollowTheDirectionClassAndTheMovementState) {
    Walker w = MakeWalker({0, 0, 0});
    Controller& c = *w.controller;
    const CharacterHelper::Speeds s;  // forward 4/8/2, backward 3/6/1.5, lateral 3/6/1.5
    struct Case {
        Direction direction;
        bool sprint, crouch;
        float divider, expected;
    };
    // The divider divides the chosen speed: Left at 3 with a divider of 2 expects 1.5, and Right
    // sprinting at 6 with 0.5 expects 12. Diagonals take the forward or backward speed, so the
    // lateral ones serve pure Left and Right. Stationary gives 0 even while sprinting.
    const Case cases[] = {
        {Direction::Forward, false, false, 1, s.NormForwardSpeed},
        {Direction::ForwardLeft, true, false, 1, s.RunForwardSpeed},
        {Direction::ForwardRight, false, true, 1, s.CrouchForwardSpeed},
        {Direction::Backward, false, false, 1, s.NormBackwardSpeed},
        {Direction::BackwardRight, true, true, 1, s.RunBackwardSpeed},  // sprinting wins
        {Direction::BackwardLeft, false, true, 1, s.CrouchBackwardSpeed},
        {Direction::Left, false, false, 2, s.NormLateralSpeed / 2},
        {Direction::Right, true, false, 0.5f, s.RunLateralSpeed * 2},
        {Direction::Stationary, true, false, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << static_cast<int>(k.direction));
        c.MoveDirection = k.direction;
        c.isSprint = k.sprint;
        c.isCrouch = k.crouch;
        c.speedDivider = k.divider;
        EXPECT_FLOAT_EQ(c.MoveSpeed(s), k.expected);
    }
}

// The parameter is the length of a frame in seconds. A test here has to state its tolerances so
// that they hold for each length in the instantiation below.
class Walking : public MovementWorld, public ::testing::WithParamInterface<float> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can already be
    // handed to the base class here.
    Walking() : MovementWorld(GetParam()) {}
};

TEST_P(Walking, FirstPersonWalkReachesTheWalkSpeedAndSlowsGentlyOnceReleased) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    const Vec3 start = w.root->GetTransform().Position();
    Press(Key::W, true);
    Step(3.0f);
    const Vec3 held = w.root->GetTransform().Position();
    // At 3 per second the blend has closed to within 4 x e^-9 of the walk speed after 3 s, far
    // inside the tolerance.
    EXPECT_NEAR(w.controller->CurrentSpeed, 4.0f, 0.05f);
    EXPECT_TRUE(w.controller->IsMoving());
    EXPECT_EQ(w.controller->MoveDirection, Direction::Forward);
    // Along +z; the speed's blend (3 per second) and the input's 0.1 s damping cost about 0.45 s of walking.
    EXPECT_NEAR(held.x - start.x, 0.0f, 1e-3f);
    // A blend of 3 per second lags by 1/3 s in the long run, so the expected distance is 4 x (3 -
    // 1/3), about 10.67 m, give or take 0.3 m.
    EXPECT_NEAR(held.z - start.z, 4.0f * (3.0f - 1.0f / 3.0f), 0.3f);
    EXPECT_NEAR(held.y, 0.0f, 0.02f) << "walks on the floor";

    Press(Key::W, false);
    Frames(2);  // the release frame still moves
    EXPECT_FALSE(w.controller->IsMoving()) << "Move falls at once";
    const Vec3 released = w.root->GetTransform().Position();
    Step(1.0f);
    // The speed itself falls slowly: a blend of 0.5 per second towards 0.
    EXPECT_NEAR(w.controller->CurrentSpeed, 4.0f * std::exp(-0.5f), 0.15f);
    // CurrentSpeed is still about 2.43 here, 4 x e^-0.5, so a still character shows that the input
    // gates the motion and the remaining speed does not carry it on.
    EXPECT_LT(Distance(w.root->GetTransform().Position(), released), 1e-3f) << "no input, no motion";
    // Bounds the slide after the release by two frames at full speed: about 0.13 m at 60 frames
    // per second and 0.27 m at 30.
    EXPECT_LT(Distance(released, held), 4.0f * 2.0f * GetParam() + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Walking, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f));

TEST_F(Movement, TwoKeysGiveADiagonalNoFasterThanTheForwardSpeed) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    Settle();
    Press(Key::W, true);
    Press(Key::D, true);
    // The first three seconds let the speed blend in, so the second measured below is walked at a
    // steady pace.
    Step(3.0f);
    EXPECT_EQ(w.controller->MoveDirection, Direction::ForwardRight);
    const Vec3 before = w.root->GetTransform().Position();
    Step(1.0f);
    const Vec3 moved = w.root->GetTransform().Position() - before;
    // Equal shares of a 4 m/s diagonal are about 2.83 m on each axis. Adding two full-speed axes
    // would give about 5.66 m and break the upper bound below.
    EXPECT_NEAR(moved.x, moved.z, 0.05f);
    EXPECT_LE(Length(moved), 4.0f + 0.05f);
    EXPECT_GT(Length(moved), 3.8f);
}

TEST_F(Movement, AStickPastTheSprintRangeSprintsAndEasingBackEndsItHalfASecondLater) {
    Floor();
    Walker w = MakeWalker({0, 0, 0});
    // Copies the loaded settings so that the changes below stay with this walker and do not reach
    // the loaded asset. The copy is assigned before Settle, so the set-up already finds it.
    auto settings = std::make_shared<ProjectSettings>(*ProjectSettings::LoadAsset(W().GetAssets(), "Input"));
    settings->runWithJoystick = true;
    settings->runJoystickRange = 0.7f;
    w.controller->projectSettings = settings;
    Settle();
    constexpr int kPad = platform::InputScript::kFirstGamepad;
    auto& script = W().GetSystem<platform::InputSystem>().Scripted();
    script.Push(platform::InputEvent::Added(kPad, {platform::DeviceKind::Gamepad, "Scripted", "", "Pad", 0, 0}));
    // The pad gets a frame to be registered before its first axis event is pushed.
    Frames(1);
    script.Push(platform::InputEvent::PadAxis(kPad, platform::GamepadAxis::LeftY, 0.8f));
    Frames(1);
    EXPECT_TRUE(w.controller->isSprint) << "sprints at once";
    // Past the range, the sprint's timer starts again every frame.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_LT(w.controller->changeSprintStateTimeout, 1e-6f);
    }
    EXPECT_GT(w.root->GetTransform().Position().z, 0.5f) << "the stick walks the character forward";
    // 0.5 is under the 0.7 range, so the timer, held at 0 until now, starts to run. After 0.4 s
    // the sprint still holds, and after 0.6 s the half second has passed.
    script.Push(platform::InputEvent::PadAxis(kPad, platform::GamepadAxis::LeftY, 0.5f));
    Step(0.4f);
    EXPECT_TRUE(w.controller->isSprint) << "still within half a second";
    Step(0.2f);
    EXPECT_FALSE(w.controller->isSprint);
}

TEST_F(Movement, FirstPersonStopsBeforeAWallAndThirdPersonHoldsItsStateNearOne) {
    Floor();
    // First person: a wall 0.9 m ahead keeps the character where it is, with "Move" off.
    {
        Walker w = MakeWalker({0, 0, 0});
        // Box takes a centre and a size: the wall is 0.2 m thick, so a centre at 1.0 puts its near
        // face at 0.9 m.
        Box({0, 1, 0.9f + 0.1f}, {4, 4, 0.2f});
        Settle();
        Press(Key::W, true);
        Step(1.0f);
        EXPECT_LT(w.root->GetTransform().Position().z, 0.01f);
        EXPECT_FALSE(w.controller->IsMoving());
        Press(Key::W, false);
        Step(0.1f);
    }
    // A new world drops the first walker and its wall, which would otherwise stand in the
    // third-person walker's way.
    FreshWorld();
    Floor();
    // Third person walks by root motion; a wall closer than 1 m stops it, and between 1 and 1.35 m the
    // stopped (or walking) state holds.
    Walker w = MakeWalker({0, 0, 0}, CameraType::ThirdPerson);
    // The near face is at 3.0 m, which is why the gap below is measured as 3.0 minus the stopping
    // point.
    platform::SceneObject* wall = Box({0, 1, 3.1f}, {4, 4, 0.2f});
    Settle();
    Press(Key::W, true);
    Step(3.0f);
    const float stoppedAt = w.root->GetTransform().Position().z;
    EXPECT_NEAR(3.0f - stoppedAt, 1.0f, 0.15f) << "stops about 1 m before the wall";
    EXPECT_FALSE(w.controller->IsMoving());
    // W stays held from here to the end, so only the gap decides whether the character walks. The
    // wall is placed from the measured stopping point, plus the gap, plus 0.1 m for half its
    // thickness. A gap of 1.25 m lies in the holding band, and the later 1.6 m lies beyond its
    // 1.35 m end.
    wall->GetTransform().SetPosition({0, 1, stoppedAt + 1.25f + 0.1f});
    Step(1.0f);
    EXPECT_NEAR(w.root->GetTransform().Position().z, stoppedAt, 0.02f) << "1.25 m: still stopped";
    wall->GetTransform().SetPosition({0, 1, stoppedAt + 1.6f + 0.1f});
    Step(0.5f);
    EXPECT_GT(w.root->GetTransform().Position().z, stoppedAt + 0.1f) << "1.6 m: walks again";
}

TEST_F(Movement, ThirdPersonWalksByRootMotionWithFootstepsFromItsClip) {
    // Builds its own floor because the Surface with the footstep set has to be attached to the
    // object the character stands on.
    platform::SceneObject* floor = Box({0.0f, -0.5f, 0.0f}, {60.0f, 1.0f, 60.0f});
    auto* surface = floor->AddComponent<Surface>();
    surface->CharacterFootstepsSounds.resize(1);
    surface->CharacterFootstepsSounds[0].FootstepsAudios = {Clip("step")};
    Walker w = MakeWalker({0, 0, 0}, CameraType::ThirdPerson);
    auto* feet = w.root->AddComponent<platform::SoundSource>();
    w.controller->FeetAudioSource = feet->HandleOf<platform::SoundSource>();
    Settle();
    // Counts over the whole record, which is not cleared in this test, so the later count covers
    // everything since the world began.
    auto steps = [&] {
        int n = 0;
        for (const platform::PlayRecord& r : W().GetSystem<platform::AudioSystem>().Record())
            if (r.clip == "step") ++n;
        return n;
    };
    Step(1.0f);
    EXPECT_EQ(steps(), 0) << "standing still makes no steps";
    Press(Key::W, true);
    // Two seconds bring the animation up to full "Vertical" before the distance of the next second
    // is measured.
    Step(2.0f);
    const float z = w.root->GetTransform().Position().z;
    Step(1.0f);
    // The clip's root motion (4 m/s at full "Vertical") moves the character, not the view's speeds.
    EXPECT_NEAR(w.root->GetTransform().Position().z - z, 4.0f, 0.2f);
    EXPECT_GE(steps(), 2);
    // The name is the key the value is looked up by, so its spelling has to match the animator's
    // parameter exactly.
    EXPECT_FLOAT_EQ(w.controller->anim.Get()->GetFloat("Speed Devider"), 1.0f);
}

TEST_F(Movement, FootstepsPickEveryClipOfTheSetUniformly) {
    Surface surface;
    // Set 1 gets the clips and set 0 stays empty on purpose: the last of the silent calls below
    // uses it.
    surface.CharacterFootstepsSounds.resize(2);
    surface.CharacterFootstepsSounds[1].FootstepsAudios = {Clip("a"), Clip("b"), Clip("c")};
    platform::SceneObject* o = W().CreateObject("Feet");
    auto* source = o->AddComponent<platform::SoundSource>();
    constexpr int kSteps = 900;
    // Each call plays from set 1 at a volume of 2.0, which is above the cap checked below.
    for (int i = 0; i < kSteps; ++i) CharacterHelper::PlayStepSound(surface, *source, 1, 2.0f, "character");
    std::map<std::string, int> picks;
    for (const platform::PlayRecord& r : W().GetSystem<platform::AudioSystem>().Record()) ++picks[r.clip];
    ASSERT_EQ(picks.size(), 3u) << "the last clip sounds too";
    // Each clip is expected 300 times. The standard deviation of 900 uniform picks among three is
    // about 14, so a margin of 60 is more than four of them and a fair pick hardly ever fails.
    for (const auto& [clip, n] : picks) EXPECT_NEAR(n, kSteps / 3, 60) << clip;
    EXPECT_FLOAT_EQ(source->volume, 1.0f) << "the volume is capped at 1";

    // A tag without a set, the enemy kind without sets, and an empty set play nothing.
    W().GetSystem<platform::AudioSystem>().ClearRecord();
    CharacterHelper::PlayStepSound(surface, *source, 5, 1.0f, "character");
    CharacterHelper::PlayStepSound(surface, *source, 1, 1.0f, "enemy");
    CharacterHelper::PlayStepSound(surface, *source, 0, 1.0f, "character");
    EXPECT_TRUE(W().GetSystem<platform::AudioSystem>().Record().empty());
}

// The legs turn only by what exceeds 50 degrees: a body at 70 turns them by 20, one at -80 by -30,
// and one at 30 not at all. In third person they stay put even at 70.
TEST_F(Movement, FirstPersonLegsFollowTheViewBeyondFiftyDegrees) {
    struct Case {
        CameraType view;
        float bodyYaw, expectedTurn;
    };
    const Case cases[] = {
        {CameraType::FirstPerson, 70, 20},
        {CameraType::FirstPerson, 30, 0},
        {CameraType::FirstPerson, -80, -30},
        {CameraType::ThirdPerson, 70, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "upper body at " << k.bodyYaw);
        Walker w = MakeWalker({0, 0, 0}, k.view);
        // No frame runs in this loop, so the view is written by hand instead of being left to the
        // set-up, and CharacterRotation is called directly.
        w.controller->TypeOfCamera = k.view;
        w.topBody->GetTransform().SetRotation(platform::Euler(0, k.bodyYaw, 0));
        w.controller->CharacterRotation();
        // DeltaAngle gives the signed turn from 0, so a yaw reported as 330 compares as -30.
        EXPECT_NEAR(platform::DeltaAngle(0.0f, w.root->GetTransform().EulerAngles().y), k.expectedTurn, 1e-3f);
        W().Destroy(w.root);
    }
}

TEST_F(Movement, WithoutAWeaponTheUpperBodyEndsFacingAlongTheLegs) {
    Floor();
    Walker w = MakeWalker({0, 0, 0}, CameraType::ThirdPerson);
    Settle();
    // Opens the limits to 60 degrees each way, so that the first look at 40 degrees is not cut.
    w.controller->bodyRotationUpLimit_y = 60.0f;
    w.controller->bodyRotationDownLimit_y = -60.0f;
    // Looking 40 degrees to the right: at first the body turns with the look, then the limits close.
    const Vec3 pivot = w.direction->GetTransform().Position();
    // One metre from the pivot at its own height, with yaw counted from +z towards +x: about 0.64
    // on x and 0.77 on z.
    const Vec3 target = pivot + Vec3{std::sin(40.0f * platform::kDeg2Rad), 0.0f, std::cos(40.0f * platform::kDeg2Rad)};
    w.controller->BodyLookAt(target);
    EXPECT_NEAR(platform::DeltaAngle(0.0f, w.topBody->GetTransform().EulerAngles().y), 40.0f, 1.0f);
    // The same look is applied again after each frame while the limits close. Once the upper limit
    // reaches 0, a 40 degree look is cut to 0 and the body faces along the legs.
    for (int i = 0; i < 180; ++i) {
        Frames(1);
        w.controller->BodyLookAt(target);
    }
    EXPECT_NEAR(w.controller->bodyRotationUpLimit_y, 0.0f, 0.01f);
    EXPECT_NEAR(platform::DeltaAngle(0.0f, w.topBody->GetTransform().EulerAngles().y), 0.0f, 0.5f);
}

}  // namespace

namespace {

TEST_F(Movement, TheShippedPlayerStepsAudiblyOnTheLevelFloor) {
    ASSERT_TRUE(W().LoadSceneNow(1));
    Step(0.5f);
    // Clears what was played while the scene loaded and settled, so only sounds from the walk are
    // counted.
    W().GetSystem<platform::AudioSystem>().ClearRecord();
    Press(Key::W, true);  // down the corridor the player's camera looks along
    Step(2.0f);
    // Matches by part of the name, since the scene brings its own clips; the search is
    // case-sensitive.
    int steps = 0;
    for (const platform::PlayRecord& r : W().GetSystem<platform::AudioSystem>().Record())
        if (r.clip.find("step") != std::string::npos) ++steps;
    EXPECT_GE(steps, 2);
}

}  // namespace
