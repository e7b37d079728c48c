#pragma once
// The player character's inventory: the carried weapons in eight slots, the active one (or bare hands),
// kits and punches. Weapon switching, the wheel, kits and pickups fill this class in with their own work.

#include <memory>
#include <vector>

#include "character/CharacterHelper.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"

class Controller;
class WeaponController;

class InventoryManager : public platform::Component {
    PLATFORM_COMPONENT(InventoryManager)

    /// The inventory; slot indices 0 to 7 (created with eight empty slots).
    std::vector<CharacterHelper::InventorySlot> slots = std::vector<CharacterHelper::InventorySlot>(8);
    std::vector<CharacterHelper::Kit> HealthKits;
    std::vector<CharacterHelper::Kit> ReserveAmmo;

    float RateOfAttack = 0.7f;  ///< seconds between punches. [Limit: 0 to 10]
    float FistDamage = 20.0f;   ///< damage of one punch

    // ---- Runtime ----
    /// The active weapon's object; none for bare hands.
    platform::Handle<platform::SceneObject> currentWeapon;
    /// The active weapon's component; none for bare hands.
    platform::Handle<::WeaponController> WeaponController;
    /// The character carrying this inventory.
    platform::Handle<::Controller> Controller;
    int currentSlot = 0;
    bool hasAnyWeapon = false;         ///< a weapon (not bare hands) is active
    bool hasWeaponTaken = false;       ///< the take animation of the active weapon has finished
    bool inventoryIsOpened = false;    ///< the weapon wheel is open
    bool enablePickUpTooltip = false;  ///< a pick-up is offered
    /// The picture inside the active weapon's scope; made when a scope weapon with a scope screen is taken.
    std::shared_ptr<platform::RenderTexture> ScopeScreenTexture;

    static void Describe(auto& f) {
        f.Field("slots", &InventoryManager::slots)
            .Field("HealthKits", &InventoryManager::HealthKits)
            .Field("ReserveAmmo", &InventoryManager::ReserveAmmo)
            .Field("RateOfAttack", &InventoryManager::RateOfAttack)
            .Range(0, 10)
            .Field("FistDamage", &InventoryManager::FistDamage);
    }

    /// The active weapon's component when it still exists; null for bare hands.
    ::WeaponController* ActiveWeapon() const;
};

void RegisterInventoryTypes();
