#pragma once
// A small scene for the inventory tests: a floor, a player character (capsule mover, right hand, sound
// source, inventory) with a UI root holding the wheel, and weapon templates with one attack each.

#include <string>

#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

namespace inventory_tests {

struct Player {
    platform::SceneObject* root = nullptr;
    platform::SceneObject* hand = nullptr;
    Controller* controller = nullptr;
    InventoryManager* inventory = nullptr;
    UIManager* ui = nullptr;
};

/// The character at position; the character's first frame (the next Step) runs the inventory's set-up.
Player MakePlayer(platform::World& world, const platform::Vec3& position = {0.0f, 0.0f, 0.0f});

/// A weapon template with one attack of the kind, ammunition name and ammunition.
platform::SceneObject* MakeWeaponTemplate(platform::World& world, const std::string& name,
                                          WeaponsHelper::TypeOfAttack type = WeaponsHelper::TypeOfAttack::Bullets,
                                          const std::string& ammoName = "gun", float inventoryAmmo = 24.0f);

/// A designer entry of slot (0 to 7): a weapon template, or bare hands when weapon is null.
void AddEntry(InventoryManager& inventory, int slot, const platform::SceneObject* weapon);

/// A live item of the type lying at position, with a solid box and a rigid body.
PickupItem* MakeItem(platform::World& world, PickupItem::TypeOfPickUp type, const platform::Vec3& position,
                     PickupItem::PickUpMethod method = PickupItem::PickUpMethod::Both);

/// The weapon object of an entry, and its name ("" for bare hands or none).
std::string EntryName(const InventoryManager& inventory, int slot, int index);
/// The name of the weapon in the hand, "hands" for bare hands.
std::string InHand(const InventoryManager& inventory);

class InventoryFixture : public testing_support::WorldFixture {
protected:
    InventoryFixture();
    /// Frames until the taken weapon may attack (bounded).
    void TakeFully();
};

/// The fixture with one character made before the first frame.
class PlayerFixture : public InventoryFixture {
protected:
    Player p = MakePlayer(W());
    InventoryManager& inv() { return *p.inventory; }
    /// The carried weapon of a slot's entry (which must exist).
    WeaponController& Carried(int slot, int index = 0) {
        return *inv()
                    .slots[static_cast<std::size_t>(slot)]
                    .weaponSlotInGame[static_cast<std::size_t>(index)]
                    .weapon.Get()
                    ->GetComponent<WeaponController>();
    }
};

}  // namespace inventory_tests
