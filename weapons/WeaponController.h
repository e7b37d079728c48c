#pragma once
// A weapon carried in a player character's hand: its attacks, one of which is current. The attack cycle,
// reloading, aiming and hand placement fill this class in with their own work.

#include <vector>

#include "character/CharacterHelper.h"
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

    // ---- Aiming view ----
    float aimingSpeed = 1.0f;                      ///< how fast the view zooms in to aim. [Limit: 0.01 to 5]
    bool switchToFpCamera = false;                 ///< aiming switches to the first-person deep aim
    bool useScope = false;                         ///< the weapon has a scope screen
    bool useAimTexture = false;                    ///< aiming shows a full-screen aim texture
    float scopeDepth = 0.0f;                       ///< field of view of the scope camera. [Units: degrees]
    float aimTextureDepth = 0.0f;                  ///< field of view while the aim texture shows. [Units: degrees]
    CharacterHelper::BobbingValues bobbingValues;  ///< first-person bobbing while this weapon is in hand

    // ---- Runtime ----
    bool isAimEnabled = false;     ///< the weapon is aiming
    bool isReloadEnabled = false;  ///< a reload is under way
    bool DetectObject = false;     ///< a wall right in front blocks the weapon
    bool canEnableAimTexture = false;
    bool wasSetSwitchToFP = false;  ///< switchToFpCamera was cleared by a deep aim back in third person
    bool ActiveCrouchHands = false;
    /// The hands have finished their move into (or out of) the aim, the crouch and the wall pose.
    bool setHandsPositionsAim = true;
    bool setHandsPositionsCrouch = true;
    bool setHandsPositionsObjectDetection = true;

    static void Describe(auto& f) {
        f.Field("Attacks", &WeaponController::Attacks)
            .Field("currentAttack", &WeaponController::currentAttack)
            .Field("aimingSpeed", &WeaponController::aimingSpeed)
            .Range(0.01, 5)
            .Field("switchToFpCamera", &WeaponController::switchToFpCamera)
            .Field("useScope", &WeaponController::useScope)
            .Field("useAimTexture", &WeaponController::useAimTexture)
            .Field("scopeDepth", &WeaponController::scopeDepth)
            .Field("aimTextureDepth", &WeaponController::aimTextureDepth)
            .Field("bobbingValues", &WeaponController::bobbingValues);
    }

    /// The current attack, or null when currentAttack is outside Attacks (a content fault the caller
    /// reports).
    const WeaponsHelper::Attack* CurrentAttack() const {
        if (currentAttack < 0 || currentAttack >= static_cast<int>(Attacks.size())) return nullptr;
        return &Attacks[static_cast<std::size_t>(currentAttack)];
    }
};

void RegisterWeaponsTypes();
