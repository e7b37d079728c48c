// Rockets, launcher grenades and hand grenades. Their flight, blast and throw arc come with the projectile
// code; until then these attacks spend nothing and fire nothing, and say so once per weapon.

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

void Unavailable(const WeaponController& weapon, bool& logged) {
    if (logged) return;
    logged = true;
    Log::Warning("Weapon", "<color=yellow>Attack not available</color> [" + weapon.Owner().Name() +
                               "]: rockets and grenades are not part of the game yet.");
}

}  // namespace

void WeaponController::RocketAttack() { Unavailable(*this, loggedUnbuilt_); }

void WeaponController::ThrowGrenade(bool /*fullBody*/) { Unavailable(*this, loggedUnbuilt_); }

Routine WeaponController::FlyGrenade(bool /*fullBody*/) { co_return; }

void WeaponController::LaunchGrenade() { Unavailable(*this, loggedUnbuilt_); }
