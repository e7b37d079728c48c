// The weapon's frame, its buttons, the attack gate and dispatch, bullet shots and fire modes.

#include "weapons/WeaponController.h"

#include "character/Controller.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;

namespace {
constexpr std::string_view kSource = "Weapon";
}

void WeaponController::OnUpdate() {
    const float dt = GetWorld().DeltaTime();
    WeaponsHelper::MinigunBarrelRotation(*this);
    rateOfAttackTimer += dt;
    disableAimAfterAttackTimer += dt;
}

void WeaponController::ChangeBulletType() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    const auto mode = static_cast<std::size_t>(attack->currentBulletType);
    if (mode >= attack->BulletsSettings.size()) {
        Log::Error(kSource,
                   "<color=red>Missing fire mode</color> [" + std::to_string(mode) + "] of [" + Owner().Name() + "]");
        return;
    }
    const WeaponsHelper::BulletsSettings& settings = attack->BulletsSettings[mode];
    attack->weapon_damage = settings.weapon_damage;
    attack->RateOfAttack = settings.RateOfShoot;
    attack->bulletsScatterX = settings.bulletsScatterX;
    attack->bulletsScatterY = settings.bulletsScatterY;
    attack->attackImage = settings.attackImage;
    UpdateScatter();
}
