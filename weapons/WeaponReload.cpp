// Reloading and the magazine objects the reload animation shows, hides, creates and drops.

#include "weapons/WeaponController.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/ParticleEmitter.h"

using namespace platform;

void WeaponController::HideAndCreateNewMagazine() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    SceneObject* mag = attack->magazine.Get();
    if (mag == nullptr) return;
    mag->SetActive(false);
    if (attack->AttackType == WeaponsHelper::TypeOfAttack::Rockets) {
        // The loaded rocket's exhaust goes out with it.
        for (const auto& effect : attack->attackEffects) {
            if (const SceneObject* o = effect.Get())
                for (ParticleEmitter* emitter : o->GetComponents<ParticleEmitter>()) emitter->emissionEnabled = false;
        }
    }
    InstantiateOptions options;
    options.parent = mag->GetTransform().Parent();
    SceneObject* copy = GetWorld().Instantiate(*mag, options);
    if (copy == nullptr) return;
    copy->GetTransform().SetLocalPosition(mag->GetTransform().LocalPosition());
    copy->GetTransform().SetLocalRotation(mag->GetTransform().LocalRotation());
    copy->SetActive(true);
    attack->TempMagazine.push_back(copy->GetHandle());
}
