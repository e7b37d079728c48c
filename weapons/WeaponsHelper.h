#pragma once
// Weapon records and enumerations shared by the weapon, the inventory and the character. The numeric values
// of the enumerations are stored in designer data and never change.

#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"

namespace WeaponsHelper {

enum class TypeOfAttack {
    Bullets = 0,
    Rockets = 1,
    GrenadeLauncher = 2,
    Flame = 3,
    Melee = 4,
    Grenade = 5,
    Minigun = 6
};

/// How bullets find their target: an instant ray, or a flying bullet object that hits on its own.
enum class ShootingMethod { Raycast = 0, InstantiateBullet = 1 };

/// One attack of a weapon (a gun's bullets, a knife's strike, a flame). The full record grows with the
/// attack cycle; these are the fields that damage and noise read today.
struct Attack {
    TypeOfAttack AttackType = TypeOfAttack::Bullets;
    ShootingMethod shootingMethod = ShootingMethod::Raycast;
    /// Damage of one hit; for Flame, per second of contact. [Limit: -100 to 100]
    int weapon_damage = 10;
    float RateOfAttack = 0.5f;                 ///< seconds between two attacks. [Limit: 0 to 10]
    float attackNoiseRadiusMultiplier = 2.0f;  ///< factor on the carrier's noise while attacking. [Limit: 1 to 20]
    float attackDistance = 50.0f;              ///< the crosshair marks targets within this. [Units: m]
    /// Damage volume of Melee and Flame attacks; switched on only during a strike or while flame is fired.
    platform::Handle<platform::BoxCollider> AttackCollider;

    static void Describe(auto& f) {
        f.Field("AttackType", &Attack::AttackType)
            .Field("shootingMethod", &Attack::shootingMethod)
            .Field("weapon_damage", &Attack::weapon_damage)
            .Range(-100, 100)
            .Field("RateOfAttack", &Attack::RateOfAttack)
            .Range(0, 10)
            .Field("attackNoiseRadiusMultiplier", &Attack::attackNoiseRadiusMultiplier)
            .Field("attackDistance", &Attack::attackDistance)
            .Field("AttackCollider", &Attack::AttackCollider);
    }
};

/// One entry of an inventory slot as designers fill it.
struct WeaponSlotInInventory {
    platform::Handle<platform::SceneObject> weapon;  ///< the weapon's template, or none
    bool fistAttack = false;                         ///< the entry stands for bare hands

    static void Describe(auto& f) {
        f.Field("weapon", &WeaponSlotInInventory::weapon).Field("fistAttack", &WeaponSlotInInventory::fistAttack);
    }
};

}  // namespace WeaponsHelper

PLATFORM_ENUM_NAMES(WeaponsHelper::TypeOfAttack, "Bullets", "Rockets", "GrenadeLauncher", "Flame", "Melee", "Grenade",
                    "Minigun")
PLATFORM_ENUM_NAMES(WeaponsHelper::ShootingMethod, "Raycast", "InstantiateBullet")
