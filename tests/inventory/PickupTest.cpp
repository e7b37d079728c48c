// Pick-up items: the two ways of taking them, what each kind gives, and taking an item only once.

#include <gtest/gtest.h>

#include "platform/display/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "tests/inventory/InventoryScene.h"

namespace inventory_tests {
namespace {

using PickupItem::PickUpMethod::Both;
using PickupItem::PickUpMethod::Collider;
using PickupItem::PickUpMethod::Raycast;
using PickupItem::TypeOfPickUp::Ammo;
using PickupItem::TypeOfPickUp::Health;
using WeaponsHelper::TypeOfAttack;

class Pickups : public PlayerFixture {
protected:
    /// A weapon lying in the level as an item of slot (1 to 8).
    PickupItem* WeaponItem(const std::string& name, int slot, const platform::Vec3& at) {
        PickupItem* item = MakeItem(W(), PickupItem::TypeOfPickUp::Weapon, at, Both);
        item->Owner().SetName(name);
        item->inventorySlot = slot;
        item->Owner().AddComponent<WeaponController>()->PickUpWeapon = true;
        return item;
    }
    /// Walks the character onto position over a second.
    void WalkTo(const platform::Vec3& position) {
        p.root->GetTransform().SetPosition(position);
        Step(0.2f);
    }
};

TEST_F(Pickups, WalkingInTakesOnlyItemsThatAllowIt) {
    Frames(1);
    struct Case {
        PickupItem::PickUpMethod method;
        bool taken;
    };
    float x = 3.0f;
    for (const Case c : {Case{Collider, true}, Case{Both, true}, Case{Raycast, false}}) {
        PickupItem* item = MakeItem(W(), Health, {x, 0.5f, 0.0f}, c.method);
        const platform::Handle<platform::SceneObject> object = item->Owner().GetHandle();
        item->healthAmount = 10;
        const float health = p.controller->health;
        WalkTo({x, 0.0f, 0.0f});
        EXPECT_EQ(object.Get() == nullptr, c.taken) << static_cast<int>(c.method);
        EXPECT_FLOAT_EQ(p.controller->health, health) << "stored as a kit, not applied";
        x += 4.0f;
    }
    EXPECT_EQ(inv().HealthKits.size(), 2u);
    EXPECT_EQ(inv().HealthKits[0].AddedValue, 10);
}

TEST_F(Pickups, LookingAtAnItemOffersItAndThePressTakesIt) {
    platform::SceneObject* eye = W().CreateObject("Eye", &p.root->GetTransform());
    eye->GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    p.controller->thisCamera = eye->GetHandle();
    p.controller->TypeOfCamera = CharacterHelper::CameraType::FirstPerson;
    Frames(1);

    PickupItem* looked = MakeItem(W(), Ammo, {0.0f, 1.6f, 4.0f}, Raycast);
    Frames(1);
    inv().CheckPickUp();
    EXPECT_TRUE(inv().enablePickUpTooltip);

    // Empty sky keeps the offer; any other object clears it.
    eye->GetTransform().SetLocalRotation(platform::Euler(platform::Vec3{-80.0f, 0.0f, 0.0f}));
    inv().CheckPickUp();
    EXPECT_TRUE(inv().enablePickUpTooltip);
    eye->GetTransform().SetLocalRotation(platform::Euler(platform::Vec3{90.0f, 0.0f, 0.0f}));  // the floor
    inv().CheckPickUp();
    EXPECT_FALSE(inv().enablePickUpTooltip);

    // A Collider item is never offered by looking; a far one neither.
    eye->GetTransform().SetLocalRotation(platform::kQuatIdentity);
    looked->method = Collider;
    inv().CheckPickUp();
    EXPECT_FALSE(inv().enablePickUpTooltip);
    looked->method = Raycast;
    looked->distance = 3;
    inv().CheckPickUp();
    EXPECT_FALSE(inv().enablePickUpTooltip);

    looked->distance = 10;
    looked->pickUpId = "crate";
    const platform::Handle<platform::SceneObject> object = looked->Owner().GetHandle();
    inv().UIPickUp();
    inv().CheckPickUp();
    EXPECT_EQ(inv().currentPickUpId, "crate");
    EXPECT_FALSE(inv().pickUpUiButton);
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(inv().ReserveAmmo.size(), 1u) << "nothing carried takes it: kept in the reserve";
}

TEST_F(Pickups, AmmunitionSearchTable) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "Knife", TypeOfAttack::Melee, "gun", 0.0f));
    AddEntry(inv(), 2, MakeWeaponTemplate(W(), "Pistol", TypeOfAttack::Bullets, "gun", 10.0f));
    AddEntry(inv(), 5, MakeWeaponTemplate(W(), "Rifle", TypeOfAttack::Bullets, "gun", 20.0f));
    Frames(1);

    // Applied at once: the first matching attack in slot order only (the knife's melee attack never matches).
    PickupItem* apply = MakeItem(W(), Ammo, {30.0f, 0.5f, 0.0f});
    apply->ammoName = "gun";
    apply->autoApply = true;
    ASSERT_TRUE(apply->PickUpObject(*p.root));
    EXPECT_FLOAT_EQ(Carried(2).Attacks[0].inventoryAmmo, 30.0f);
    EXPECT_FLOAT_EQ(Carried(5).Attacks[0].inventoryAmmo, 20.0f);
    EXPECT_TRUE(inv().ReserveAmmo.empty());

    // Stored: every matching weapon gets a copy with one id, so using one uses all.
    PickupItem* store = MakeItem(W(), Ammo, {30.0f, 0.5f, 4.0f});
    store->ammoName = "gun";
    ASSERT_TRUE(store->PickUpObject(*p.root));
    ASSERT_EQ(inv().slots[2].weaponSlotInGame[0].WeaponAmmoKits.size(), 1u);
    ASSERT_EQ(inv().slots[5].weaponSlotInGame[0].WeaponAmmoKits.size(), 1u);
    EXPECT_TRUE(inv().slots[0].weaponSlotInGame[0].WeaponAmmoKits.empty());
    const std::string id = inv().slots[2].weaponSlotInGame[0].WeaponAmmoKits[0].PickUpId;
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(inv().slots[5].weaponSlotInGame[0].WeaponAmmoKits[0].PickUpId, id);
    inv().currentSlot = 5;
    inv().currentAmmoKit = 0;
    inv().UseKit("ammo");
    EXPECT_TRUE(inv().slots[2].weaponSlotInGame[0].WeaponAmmoKits.empty());

    // Any ammunition: every carried weapon gets a copy, the knife too.
    PickupItem* any = MakeItem(W(), Ammo, {30.0f, 0.5f, 8.0f});
    ASSERT_TRUE(any->PickUpObject(*p.root));
    EXPECT_EQ(inv().slots[0].weaponSlotInGame[0].WeaponAmmoKits.size(), 1u);

    // A name nobody carries, applied at once, is not lost: a weapon picked up later receives it.
    PickupItem* rockets = MakeItem(W(), Ammo, {30.0f, 0.5f, 12.0f});
    rockets->ammoName = "rocket";
    rockets->autoApply = true;
    ASSERT_TRUE(rockets->PickUpObject(*p.root));
    ASSERT_EQ(inv().ReserveAmmo.size(), 1u);
    PickupItem* launcher = WeaponItem("Launcher", 4, {30.0f, 0.5f, 16.0f});
    launcher->Owner().GetComponent<WeaponController>()->Attacks[0].ammoName = "rocket";
    ASSERT_TRUE(launcher->PickUpObject(*p.root));
    EXPECT_TRUE(inv().ReserveAmmo.empty());
    EXPECT_EQ(inv().slots[3].weaponSlotInGame[0].WeaponAmmoKits.size(), 1u);
}

TEST_F(Pickups, AnItemIsTakenOnceAndWeaponsJoinTheirSlot) {
    Frames(1);
    ASSERT_EQ(InHand(inv()), "hands");
    // Walked into and looked at in the same frame: the health comes once.
    PickupItem* health = MakeItem(W(), Health, {20.0f, 0.5f, 0.0f});
    health->autoApply = true;
    health->healthAmount = 25;
    EXPECT_TRUE(health->PickUpObject(*p.root));
    EXPECT_FALSE(health->PickUpObject(*p.root));
    EXPECT_FLOAT_EQ(p.controller->health, 125.0f);

    // Only characters take items.
    platform::SceneObject* crate = W().CreateObject("Crate");
    PickupItem* ammo = MakeItem(W(), Ammo, {20.0f, 0.5f, 4.0f});
    EXPECT_FALSE(ammo->PickUpObject(*crate));
    EXPECT_FALSE(ammo->Taken());

    // The first weapon of an empty-handed character goes into the hand.
    PickupItem* pistol = WeaponItem("Pistol", 3, {0.0f, 0.5f, 2.0f});
    WalkTo({0.0f, 0.0f, 2.0f});
    EXPECT_EQ(InHand(inv()), "Pistol");
    EXPECT_EQ(inv().currentSlot, 2);
    EXPECT_FALSE(pistol->Enabled());
    EXPECT_EQ(pistol->Owner().GetTransform().Parent(), &p.hand->GetTransform());

    // A second one is carried, not held; a slot outside 1 to 8 leaves the weapon lying.
    PickupItem* rifle = WeaponItem("Rifle", 5, {0.0f, 0.5f, 6.0f});
    WalkTo({0.0f, 0.0f, 6.0f});
    EXPECT_EQ(InHand(inv()), "Pistol");
    EXPECT_EQ(EntryName(inv(), 4, 0), "Rifle");
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    PickupItem* stray = WeaponItem("Stray", 9, {0.0f, 0.5f, 10.0f});
    stray->inventorySlot = 9;  // past the designer range
    EXPECT_FALSE(stray->PickUpObject(*p.root));
    EXPECT_EQ(stray->Owner().GetTransform().Parent(), nullptr);
}

}  // namespace
}  // namespace inventory_tests
