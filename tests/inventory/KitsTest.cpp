// Health and ammunition kits, punches, the grenade take cycle and the fading of a flash.

#include <gtest/gtest.h>

#include "camera/CameraController.h"
#include "platform/animation/AnimationClip.h"
#include "platform/display/Camera.h"
#include "platform/display/MotionBlur.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/ui/UIGraphic.h"
#include "tests/inventory/InventoryScene.h"
#include "weapons/FlyingProjectile.h"

namespace inventory_tests {
namespace {

using WeaponsHelper::TypeOfAttack;

// Kits sharing a non-empty id count as copies of one box and are used up together; an empty id
// ties a kit to no other.
CharacterHelper::Kit Kit(int value, const std::string& ammoType = "", const std::string& id = "") {
    CharacterHelper::Kit k;
    k.AddedValue = value;
    k.ammoType = ammoType;
    k.PickUpId = id;
    return k;
}

class Kits : public PlayerFixture {
protected:
    // Returns the live list, so tests can assign to it directly. The entry exists only after the
    // first frame, and neither index is checked.
    std::vector<CharacterHelper::Kit>& KitsOf(int slot, int index = 0) {
        return inv()
            .slots[static_cast<std::size_t>(slot)]
            .weaponSlotInGame[static_cast<std::size_t>(index)]
            .WeaponAmmoKits;
    }
};

TEST_F(Kits, AHealthKitAddsWithoutALimit) {
    Frames(1);
    p.controller->health = 80.0f;
    inv().HealthKits = {Kit(50), Kit(10)};
    // Picks the second kit: 80 + 10 = 90. One kit then remains while the index still points past
    // it, so the next use falls back to the first kit: 90 + 50 = 140.
    inv().currentHealthKit = 1;
    inv().UseKit("health");
    EXPECT_FLOAT_EQ(p.controller->health, 90.0f);
    inv().UseKit("health");
    EXPECT_FLOAT_EQ(p.controller->health, 140.0f) << "the index wrapped to the remaining kit";
    inv().UseKit("health");  // none left
    EXPECT_FLOAT_EQ(p.controller->health, 140.0f);
}

// Covers where a kit's ammunition goes and which kits vanish with it. The rifle has two attacks
// with different ammunition so that the two questions can be told apart.
TEST_F(Kits, AmmunitionGoesToTheCurrentAttackAndEveryCopyOfTheKitIsUsedUp) {
    platform::SceneObject* rifle = MakeWeaponTemplate(W(), "Rifle", TypeOfAttack::Bullets, "gun", 10.0f);
    // The template must be complete before the first frame, when the carried rifle is made from
    // it.
    rifle->GetComponent<WeaponController>()->Attacks.push_back(WeaponsHelper::Attack{});
    rifle->GetComponent<WeaponController>()->Attacks[1].ammoName = "shells";
    AddEntry(inv(), 0, rifle);
    AddEntry(inv(), 1, MakeWeaponTemplate(W(), "Shotgun", TypeOfAttack::Bullets, "shells", 0.0f));
    Frames(1);
    WeaponController& r = Carried(0);

    struct Case {
        const char* name;
        CharacterHelper::Kit kit;
        float reserveAfter;  // of the rifle's current (first) attack
    };
    // The amounts build on each other because the rifle is not reset between cases: 10 + 5 = 15,
    // then 15 + 7 = 22, then still 22. Reordering the cases changes the expected numbers.
    const Case cases[] = {
        {"a kit of the second attack still feeds the current one", Kit(5, "shells", "a"), 15.0f},
        {"an empty type fits the first attack", Kit(7, "", "b"), 22.0f},
        {"a type no attack uses is used up for nothing", Kit(9, "rockets", "c"), 22.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so each case starts with exactly one kit at index 0.
        KitsOf(0) = {c.kit};
        inv().currentSlot = 0;
        inv().currentAmmoKit = 0;
        inv().UseKit("ammo");
        EXPECT_FLOAT_EQ(r.Attacks[0].inventoryAmmo, c.reserveAfter);
        EXPECT_TRUE(KitsOf(0).empty());
    }

    // One box offered to both weapons and kept in the reserve goes everywhere when used once.
    KitsOf(0) = {Kit(4, "shells", "box"), Kit(6, "shells", "other")};
    KitsOf(1) = {Kit(4, "shells", "box")};
    // The "box" kit now lies in three places: both weapons and the reserve. "other" and "x" differ
    // in id and must survive, even though "other" has the same ammunition type.
    inv().ReserveAmmo = {Kit(4, "shells", "box"), Kit(1, "gun", "x")};
    inv().currentAmmoKit = 0;
    inv().UseKit("ammo");
    ASSERT_EQ(KitsOf(0).size(), 1u);
    EXPECT_EQ(KitsOf(0)[0].PickUpId, "other");
    EXPECT_TRUE(KitsOf(1).empty());
    ASSERT_EQ(inv().ReserveAmmo.size(), 1u);
    EXPECT_EQ(inv().ReserveAmmo[0].PickUpId, "x");

    // Kits without an id are unrelated: only the one used goes, and a kit index left from another weapon
    // past this one's list takes the first kit.
    KitsOf(0) = {Kit(2, "gun"), Kit(3, "gun")};
    KitsOf(1) = {Kit(4, "shells")};
    // Index 5 is past the two kits, so the first one, worth 2, is used. The one worth 3 stays.
    inv().currentAmmoKit = 5;
    const float before = r.Attacks[0].inventoryAmmo;
    inv().UseKit("ammo");
    EXPECT_FLOAT_EQ(r.Attacks[0].inventoryAmmo, before + 2.0f);
    EXPECT_EQ(KitsOf(0).size(), 1u);
    // Its id is empty, just like the used kit's, yet it stays: two empty ids are not a match.
    EXPECT_EQ(KitsOf(1).size(), 1u);

    // An empty slot has no kits to use.
    inv().currentSlot = 6;
    // No expectation follows; the call just has to return without touching a missing entry.
    inv().UseKit("ammo");
}

// A grenade's held count follows its reserve: 1 + 2 = 3 in both fields. For the rifle above, only
// the reserve is checked.
TEST_F(Kits, AGrenadeKitFillsTheHand) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "Nade", TypeOfAttack::Grenade, "frag", 1.0f));
    Frames(1);
    KitsOf(0) = {Kit(2, "frag", "n")};
    inv().UseKit("ammo");
    EXPECT_FLOAT_EQ(Carried(0).Attacks[0].inventoryAmmo, 3.0f);
    EXPECT_FLOAT_EQ(Carried(0).Attacks[0].curAmmo, 3.0f) << "grenades are held, not loaded";
}

// Holds the attack button and counts how often a punch really starts, then compares the time the
// hand's trigger box is on with the punch period.
TEST_F(Kits, PunchesComeAtMostOncePerPeriodAndTheHandsStrikeForItsLength) {
    AddEntry(inv(), 0, nullptr);
    platform::SceneObject* fist = W().CreateObject("Fist", &p.hand->GetTransform());
    auto* box = fist->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    inv().RightHandCollider = box->HandleOf<platform::BoxCollider>();
    Frames(1);
    EXPECT_FALSE(box->Enabled()) << "off at set-up";

    int punches = 0;
    float onTime = 0.0f;
    const float dt = 1.0f / 60.0f;
    // 210 frames at 60 per second are 3.5 s. The button is held for the first 150; the last punch
    // starts at about 2.1 s and ends near 2.8 s, so the released second lets it finish inside the
    // measurement.
    for (int frame = 0; frame < 210; ++frame) {  // 2.5 s of the attack button held, then 1 s released
        const float before = inv().PunchTimer();
        if (frame < 150) inv().Punch();
        // An accepted punch sets the timer back to 0, while a refused one leaves it running. Going
        // from non-zero to 0 across the call therefore marks one start.
        if (inv().PunchTimer() == 0.0f && before != 0.0f) ++punches;
        Frames(1);
        // Sampled after the frame, so the sum is in whole frames. The tolerance of 0.05 s below
        // allows about three of them per punch.
        if (box->Enabled()) onTime += dt;
    }
    EXPECT_EQ(punches, 4) << "at 0, 0.7, 1.4 and 2.1 s";
    EXPECT_NEAR(onTime / punches, 0.7f, 0.05f) << "the hands strike for about the punch period";

    // Third person: no punch while crouching.
    Step(1.0f);
    // The second stepped just before outlasts the 0.7 s period, so no earlier punch can still be
    // running when the crouched one is refused.
    p.controller->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    p.controller->isCrouch = true;
    inv().Punch();
    EXPECT_FALSE(inv().Punching());
}

TEST_F(Kits, AThirdPersonPunchEndsWithoutHandClips) {
    AddEntry(inv(), 0, nullptr);
    // Only a full-body clip is given. It lasts 0.5 s, shorter than the punch period, and the 0.8 s
    // step below passes both.
    inv().fistAttackFullBodyAnimations = {std::make_shared<platform::AnimationClip>("Jab", 0.5f, false)};
    Frames(1);
    p.controller->TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    inv().Punch();
    ASSERT_TRUE(inv().Punching());
    Step(0.8f);
    EXPECT_FALSE(inv().Punching()) << "no hands clip: the punch still ends at its period";
    EXPECT_FALSE(p.controller->anim.Get()->GetBool("Attack"));
}

// Taking a new grenade depends on the held count: with one left the same weapon is taken again,
// with none left the search moves on. Slots 1 and 2 are empty, so it has to pass over them to
// reach the pistol in slot 3.
TEST_F(Kits, AfterTheLastGrenadeTheNextWeaponIsTaken) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "Nade", TypeOfAttack::Grenade, "frag", 2.0f));
    AddEntry(inv(), 3, MakeWeaponTemplate(W(), "Pistol"));
    Frames(1);
    TakeFully();
    ASSERT_EQ(InHand(inv()), "Nade");
    WeaponController& nade = *inv().ActiveWeapon();
    // The count is set by hand in place of a real throw, so no projectile takes part in the test.
    nade.Attacks[0].curAmmo = 1.0f;  // one thrown, one left
    inv().TakeNewGreande();
    EXPECT_EQ(InHand(inv()), "Nade") << "the next grenade comes into the hand";
    // Lets the second grenade be taken fully before the last one is used up.
    TakeFully();
    nade.Attacks[0].curAmmo = 0.0f;  // the last one thrown
    inv().TakeNewGreande();
    EXPECT_EQ(InHand(inv()), "Pistol");
}

// Follows one flash through its hold and into its fade, then restarts it midway. The times are
// chosen around the two-second hold: 1.9 s is still inside it, and 1.9 + 1.0 = 2.9 s is past it.
TEST_F(Kits, AFlashHoldsTheScreenWhiteForTwoSecondsThenFadesAndLeavesNoBlur) {
    using namespace platform;
    Step(0.1f);  // the character's set-up
    SceneObject* view = W().CreateObject("Camera");
    Camera* camera = view->AddComponent<Camera>();
    SceneObject* rigObject = W().CreateObject("Rig");
    rigObject->SetActive(false);  // only its camera is read
    CameraController* rig = rigObject->AddComponent<CameraController>();
    rig->Camera = camera->HandleOf<Camera>();
    p.controller->CameraController = rig->HandleOf<CameraController>();
    SceneObject* overlayObject = W().CreateObject("Flash");
    UIImage* overlay = overlayObject->AddComponent<UIImage>();
    // Starts hidden, so finding it active after FlashEffect shows that the effect switched it on.
    overlayObject->SetActive(false);
    p.ui->CharacterUI.flashPlaceholder = overlay->HandleOf<UIImage>();
    SceneObject* grenade = W().CreateObject("Flash grenade");
    grenade->SetActive(false);
    FlyingProjectile* flash = grenade->AddComponent<FlyingProjectile>();
    // The flash takes the collider it hit; the character's capsule mover serves as one.
    Collider& body = *p.root->GetComponent<CapsuleMover>();

    flash->FlashEffect(body);
    ASSERT_TRUE(overlayObject->ActiveSelf());
    ASSERT_NE(view->GetComponent<MotionBlur>(), nullptr);
    Step(1.9f);
    EXPECT_FLOAT_EQ(overlay->color.a, 1.0f) << "white while the flash holds";
    Step(1.0f);
    EXPECT_GT(overlay->color.a, 0.0f);
    EXPECT_LT(overlay->color.a, 1.0f) << "then fading";

    flash->FlashEffect(body);  // a second flash while the first fades starts over, with one blur
    EXPECT_FLOAT_EQ(overlay->color.a, 1.0f);
    // 1.9 s after the second flash is 4.8 s after the first. The screen is still fully white only
    // if the hold was restarted and the first fade no longer runs.
    Step(1.9f);
    EXPECT_FLOAT_EQ(overlay->color.a, 1.0f);
    // Long enough for the hold and the whole fade to end.
    Step(15.0f);
    EXPECT_FALSE(overlayObject->ActiveSelf()) << "the overlay goes once faded";
    // Also shows that the second flash added no blur of its own, since one left behind would be
    // found here.
    EXPECT_EQ(view->GetComponent<MotionBlur>(), nullptr) << "and the blur with it";
}

}  // namespace
}  // namespace inventory_tests
