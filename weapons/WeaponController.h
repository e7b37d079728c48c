#pragma once
// A weapon carried in a player character's hand: its attacks, one of which is current. The attack cycle,
// reloading, aiming and hand placement fill this class in with their own work.

#include <vector>

#include "platform/core/Component.h"
#include "weapons/WeaponsHelper.h"

class Controller;

class WeaponController : public platform::Component {
    PLATFORM_COMPONENT(WeaponController)

    /// The weapon's attacks; created with one attack with its defaults.
    std::vector<WeaponsHelper::Attack> Attacks{WeaponsHelper::Attack{}};
    /// Index of the current attack in Attacks.
    int currentAttack = 0;
    /// The carrier; set when the inventory creates the weapon.
    platform::Handle<::Controller> Controller;

    static void Describe(auto& f) {
        f.Field("Attacks", &WeaponController::Attacks).Field("currentAttack", &WeaponController::currentAttack);
    }

    /// The current attack, or null when currentAttack is outside Attacks (a content fault the caller
    /// reports).
    const WeaponsHelper::Attack* CurrentAttack() const {
        if (currentAttack < 0 || currentAttack >= static_cast<int>(Attacks.size())) return nullptr;
        return &Attacks[static_cast<std::size_t>(currentAttack)];
    }
};

void RegisterWeaponsTypes();
