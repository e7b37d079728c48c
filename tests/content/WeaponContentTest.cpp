// The shipped weapons in a level with the shipped player: a weapon pick-up is walked into and carried, a
// dropped weapon lies on the floor and is taken again.

#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/WorldFixture.h"
#include "weapons/WeaponController.h"

namespace {

using namespace platform;

class WeaponContent : public testing_support::WorldFixture {
protected:
    WeaponContent() {
        RegisterGameTypes();
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
    }

    /// Level 1 with its player, the pistol taken.
    Controller* Level() {
        EXPECT_TRUE(W().LoadSceneNow(1));
        Step(1.5f);
        auto* manager = W().FindFirst<GameManager>();
        if (manager == nullptr || manager->controllers.empty()) return nullptr;
        return manager->controllers[0].Get();
    }

    SceneObject* Place(const std::string& name, const Vec3& position) {
        const SceneObject* t = W().Template(name);
        if (t == nullptr) return nullptr;
        InstantiateOptions options;
        options.position = position;
        options.name = t->Name();  // as a scene places it
        return W().Instantiate(*t, options);
    }

    static std::string InHand(const InventoryManager& inventory) {
        const SceneObject* o = inventory.currentWeapon.Get();
        return o != nullptr ? o->Name() : "hands";
    }

    /// Frames until the weapon in the hand may fire (bounded).
    void TakeFully(const InventoryManager& inventory) {
        for (int i = 0; i < 300; ++i) {
            const WeaponController* w = inventory.ActiveWeapon();
            if (w != nullptr && w->canAttack) return;
            Frames(1);
        }
    }
};

TEST_F(WeaponContent, AWeaponPickUpIsCarriedAndADroppedWeaponLiesOnTheFloorAndIsTakenAgain) {
    LogCapture log;
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    InventoryManager* inventory = player->inventoryManager.Get();
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(InHand(*inventory), "Pistol");

    // The rifle lies where the player stands: walked into, it joins slot 2 and is carried, not held.
    const Vec3 at = player->GetTransform().Position();
    SceneObject* rifle = Place("templates/pickups/rifle", at + Vec3{0.0f, 0.3f, 0.0f});
    ASSERT_NE(rifle, nullptr);
    EXPECT_FALSE(rifle->GetComponent<WeaponController>()->Enabled()) << "a lying weapon does not act";
    Step(0.2f);
    ASSERT_EQ(inventory->slots[1].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(inventory->slots[1].weaponSlotInGame[0].weapon.Get(), rifle);
    EXPECT_EQ(InHand(*inventory), "Pistol");
    EXPECT_FALSE(rifle->ActiveSelf());

    // Taken into the hand and dropped: it flies ahead, falls and lies on the floor.
    inventory->WeaponUp();
    TakeFully(*inventory);
    ASSERT_EQ(InHand(*inventory), "Rifle");
    EXPECT_TRUE(rifle->GetComponent<RigidBody>()->isKinematic) << "carried, it floats in the hand";
    EXPECT_TRUE(rifle->GetComponent<BoxCollider>()->isTrigger);
    inventory->DropWeapon(true);
    EXPECT_EQ(InHand(*inventory), "hands") << "slot 2 is empty; the next usable entry is bare hands";
    EXPECT_TRUE(inventory->slots[1].weaponSlotInGame.empty());
    Step(2.0f);
    const Vec3 lying = rifle->GetTransform().Position();
    EXPECT_GT(lying.y, -0.05f) << "on the floor, not through it";
    EXPECT_LT(lying.y, 0.5f);
    EXPECT_GT(Length(lying - at), 0.5f) << "thrown ahead";
    PickupItem* item = rifle->GetComponent<PickupItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());

    // Walking onto it takes it back into its slot.
    player->GetTransform().SetPosition(Vec3{lying.x, at.y, lying.z});
    Step(0.2f);
    ASSERT_EQ(inventory->slots[1].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(inventory->slots[1].weaponSlotInGame[0].weapon.Get(), rifle);
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

}  // namespace
