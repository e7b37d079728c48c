// The aim button's styles, pulling the weapon back from walls, the crouch pose of the hands and the
// first-person hand sway.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "camera/CameraController.h"
#include "input/ProjectSettings.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Json.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "tests/weapons/WeaponScene.h"

using namespace platform;
using weapon_tests::Shooter;
using Style = ProjectSettings::AimButtonInteraction;

namespace {

// Id shared by the event that announces the gamepad and the trigger events that follow. The two
// have to match, or the presses come from a device that was not added.
constexpr int kPad = InputScript::kFirstGamepad;

// Maps an angle read back in 0 to 360 onto -180 to 180, so it can be compared with a signed rest
// angle plus a limit: 350 becomes -10, while 180 stays 180.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
// The four poses are kept well apart so that a position tells which pose a transition left from.
// The closest pair, normal and crouch, lies about 0.087 apart, well beyond the loosest tolerance
// of 0.03 used below. Keep that gap when changing a value.
constexpr Vec3 kNormalRight{0.05f, 0.1f, 0.2f};
constexpr Vec3 kCrouchRight{0.1f, 0.05f, 0.25f};
constexpr Vec3 kAimRight{0.0f, 0.2f, 0.3f};
constexpr Vec3 kWallRight{0.1f, 0.3f, 0.05f};

/// A character graph with the upper-body states the weapon reads while held (idle, walk, run).
std::shared_ptr<const AnimationGraph> ArmedGraph() {
    // Built on the first call and then shared by the shooters of later tests, which is possible
    // because the graph is const.
    static const std::shared_ptr<const AnimationGraph> graph = [] {
        // Every state plays the same clip, so only the state names differ. The graph lists no
        // transitions, so setting a parameter does not change the state by itself; a test that
        // needs another state calls Play. Layer 1 is the first-person upper body, so keep the
        // order of the layers.
        const Json j = Json::parse(R"({
          "parameters": [
            {"name": "Move", "type": "bool"}, {"name": "Pause", "type": "bool"}, {"name": "OnFloor", "type": "bool"},
            {"name": "HasWeaponTaken", "type": "bool"}, {"name": "CanWalkWithWeapon", "type": "bool"},
            {"name": "Crouch", "type": "bool"}, {"name": "Sprint", "type": "bool"}, {"name": "Aim", "type": "bool"},
            {"name": "RunAnimationMultiplier", "type": "float"}, {"name": "AimAnimationSpeed", "type": "float"}],
          "clips": {"Idle": {"length": 1, "loop": true}},
          "layers": [
            {"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]},
            {"name": "FP Upper Body", "defaultState": "Idle", "states": [
              {"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Idle"}, {"name": "Run", "clip": "Idle"}]},
            {"name": "TP Upper Body", "defaultState": "Idle", "states": [
              {"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Idle"}]}]})");
        ReadContext ctx("armed.json", nullptr);
        return std::shared_ptr<const AnimationGraph>(AnimationGraph::FromJson("armed", j, ctx, nullptr));
    }();
    return graph;
}

// Fixture for the tests of aim, wall, crouch and sway. Tests that loop over cases call SetUp()
// again at the top of each one, so objects and references from an earlier case must not be carried
// into the next.
class WeaponAim : public weapon_tests::WeaponWorld {
protected:
    /// A shooter whose weapon has hand targets and all four poses.
    Shooter MakeHandsShooter(CharacterHelper::CameraType view = CharacterHelper::CameraType::FirstPerson) {
        // The callback needs the weapon to be linked to its character already, because it reaches
        // the state machine through w.Controller to give it the armed graph.
        Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack&) {
            WeaponsHelper::WeaponInfo& info = w.WeaponInfos[0];
            info.RightHandPosition = kNormalRight;
            info.RightCrouchHandPosition = kCrouchRight;
            info.RightAimPosition = kAimRight;
            info.RightHandWallPosition = kWallRight;
            // Both targets start as children of the weapon. A transition may hang them elsewhere:
            // the wall test finds the right one under the upper body, and the aim test finds the
            // left one under the right.
            w.IkObjects.RightObject = W().CreateObject("Right Hand Object", &w.GetTransform())->GetHandle();
            w.IkObjects.LeftObject = W().CreateObject("Left Hand Object", &w.GetTransform())->GetHandle();
            w.Controller.Get()->Owner().GetComponent<AnimationStateMachine>()->graph = ArmedGraph();
            // The muzzle sticks out past the character's capsule.
            w.Attacks[0].AttackSpawnPoint.Get()->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.6f});
        });
        s.walker.controller->TypeOfCamera = view;
        return s;
    }

    // Changes the style on a copy, so whoever else holds the old settings object keeps its values.
    // Character and weapon each have their own pointer, and both are replaced so that they agree
    // on the style.
    void Settings(Shooter& s, Style style) {
        auto copy = std::make_shared<ProjectSettings>(*s.walker.controller->projectSettings);
        copy->aimButtonInteraction = style;
        s.walker.controller->projectSettings = copy;
        s.weapon->projectSettings = copy;
    }

    // Dereferences the handle unchecked, so call it only for a shooter from MakeHandsShooter and
    // not after its right target has been cleared.
    Transform& RightTarget(Shooter& s) { return s.weapon->IkObjects.RightObject.Get()->GetTransform(); }

    /// Stands in for the hand IK: the transitions in progress end at once.
    static void FinishTransitions(WeaponController& w) {
        // In these flags false means a transition is running and true means it has ended. Only the
        // flags change here; the hand targets stay where they are.
        w.setHandsPositionsAim = w.setHandsPositionsObjectDetection = w.setHandsPositionsCrouch = true;
    }
};

TEST_F(WeaponAim, TheAimButtonFollowsItsStyle) {
    enum class Act { KeyDown, KeyUp, PadDown, PadUp, AttackGateAims, Wait };
    // One act and the aim state expected one frame after it.
    struct Step {
        Act act;
        bool aiming;
    };
    struct Case {
        const char* name;
        Style style;
        std::vector<Step> steps;
    } const cases[] = {
        {"click toggles on each press",
         Style::Click,
         {{Act::KeyDown, true}, {Act::KeyUp, true}, {Act::Wait, true}, {Act::KeyDown, false}, {Act::KeyUp, false}}},
        {"click works from the gamepad too",
         Style::Click,
         {{Act::PadDown, true}, {Act::PadUp, true}, {Act::PadDown, false}}},
        {"hold aims while held",
         Style::Hold,
         {{Act::KeyDown, true}, {Act::Wait, true}, {Act::KeyUp, false}, {Act::PadDown, true}, {Act::PadUp, false}}},
        {"hold: releasing ends only the aim that holding started",
         Style::Hold,
         {{Act::AttackGateAims, true}, {Act::Wait, true}, {Act::KeyDown, true}, {Act::KeyUp, true}}},
        {"hold on gamepads: the mouse toggles, the pad holds",
         Style::HoldOnGamepads,
         {{Act::KeyDown, true},
          {Act::KeyUp, true},
          {Act::KeyDown, false},
          {Act::KeyUp, false},
          {Act::PadDown, true},
          {Act::Wait, true},
          {Act::PadUp, false}}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The scripted input belongs to the current world, so the pad is announced again after
        // each SetUp() and before its first trigger event.
        W().GetSystem<InputSystem>().Scripted().Push(
            InputEvent::Added(kPad, {DeviceKind::Gamepad, "Scripted", "", "Pad", 0, 0}));
        Shooter s = MakeShooter({0, 0, 0});
        Settings(s, c.style);
        Frames(1);
        ASSERT_FALSE(s.weapon->isAimEnabled) << c.name;
        auto& script = W().GetSystem<InputSystem>().Scripted();
        int i = 0;
        for (const Step& step : c.steps) {
            switch (step.act) {
                case Act::KeyDown:
                case Act::KeyUp:
                    script.Push(InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Right,
                                                              step.act == Act::KeyDown));
                    break;
                case Act::PadDown:
                case Act::PadUp:
                    // The trigger is an axis and not a button: 1 is fully pulled and 0 is
                    // released.
                    script.Push(
                        InputEvent::PadAxis(kPad, GamepadAxis::LeftTrigger, step.act == Act::PadDown ? 1.0f : 0.0f));
                    break;
                // Starts the aim by a direct call, with no button involved. In the hold style a
                // later press and release must then leave it on, since the hold did not start it.
                case Act::AttackGateAims: s.weapon->Aim(false, false, false); break;
                // With the frame below this makes 11 frames. While a button is held, they would
                // show an aim that flips on every frame instead of once per press; with nothing
                // held, they show that an aim started elsewhere is not dropped.
                case Act::Wait: Frames(10); break;
            }
            // The pushed event is read during this frame, so the aim state is compared only
            // afterwards.
            Frames(1);
            EXPECT_EQ(s.weapon->isAimEnabled, step.aiming) << c.name << ", step " << i;
            ++i;
        }
    }
}

TEST_F(WeaponAim, AnObstacleAtTheMuzzlePullsTheWeaponBackAndAClearBoxReturnsIt) {
    struct Case {
        const char* name;
        bool trigger;    // the box is a trigger (a zone or a pickup), not a wall
        bool character;  // the box belongs to another character
        bool pulled;
    } const cases[] = {
        {"a wall pulls the weapon back", false, false, true},
        {"a trigger is no wall", true, false, false},
        {"another character's body is no wall", false, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeHandsShooter();
        WeaponController& w = *s.weapon;
        // If either switch were off, the two cases that expect no pull could pass without the
        // obstacle check having run.
        ASSERT_TRUE(w.CanUseWallIK && w.CanUseIK) << c.name;
        SceneObject* box = nullptr;
        // The other character stands at z = 2.5, away from the muzzle. Only its child box is moved
        // to the muzzle, so what decides this case is whom the box belongs to.
        if (c.character) {
            // A solid part of another character (on the default layer, as its hit bones are).
            character_tests::Character other = MakeTarget({0, 0, 2.5f});
            box = W().CreateObject("Shield", &other.root->GetTransform());
            box->AddComponent<BoxCollider>()->size = Vec3{0.2f};
            // Set in world space after parenting, so the offset of the parent does not shift the
            // box away from the muzzle.
            box->GetTransform().SetPosition(s.muzzle->GetTransform().Position() + Vec3{0, 0, 0.1f});
        } else {
            // The wall is 0.1 thick and centred 0.1 ahead of the muzzle, so its near face lies
            // 0.05 in front of it.
            box = Wall(s.muzzle->GetTransform().Position() + Vec3{0, 0, 0.1f}, {2.0f, 2.0f, 0.1f}, 0, 0.0f);
            if (c.trigger) {
                box->GetComponent<BoxCollider>()->isTrigger = true;
                // Wall() has already made the collider, so the changed flag is announced to it.
                box->GetComponent<BoxCollider>()->ShapeChanged();
            }
        }
        Frames(2);
        EXPECT_EQ(w.DetectObject, c.pulled) << c.name;
        // A pull clears the flag because its transition is now running. In the other cases it has
        // to stay true, which shows that nothing was started.
        EXPECT_EQ(w.setHandsPositionsObjectDetection, !c.pulled) << c.name << ": the wall transition starts";
        if (!c.pulled) continue;
        // The transition leaves from the pose the hands held, under the upper body (the hand IK has moved the
        // target on toward the wall pose for a frame since).
        EXPECT_EQ(RightTarget(s).Parent(), &s.walker.topBody->GetTransform());
        EXPECT_LT(Length(RightTarget(s).LocalPosition() - kNormalRight), 0.03f);
        // Normal and wall pose are about 0.255 apart. Being nearer to the wall pose than that
        // shows that the hand has begun to move the right way.
        EXPECT_LT(Length(RightTarget(s).LocalPosition() - kWallRight), Length(kNormalRight - kWallRight));

        FinishTransitions(w);
        // The wall is still there, so these frames would show a transition that starts over each
        // frame instead of once when the obstacle appears.
        Frames(5);
        EXPECT_TRUE(w.DetectObject) << "held back while the wall is there";
        EXPECT_TRUE(w.setHandsPositionsObjectDetection);

        // The box is gone once the next frames have run, so its pointer must not be used below
        // this point.
        W().Destroy(box);
        Frames(2);
        EXPECT_FALSE(w.DetectObject) << "the weapon comes back when the box is clear";
        EXPECT_FALSE(w.setHandsPositionsObjectDetection);
        EXPECT_LT(Length(RightTarget(s).LocalPosition() - kWallRight), 0.03f) << "leaving from the wall pose";
    }
}

TEST_F(WeaponAim, RunningIntoAWallKeepsTheWeaponUp) {
    Shooter s = MakeHandsShooter();
    AnimationStateMachine& anim = *s.walker.controller->anim.Get();
    // The run state must be in place before the wall is built; otherwise the weapon could be
    // pulled back while the character is still idle.
    anim.Play("Run", 1, 0.0f);
    Frames(2);
    ASSERT_TRUE(anim.CurrentState(1).IsName("Run"));
    Wall(s.muzzle->GetTransform().Position() + Vec3{0, 0, 0.1f}, {2.0f, 2.0f, 0.1f}, 0, 0.0f);
    Frames(3);
    EXPECT_FALSE(s.weapon->DetectObject);
    // The wall and the character stay put and only the state changes, so the pull that follows
    // comes from leaving the run.
    anim.Play("Idle", 1, 0.0f);
    Frames(3);
    EXPECT_TRUE(s.weapon->DetectObject) << "stopping beside it does";
}

TEST_F(WeaponAim, TheHandsSwayAfterTheCameraByTheWeaponsWeight) {
    // The heavier weapon swings further but follows more slowly.
    struct Case {
        int weight;
        float limit;  // degrees
        float speed;  // the follow factor per second
    } const cases[] = {{1, 6.3f, 9.6f}, {10, 9.0f, 6.0f}};
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeHandsShooter();
        WeaponController& w = *s.weapon;
        w.weaponWeight = c.weight;
        SceneObject* rigObject = W().CreateObject("Rig");
        rigObject->SetActive(false);  // only its turn input is read
        CameraController* rig = rigObject->AddComponent<CameraController>();
        s.walker.controller->CameraController = rig->HandleOf<CameraController>();
        s.walker.controller->anim.Get()->SetBool("CanWalkWithWeapon", true);
        Frames(1);
        ASSERT_TRUE(w.firstTake) << "the rest pose is taken in first-person idle";
        // Copied before the turn begins, as the rest angle that the later angles are measured
        // from.
        const Vec2 start = w.RightHandPositions.startHandRotation;

        rig->mouseDelta = {100.0f, 0.0f};  // a fast turn: far past the limit
        Frames(1);
        const float firstStep = w.RightHandPositions.currentHandRotation.x - start.x;
        // One frame covers speed / 60 of the way to the limit. For weight 1 that is 6.3 * 9.6 / 60
        // = 1.008 degrees, and for weight 10 it is 9 * 6 / 60 = 0.9, so the heavier weapon starts
        // more slowly despite its larger limit.
        EXPECT_NEAR(firstStep, c.limit * c.speed / 60.0f, 1e-3f) << "weight " << c.weight;
        // Each frame leaves a fixed share of the way to go, 0.84 for weight 1 and 0.9 for weight
        // 10. After 120 frames even 0.9 has shrunk 9 degrees to about 0.00003, far inside the
        // tolerance, and the way back below takes as many frames.
        Frames(120);
        EXPECT_NEAR(w.RightHandPositions.currentHandRotation.x - start.x, c.limit, 1e-2f) << "weight " << c.weight;
        EXPECT_NEAR(Signed(RightTarget(s).LocalEulerAngles().x), start.x + c.limit, 1e-2f) << "the target follows";

        rig->mouseDelta = {};
        Frames(120);
        EXPECT_NEAR(w.RightHandPositions.currentHandRotation.x, start.x, 1e-2f) << "back at rest once the turn stops";
    }
}

TEST_F(WeaponAim, CrouchingMovesTheHandsToTheCrouchPoseInThirdPersonOnly) {
    struct Case {
        const char* name;
        CharacterHelper::CameraType view;
        bool aiming;
        bool crouchHands;
    } const cases[] = {
        {"third person", CharacterHelper::CameraType::ThirdPerson, false, true},
        {"first person keeps its pose", CharacterHelper::CameraType::FirstPerson, false, false},
        {"an aimed weapon keeps the aim pose", CharacterHelper::CameraType::ThirdPerson, true, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeHandsShooter(c.view);
        WeaponController& w = *s.weapon;
        Controller& character = *s.walker.controller;
        if (c.aiming) {
            w.Aim(false, false, false);
            ASSERT_TRUE(w.isAimEnabled) << c.name;
            // Ends the aim transition first, so that a cleared crouch flag afterwards can only
            // come from the crouch.
            FinishTransitions(w);
        }
        // No frame runs between this call and the checks, so the call itself has to switch the
        // hands. That is also why the position is held to 1e-5 here, while the wall test, where
        // the hand has already moved for a frame, allows 0.03.
        character.ActivateCrouch();
        EXPECT_EQ(w.ActiveCrouchHands, c.crouchHands) << c.name;
        EXPECT_EQ(w.setHandsPositionsCrouch, !c.crouchHands) << c.name;
        if (!c.crouchHands) continue;
        EXPECT_LT(Length(RightTarget(s).LocalPosition() - kNormalRight), 1e-5f) << "leaving the normal pose";
        // Marks the crouch transition as ended, so that the cleared flag below shows a new one
        // started by standing up.
        FinishTransitions(w);
        character.DeactivateCrouch();
        EXPECT_FALSE(w.ActiveCrouchHands) << "standing up drops the crouch pose";
        EXPECT_FALSE(w.setHandsPositionsCrouch);
        EXPECT_LT(Length(RightTarget(s).LocalPosition() - kCrouchRight), 1e-5f) << "leaving the crouch pose";
    }
}

TEST_F(WeaponAim, AimingStartsTheHandsFromThePoseOfTheStance) {
    Shooter s = MakeHandsShooter(CharacterHelper::CameraType::ThirdPerson);
    WeaponController& w = *s.weapon;
    w.Aim(false, false, false);
    ASSERT_TRUE(w.isAimEnabled);
    EXPECT_FALSE(w.setHandsPositionsAim);
    EXPECT_LT(Length(RightTarget(s).LocalPosition() - kNormalRight), 1e-5f);
    EXPECT_EQ(w.IkObjects.LeftObject.Get()->GetTransform().Parent(), &RightTarget(s)) << "the left hand rides along";
    FinishTransitions(w);
    w.Aim(false, false, false);
    EXPECT_FALSE(w.isAimEnabled);
    EXPECT_FALSE(w.setHandsPositionsAim);
    // No frame has run since the first Aim call, so the hand never travelled to the aim pose. Aim
    // itself places the target at the pose being left before the transition starts.
    EXPECT_LT(Length(RightTarget(s).LocalPosition() - kAimRight), 1e-5f) << "leaving the aim pose";

    // A weapon without hand targets starts no transition that nothing would end.
    w.IkObjects.RightObject = {};
    // Ending the aim has just cleared the flag. It is set again here so that the last check sees
    // whether the next Aim call clears it.
    FinishTransitions(w);
    w.Aim(false, false, false);
    EXPECT_TRUE(w.isAimEnabled);
    EXPECT_TRUE(w.setHandsPositionsAim);
}

TEST_F(WeaponAim, TheScatterFollowsTheAimStateThroughMovementTypeChanges) {
    // Each change of movement type in third person may end the aim without the aim toggle.
    Shooter s = MakeShooter({0, 0, 0}, [](WeaponController&, WeaponsHelper::Attack& a) {
        a.BulletsSettings[0].bulletsScatterX = a.BulletsSettings[0].bulletsScatterY = 0.6f;
    });
    s.walker.controller->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    s.walker.controller->CameraParameters.alwaysTPAimMode = true;
    WeaponController& w = *s.weapon;
    for (int change = 0; change < 4; ++change) {
        // Every round starts aimed, whatever the last change left behind. The change may or may
        // not end the aim, so the expected scatter is chosen from the state after the frame.
        if (!w.isAimEnabled) w.Aim(false, false, false);
        s.walker.controller->ChangeMovementType();
        Frames(1);
        // Aiming cuts the scatter to a third: 0.6 becomes 0.2.
        const float expected = w.isAimEnabled ? 0.2f : 0.6f;
        EXPECT_NEAR(w.currentBulletsScatter.x, expected, 1e-6f) << "change " << change << ", aiming " << w.isAimEnabled;
    }
}

TEST_F(WeaponAim, SwayStaysFiniteForAnyTurnAndFrameTime) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A huge but finite turn is held at the limit and still swings the hand, while an infinite
    // turn or one that is not a number must leave it at rest.
    struct Case {
        const char* name;
        Vec2 turn;
        float timeScale;
        bool swings;  // the hand leaves its rest pose
    } const cases[] = {
        {"no turn", {0, 0}, 1, false},
        {"a turn", {5.0f, 0.0f}, 1, true},
        {"a huge turn", {1e30f, -1e30f}, 1, true},
        {"an infinite turn", {kInf, 0.0f}, 1, false},
        {"a turn that is not a number", {kNaN, 0.3f}, 1, false},
        {"a turn while paused", {5.0f, 0.0f}, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Shooter s = MakeHandsShooter();
        WeaponController& w = *s.weapon;
        SceneObject* rigObject = W().CreateObject("Rig");
        rigObject->SetActive(false);  // only its turn input is read
        CameraController* rig = rigObject->AddComponent<CameraController>();
        s.walker.controller->CameraController = rig->HandleOf<CameraController>();
        Transform& hand = RightTarget(s);
        hand.SetLocalPosition({0.0f, 0.1f, 0.2f});
        hand.SetLocalEulerAngles({10.0f, 350.0f, 0.0f});
        // The sway state is the test's own and not the weapon's, so SetHand has to record the rest
        // pose before the first CalculateHandPosition call.
        IKHelper::HandsPositions hp;
        bool firstTake = false;
        WeaponsHelper::SetHand(hp, hand, firstTake);
        EXPECT_LT(Length(hp.startHandRotation - Vec2{10.0f, -10.0f}), 1e-3f) << "angles above 180 count from -180";
        // At scale 0 no game time passes, so the hand must stay at rest even though the turn input
        // is there.
        W().SetTimeScale(c.timeScale);
        float timer = 0.0f;
        rig->mouseDelta = c.turn;
        for (int frame = 0; frame < 30; ++frame) {
            Frames(1);
            // The 9.0 and 0.1 passed here are the bounds for rotation and position checked below,
            // so change them together.
            WeaponsHelper::CalculateHandPosition(hp, hand, w, 9.0f, 0.1f, 6.0f, timer, 1.0f);
        }
        // The desired values are checked as well as the current ones: each frame builds on the
        // last, so a single NaN would stay in the sway for good.
        for (const Vec2& v :
             {hp.currentHandRotation, hp.currentHandPosition, hp.desiredHandRotation, hp.desiredHandPosition}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.name;
        }
        const Vec3 e = hand.LocalEulerAngles();
        const Vec3 p = hand.LocalPosition();
        EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(p.y) && std::isfinite(p.z)) << c.name;
        const float swing = Length(hp.currentHandRotation - hp.startHandRotation);
        // The limit holds for each axis, not for the length. A huge turn on both axes can reach 9
        // degrees on each, which is about 12.7 in length, so x is compared alone.
        EXPECT_LE(std::abs(hp.currentHandRotation.x - hp.startHandRotation.x), 9.0f + 1e-4f) << c.name;
        EXPECT_LE(std::abs(hp.currentHandPosition.x - hp.startHandPosition.x), 0.1f + 1e-6f) << c.name;
        EXPECT_EQ(swing > 0.5f, c.swings) << c.name << ": swing " << swing;

        // The sway lives on: once the turn stops (and time runs), the hand settles back at rest.
        W().SetTimeScale(1.0f);
        rig->mouseDelta = {};
        for (int frame = 0; frame < 120; ++frame) {
            Frames(1);
            WeaponsHelper::CalculateHandPosition(hp, hand, w, 9.0f, 0.1f, 6.0f, timer, 1.0f);
        }
        EXPECT_LT(Length(hp.currentHandRotation - hp.startHandRotation), 0.05f) << c.name;
        // Turning again shows that the earlier input did not leave the sway frozen. Staying finite
        // and at rest would not be enough, since a hand that no longer moves would pass those
        // checks too.
        rig->mouseDelta = {5.0f, 0.0f};
        for (int frame = 0; frame < 10; ++frame) {
            Frames(1);
            WeaponsHelper::CalculateHandPosition(hp, hand, w, 9.0f, 0.1f, 6.0f, timer, 1.0f);
        }
        EXPECT_GT(hp.currentHandRotation.x - hp.startHandRotation.x, 0.5f) << c.name << ": still swings";
    }
}

}  // namespace
