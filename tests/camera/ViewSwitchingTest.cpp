// Changing views: the view binding's cycle over the views a character may use, its refusals (which keep the
// wait between presses), the switch that waits for an aiming weapon's hands, and the movement binding's cycles
// in third person and through the four top-down modes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/camera/RigScene.h"

namespace {

using namespace camera_tests;
using CharacterHelper::CameraType;
using CharacterHelper::MovementType;

struct View {
    CameraType type;
    bool freeTopDown;  // third person standing in for the free top-down view
};

std::string Name(const View& v) {
    if (v.freeTopDown) return "free top-down";
    switch (v.type) {
        case CameraType::ThirdPerson: return "third person";
        case CameraType::FirstPerson: return "first person";
        case CameraType::TopDown: return "top-down";
    }
    return "?";
}

class ViewSwitching : public RigWorld {
protected:
    /// The rig with the view binding ready (the wait since the last change is over).
    Rig Ready(CameraType view = CameraType::ThirdPerson) {
        Rig r = MakeRig(view);
        r.walker.controller->changeCameraTypeTimeout = 2.0f;
        return r;
    }
    static View Current(const Controller& c) { return {c.TypeOfCamera, c.emulateTDModeLikeTP}; }
};

struct CycleCase {
    View from;
    bool fp, tp, td;
    bool aimingTopDown;  // top-down is the always-aiming one (else the free one)
    View to;
};

TEST_F(ViewSwitching, TheViewBindingStepsToTheNextAllowedView) {
    const CameraType TP = CameraType::ThirdPerson, FP = CameraType::FirstPerson, TD = CameraType::TopDown;
    const CycleCase cases[] = {
        {{TP, false}, true, true, true, true, {FP, false}},
        {{TP, true}, true, true, true, false, {TP, false}},   // free top-down offers real third person
        {{TP, true}, true, false, true, false, {FP, false}},  // ... or first person without it
        {{TP, false}, false, true, true, true, {TD, false}},
        {{TP, false}, false, true, true, false, {TP, true}},  // top-down without aim or lock plays free
        {{TP, true}, false, true, true, false, {TP, false}},
        {{FP, false}, true, true, true, true, {TD, false}},
        {{FP, false}, true, true, false, true, {TP, false}},
        {{TD, false}, true, true, true, true, {TP, false}},
        {{TD, false}, true, false, true, true, {FP, false}},
        {{TP, false}, false, true, false, true, {TP, false}},  // only third person: nothing to change to
    };
    for (const CycleCase& k : cases) {
        FreshWorld();
        Rig r = Ready(k.from.type);
        Controller& c = *r.walker.controller;
        c.emulateTDModeLikeTP = k.from.freeTopDown;
        c.CameraParameters.activeFP = k.fp;
        c.CameraParameters.activeTP = k.tp;
        c.CameraParameters.activeTD = k.td;
        c.CameraParameters.alwaysTDAim = k.aimingTopDown;
        c.CameraParameters.lockCamera = false;
        c.ChangeCameraType();
        const View got = Current(c);
        EXPECT_EQ(Name(got), Name(k.to)) << "from " << Name(k.from) << " with FP " << k.fp << " TP " << k.tp << " TD "
                                         << k.td;
        EXPECT_EQ(c.changeCameraTypeTimeout, 0.0f) << "every accepted press restarts the wait";
    }
}

TEST_F(ViewSwitching, ARefusedPressChangesNothingNotEvenTheWait) {
    Rig r = Ready();
    Controller& c = *r.walker.controller;
    WeaponController* weapon = GiveWeapon(r);
    struct Refusal {
        const char* why;
        std::function<void(bool)> set;
    };
    const Refusal refusals[] = {
        {"jumping", [&](bool on) { c.isJump = on; }},
        {"paused", [&](bool on) { c.isPause = on; }},
        {"reloading", [&](bool on) { weapon->isReloadEnabled = on; }},
        {"hands moving to aim", [&](bool on) { weapon->setHandsPositionsAim = !on; }},
        {"deep aim", [&](bool on) { r.rig->isDeepAimEnabled = on; }},
    };
    for (const Refusal& refusal : refusals) {
        c.changeCameraTypeTimeout = 1.5f;
        refusal.set(true);
        c.ChangeCameraType();
        EXPECT_EQ(c.TypeOfCamera, CameraType::ThirdPerson) << refusal.why;
        EXPECT_EQ(c.changeCameraTypeTimeout, 1.5f) << refusal.why;
        refusal.set(false);
    }

    // Two presses within a second change the view once.
    c.ChangeCameraType();
    EXPECT_EQ(c.TypeOfCamera, CameraType::FirstPerson);
    Step(0.5f);
    c.ChangeCameraType();
    EXPECT_EQ(c.TypeOfCamera, CameraType::FirstPerson);
    EXPECT_NEAR(c.changeCameraTypeTimeout, 0.5f, 0.02f);
}

TEST_F(ViewSwitching, TheViewKeyCyclesInPlay) {
    Rig r = Ready();
    Press(platform::Key::V, true);
    Frames(1);
    Press(platform::Key::V, false);
    Frames(1);
    EXPECT_EQ(r.walker.controller->TypeOfCamera, CameraType::FirstPerson);
    Step(2.0f);
    EXPECT_TRUE(r.rig->setCameraType) << "the camera arrived at the eyes";
    EXPECT_LT(platform::Distance(r.camera->Position(), r.rig->CameraPosition.Get()->GetTransform().Position()), 0.1f);
}

// Into a fixed top-down view from an aiming third person: the aim ends at once and the view follows when the
// hands have settled, or when the weapon leaves them.
TEST_F(ViewSwitching, TopDownWaitsForTheAimingHandsOrForTheWeaponToGo) {
    Rig r = Ready();
    Controller& c = *r.walker.controller;
    c.CameraParameters.activeFP = false;
    c.CameraParameters.lockCamera = true;
    WeaponController* weapon = GiveWeapon(r);
    weapon->isAimEnabled = true;
    r.rig->Aim();
    c.ChangeCameraType();
    EXPECT_FALSE(weapon->isAimEnabled);
    EXPECT_FALSE(r.rig->isCameraAimEnabled);
    EXPECT_EQ(c.TypeOfCamera, CameraType::TopDown);

    for (const bool weaponGoes : {false, true}) {
        c.ChangeCameraType(CameraType::ThirdPerson);
        weapon = weaponGoes ? GiveWeapon(r) : weapon;
        weapon->setHandsPositionsAim = false;
        c.StartRoutine(c.ChangeCameraTimeout(CameraType::TopDown));
        Frames(3);
        EXPECT_EQ(c.TypeOfCamera, CameraType::ThirdPerson) << "no switch before the hands settle";
        if (weaponGoes)
            W().Destroy(&weapon->Owner());
        else
            weapon->setHandsPositionsAim = true;
        Frames(2);
        EXPECT_EQ(c.TypeOfCamera, CameraType::TopDown) << (weaponGoes ? "weapon gone" : "hands settled");
    }
}

TEST_F(ViewSwitching, FourMovementPressesInTopDownComeBackToTheStartingMode) {
    Rig r = Ready(CameraType::TopDown);
    Controller& c = *r.walker.controller;
    CharacterHelper::CameraParameters& p = c.CameraParameters;
    p.alwaysTDAim = true;
    p.lockCamera = false;
    struct Mode {
        CameraType type;
        bool emulate, aim, lock, cursor;
    };
    const Mode expected[] = {
        {CameraType::TopDown, false, true, true, false},      // fixed camera
        {CameraType::TopDown, false, true, true, true},       // fixed, turning to the cursor
        {CameraType::ThirdPerson, true, false, false, true},  // free camera
        {CameraType::TopDown, false, true, false, true},      // always aiming again
    };
    for (const Mode& m : expected) {
        c.ChangeMovementType();
        EXPECT_EQ(c.TypeOfCamera, m.type);
        EXPECT_EQ(c.emulateTDModeLikeTP, m.emulate);
        EXPECT_EQ(p.alwaysTDAim, m.aim);
        EXPECT_EQ(p.lockCamera, m.lock);
        EXPECT_EQ(p.lookAtCursor, m.cursor);
        Frames(1);
    }
    const platform::AnimationStateMachine& machine = *c.anim.Get();
    EXPECT_TRUE(machine.GetBool("TDS"));
    EXPECT_FALSE(machine.GetBool("TPS"));
}

TEST_F(ViewSwitching, TheMovementBindingCyclesThirdPersonAndDoesNothingInFirstPerson) {
    Rig r = Ready(CameraType::FirstPerson);
    Controller& c = *r.walker.controller;
    c.ChangeMovementType();
    EXPECT_EQ(c.movementType, MovementType::Standard);
    EXPECT_FALSE(c.CameraParameters.alwaysTPAimMode);

    c.ChangeCameraType(CameraType::ThirdPerson);
    const platform::AnimationStateMachine& machine = *c.anim.Get();
    c.ChangeMovementType();
    EXPECT_EQ(c.movementType, MovementType::AllDirections);
    EXPECT_TRUE(machine.GetBool("Movement in All Directions"));
    c.ChangeMovementType();
    EXPECT_TRUE(c.isAlwaysTpAimEnabled) << "always aiming";
    EXPECT_TRUE(r.rig->isCameraAimEnabled);
    c.ChangeMovementType();
    EXPECT_EQ(c.movementType, MovementType::Standard);
    EXPECT_FALSE(c.isAlwaysTpAimEnabled);
    EXPECT_FALSE(machine.GetBool("Movement in All Directions"));
}

}  // namespace
