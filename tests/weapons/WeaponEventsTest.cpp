// What the character's animation events and on-screen buttons do to the weapon in the hand: the inventory
// passes them on to it, and with bare hands they do nothing.

#include <gtest/gtest.h>

#include "inventory/InventoryManager.h"
#include "platform/physics/RigidBody.h"
#include "tests/weapons/WeaponScene.h"
#include "weapons/ShellControll.h"

using namespace platform;
using weapon_tests::Shooter;

namespace {

std::shared_ptr<AnimationClip> ClipOf(float length) { return std::make_shared<AnimationClip>("clip", length, false); }

class WeaponEvents : public weapon_tests::WeaponWorld {
protected:
    /// An animation event of the character, as a clip sends it.
    static void Send(SceneObject& character, std::string_view method, std::string_view argument = {}) {
        MethodArguments a;
        a.stringValue = argument;
        character.SendEvent(method, a);
    }
};

TEST_F(WeaponEvents, TheCharactersAnimationEventsReachTheWeaponInTheHand) {
    SceneObject* magazine = nullptr;
    SceneObject* shell = W().CreateTemplate("Shell");
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController& w, WeaponsHelper::Attack& a) {
        magazine = W().CreateObject("Magazine", &w.Owner().GetTransform());
        magazine->GetTransform().SetLocalPosition({0.0f, -0.06f, 0.1f});
        a.magazine = magazine->GetHandle();
        a.Shell = shell->GetHandle();
        a.ShellPoint = W().CreateObject("Port", &w.Owner().GetTransform())->GetHandle();
        a.spawnShellsImmediately = false;
    });
    SceneObject& character = *s.walker.root;
    WeaponsHelper::Attack& a = s.Current();
    // Taking the weapon put a copy of its magazine in the weapon and hid the magazine itself.
    ASSERT_EQ(a.TempMagazine.size(), 1u);
    Send(character, "DropMagazine");
    Send(character, "ChangeMagazineVisibility", "show");
    ASSERT_TRUE(a.TempMagazine.empty());

    // Rounds one at a time, only while the reserve has one.
    a.maxAmmo = 12;
    a.curAmmo = 5;
    a.inventoryAmmo = 2;
    for (int i = 0; i < 3; ++i) Send(character, "AddBullet");
    EXPECT_FLOAT_EQ(a.curAmmo, 7.0f);
    EXPECT_FLOAT_EQ(a.inventoryAmmo, 0.0f);

    // The magazine: hidden with a fresh copy shown in its place, shown again, then the copy falls out.
    Send(character, "ChangeMagazineVisibility", "hideAndCreate");
    EXPECT_FALSE(magazine->ActiveSelf());
    ASSERT_EQ(a.TempMagazine.size(), 1u);
    SceneObject* copy = a.TempMagazine[0].Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), magazine->GetTransform().Parent());
    Send(character, "ChangeMagazineVisibility", "sideways");
    EXPECT_FALSE(magazine->ActiveSelf()) << "an unknown value does nothing";
    Send(character, "ChangeMagazineVisibility", "show");
    EXPECT_TRUE(magazine->ActiveSelf());
    Send(character, "DropMagazine");
    EXPECT_TRUE(a.TempMagazine.empty());
    EXPECT_EQ(copy->GetTransform().Parent(), nullptr);
    ASSERT_NE(copy->GetComponent<RigidBody>(), nullptr);
    EXPECT_FALSE(copy->GetComponent<RigidBody>()->isKinematic);

    // A spent case from the ejection port.
    Send(character, "SpawnShell");
    EXPECT_EQ(W().FindAll<ShellControll>().size(), 1u);

    // The weapon changes hands and comes back to its place in the right one.
    SceneObject* left = W().CreateObject("LeftHand", &character.GetTransform());
    SceneObject* right = W().CreateObject("RightHand", &character.GetTransform());
    left->GetTransform().SetLocalPosition({-0.3f, 1.2f, 0.2f});
    right->GetTransform().SetLocalPosition({0.3f, 1.2f, 0.2f});
    s.walker.controller->BodyObjects.LeftHand = left->GetHandle();
    s.walker.controller->BodyObjects.RightHand = right->GetHandle();
    Transform& gun = s.weapon->GetTransform();
    const Vec3 before = gun.Position();
    Send(character, "ChangeParent", "left");
    EXPECT_EQ(gun.Parent(), &left->GetTransform());
    EXPECT_LT(Length(gun.Position() - before), 1e-4f) << "it keeps its place in the world";
    Send(character, "ChangeParent", "up");
    EXPECT_EQ(gun.Parent(), &left->GetTransform()) << "an unknown side does nothing";
    Send(character, "ChangeParent", "right");
    EXPECT_EQ(gun.Parent(), &right->GetTransform());
    Send(character, "ChangeParent", "left");
    const Vec3 place{0.0f, 0.0f, 0.1f};
    s.weapon->CurrentWeaponInfo[0].WeaponPosition = place;
    Send(character, "ChangeParent", "rightAndPlace");
    EXPECT_EQ(gun.Parent(), &right->GetTransform());
    EXPECT_GT(Length(gun.LocalPosition() - place), 0.1f) << "it eases to its place";
    Step(3.0f);
    EXPECT_LT(Length(gun.LocalPosition() - place), 1e-4f);

    // Bare hands: nothing to pass the events to.
    s.inventory->WeaponController = {};
    a.inventoryAmmo = 5;
    Send(character, "AddBullet");
    Send(character, "ChangeMagazineVisibility", "hide");
    Send(character, "ChangeParent", "left");
    EXPECT_FLOAT_EQ(a.curAmmo, 7.0f);
    EXPECT_TRUE(magazine->ActiveSelf());
    EXPECT_EQ(gun.Parent(), &right->GetTransform());
}

TEST_F(WeaponEvents, TheOnScreenButtonsReloadChangeTheFireModeAndAim) {
    Shooter s = MakeShooter({0, 0, 0}, [&](WeaponController&, WeaponsHelper::Attack& a) {
        a.reloadAnimation = ClipOf(1.0f);
        a.BulletsSettings[1].Active = true;
    });
    InventoryManager& inventory = *s.inventory;
    WeaponsHelper::Attack& a = s.Current();
    a.curAmmo = 5;

    inventory.UIReload();
    EXPECT_TRUE(s.weapon->isReloadEnabled);
    inventory.UIReload();
    EXPECT_FALSE(s.weapon->isReloadEnabled) << "a second press cancels";
    EXPECT_TRUE(s.weapon->canceledReload);
    EXPECT_FLOAT_EQ(a.curAmmo, 5.0f);
    Step(1.0f);

    ASSERT_EQ(a.currentBulletType, 0);
    inventory.UIChangeAttackType();
    EXPECT_EQ(a.currentBulletType, 1) << "single fire to automatic";

    inventory.UIAim();
    EXPECT_TRUE(s.weapon->isAimEnabled);
    inventory.UIAim();
    EXPECT_FALSE(s.weapon->isAimEnabled);
}

}  // namespace
