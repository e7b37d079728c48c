// Shot direction, bullet hits and their continuations, flying bullets, tracers and impact effects.

#include "weapons/WeaponsHelper.h"

#include "character/Controller.h"
#include "platform/core/SceneObject.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace WeaponsHelper {

void MinigunBarrelRotation(WeaponController& weaponController) {
    const Attack* attack = weaponController.CurrentAttack();
    if (attack == nullptr || attack->AttackType != TypeOfAttack::Minigun) return;
    SceneObject* barrel = attack->Barrel.Get();
    if (barrel == nullptr) return;
    const ::Controller* carrier = weaponController.Controller.Get();
    if (carrier != nullptr && carrier->isPause) return;
    Vec3 angles = barrel->GetTransform().LocalEulerAngles();
    angles[static_cast<int>(attack->barrelRotationAxes)] += weaponController.BarrelRotationSpeed;
    barrel->GetTransform().SetLocalEulerAngles(angles);
}

}  // namespace WeaponsHelper
