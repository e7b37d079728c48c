// Placement records, settings slots, and what enabling a weapon does to its attacks and working copies.

#include <gtest/gtest.h>

#include "tests/character/MovementScene.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::WeaponInfo;

namespace {

// Checks how placement records are copied between states, how a hand settings slot is picked, and
// what activating a weapon object sets up. The copy tests all start from the record built here,
// whose poses hold different values, so a pose taken from the wrong state shows up in the
// comparison. The other tests need a character in a world: they create the weapon inactive, fill
// in its attacks or records, and only then activate it with Take, because activation reads those
// settings. Deactivating and activating again repeats that setup.
WeaponInfo Adjusted() {
    WeaponInfo info;
    info.HasTime = true;
    info.disableIkInNormalState = true;
    info.disableIkInCrouchState = true;
    info.WeaponPosition = {0.1f, 0.2f, 0.3f};
    info.RightHandPosition = {1, 0, 0};
    info.RightCrouchHandPosition = {2, 0, 0};
    info.LeftAimRotation = {0, 3, 0};
    info.RightHandWallPosition = {4, 0, 0};
    info.ThumbLeftZ = 7.0f;
    info.timeInHand_TPS = 5.0f;
    return info;
}

TEST(WeaponInfoCopies, AWorkingCopyKeepsBothDisableIkFlags) {
    WeaponInfo copy;
    copy.Clone(Adjusted());
    EXPECT_TRUE(copy.disableIkInNormalState);
    EXPECT_TRUE(copy.disableIkInCrouchState);
    EXPECT_EQ(copy.RightCrouchHandPosition, (Vec3{2, 0, 0}));
    EXPECT_FLOAT_EQ(copy.ThumbLeftZ, 7.0f);
    EXPECT_FLOAT_EQ(copy.timeInHand_TPS, 5.0f);
}

TEST(WeaponInfoCopies, StateCopiesMoveOneStateAndThePlacement) {
    const WeaponInfo from = Adjusted();
    WeaponInfo aim;
    // The method's name gives the state written to and the string gives the state read from.
    aim.CloneToAim(from, "Crouch");  // the crouch pose becomes the aim pose
    EXPECT_EQ(aim.RightAimPosition, from.RightCrouchHandPosition);
    EXPECT_EQ(aim.WeaponPosition, from.WeaponPosition);
    // The source's normal pose is {1, 0, 0}, so a zero here shows that only the requested state
    // was moved.
    EXPECT_EQ(aim.RightHandPosition, Vec3{0.0f});

    WeaponInfo norm;
    norm.CloneToNorm(from, "Norm");
    EXPECT_TRUE(norm.disableIkInNormalState);
    // The source has both flags set, yet only the one belonging to the copied state comes across.
    EXPECT_FALSE(norm.disableIkInCrouchState);

    WeaponInfo crouchFromWall;
    crouchFromWall.CloneToCrouch(from, "Wall");
    EXPECT_EQ(crouchFromWall.RightCrouchHandPosition, from.RightHandWallPosition);
    EXPECT_FALSE(crouchFromWall.disableIkInCrouchState);  // only a "Crouch" source carries the flag

    WeaponInfo unknown;
    // An unknown source name leaves the pose at its default, but the weapon's placement is still
    // copied.
    unknown.CloneToWall(from, "Sideways");
    EXPECT_EQ(unknown.RightHandWallPosition, Vec3{0.0f});
    EXPECT_EQ(unknown.WeaponPosition, from.WeaponPosition);
}

class WeaponEnabling : public character_tests::MovementWorld {
protected:
    void SetUp() override {
        FreshWorld();
        // The floor goes in before the character, so that there is ground to settle on.
        Floor();
        walker_ = MakeWalker({0, 0, 0}, CharacterHelper::CameraType::ThirdPerson);
        Settle();
    }

    /// A weapon object in the character's hand, inactive until Take.
    WeaponController* MakeWeapon() {
        SceneObject* gun = W().CreateObject("Gun", &walker_.root->GetTransform());
        // Deactivated before the component is added, so that enabling waits for Take and sees the
        // settings a test makes in between.
        gun->SetActive(false);
        auto* weapon = gun->AddComponent<WeaponController>();
        weapon->Controller = walker_.controller->HandleOf<Controller>();
        return weapon;
    }
    static void Take(WeaponController* w) { w->Owner().SetActive(true); }
    static void PutAway(WeaponController* w) { w->Owner().SetActive(false); }

    character_tests::Walker walker_;
};

TEST_F(WeaponEnabling, TheSettingsSlotFollowsTheCharactersTagAndView) {
    WeaponController* weapon = MakeWeapon();
    // Each row holds the first-person, third-person and top-down slots, then the tag it belongs
    // to. Tag 7 therefore selects 4, 5 or 6 by view, and tag 9, which has no row, falls back to 1,
    // 2 or 3.
    weapon->IkSlots = {{1, 2, 3, 0}, {4, 5, 6, 7}};
    struct Case {
        int tag;
        CharacterHelper::CameraType view;
        bool emulateTopDown;
        int expected;
    } const cases[] = {
        {7, CharacterHelper::CameraType::FirstPerson, false, 4},
        {7, CharacterHelper::CameraType::ThirdPerson, false, 5},
        {7, CharacterHelper::CameraType::ThirdPerson, true, 6},
        {7, CharacterHelper::CameraType::TopDown, false, 6},
        // No entry for the tag: the first entry, and third person never takes its top-down slot.
        {9, CharacterHelper::CameraType::ThirdPerson, true, 2},
        {9, CharacterHelper::CameraType::TopDown, false, 3},
    };
    for (const Case& c : cases) {
        walker_.controller->emulateTDModeLikeTP = c.emulateTopDown;
        // No row contains -1, so a call that wrote nothing would fail the comparison.
        int slot = -1;
        WeaponsHelper::SetHandsSettingsSlot(slot, c.tag, c.view, *weapon);
        EXPECT_EQ(slot, c.expected) << "tag " << c.tag << " view " << static_cast<int>(c.view);
    }
    // With no rows there is not even a first one to fall back on, and the caller's value stays as
    // it was.
    weapon->IkSlots.clear();
    int untouched = 3;
    WeaponsHelper::SetHandsSettingsSlot(untouched, 0, CharacterHelper::CameraType::FirstPerson, *weapon);
    EXPECT_EQ(untouched, 3);
}

TEST_F(WeaponEnabling, FireModesStartFromWhatTheAttackAllows) {
    WeaponController* weapon = MakeWeapon();
    weapon->Attacks.resize(2);
    // References into Attacks are taken only after the resize, which may move the elements.
    auto& rifle = weapon->Attacks[0];
    rifle.BulletsSettings[0].Active = false;
    rifle.BulletsSettings[1].RateOfShoot = 0.1f;
    rifle.BulletsSettings[1].weapon_damage = 15;
    auto& minigun = weapon->Attacks[1];
    minigun.AttackType = WeaponsHelper::TypeOfAttack::Minigun;
    // A minigun has no single-fire start: even with its automatic slot switched off, enabling
    // turns that slot on again and selects it.
    minigun.BulletsSettings[1].Active = false;
    Take(weapon);
    EXPECT_EQ(rifle.currentBulletType, 1);
    // The chosen slot's rate and damage are copied up to the attack itself.
    EXPECT_FLOAT_EQ(rifle.RateOfAttack, 0.1f);
    EXPECT_EQ(rifle.weapon_damage, 15);
    EXPECT_FLOAT_EQ(weapon->rateOfAttackTimer, 0.1f);  // the first shot is never delayed
    EXPECT_EQ(minigun.currentBulletType, 1);
    EXPECT_TRUE(minigun.BulletsSettings[1].Active);
}

TEST_F(WeaponEnabling, ReEnablingDiscardsChangesToTheWorkingCopiesAndKeepsOneHelperTransform) {
    WeaponController* weapon = MakeWeapon();
    weapon->WeaponInfos[0].WeaponPosition = {0.0f, 0.1f, 0.0f};
    Take(weapon);
    const Handle<SceneObject> helper = weapon->tempCamera;
    ASSERT_NE(helper.Get(), nullptr);
    // This touches only the working copy. WeaponInfos keeps {0, 0.1, 0}, and the next activation
    // copies it over the change.
    weapon->CurrentWeaponInfo[0].WeaponPosition = {5.0f, 5.0f, 5.0f};
    PutAway(weapon);
    Take(weapon);
    EXPECT_EQ(weapon->CurrentWeaponInfo[0].WeaponPosition, (Vec3{0.0f, 0.1f, 0.0f}));
    // The same handle after a second activation means that the helper was reused rather than
    // created again.
    EXPECT_EQ(weapon->tempCamera, helper);
    W().Destroy(&weapon->Owner());
    // Destroying the weapon takes its helper along, which is checked after a short step.
    Step(0.05f);
    EXPECT_EQ(helper.Get(), nullptr);
}

TEST_F(WeaponEnabling, AGrenadeWeaponStartsWithItsReserveInHand) {
    WeaponController* weapon = MakeWeapon();
    weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Grenade;
    // A grenade weapon's reserve sets both numbers: 3 in reserve gives a maximum of 3 and 3 in
    // hand.
    weapon->Attacks[0].inventoryAmmo = 3;
    weapon->Attacks[0].curAmmo = 0;
    Take(weapon);
    Step(0.05f);
    EXPECT_FLOAT_EQ(weapon->Attacks[0].maxAmmo, 3.0f);
    EXPECT_FLOAT_EQ(weapon->Attacks[0].curAmmo, 3.0f);
}

}  // namespace
