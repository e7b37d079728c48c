#include "weapons/WeaponController.h"

#include "character/Controller.h"
#include "common/Helper.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "weapons/DestroyObject.h"
#include "weapons/Explosion.h"
#include "weapons/FlyingProjectile.h"
#include "weapons/ShellControll.h"
#include "weapons/Surface.h"

using namespace platform;

namespace {

constexpr std::string_view kSource = "Weapon";

}  // namespace

WeaponsHelper::WeaponInfo* WeaponController::CurrentInfo() {
    if (settingsSlotIndex < 0 || settingsSlotIndex >= static_cast<int>(CurrentWeaponInfo.size())) return nullptr;
    return &CurrentWeaponInfo[static_cast<std::size_t>(settingsSlotIndex)];
}

void WeaponController::OnEnable() {
    ::Controller* carrier = Controller.Get();

    // Settings slot for the carrier's tag and view
    setCrouchHandsFirstly = false;
    if (carrier != nullptr && !carrier->AdjustmentScene)
        WeaponsHelper::SetHandsSettingsSlot(settingsSlotIndex, carrier->characterTag, carrier->TypeOfCamera, *this);
    if (SceneObject* canvas = inspectorCanvas.Get()) canvas->SetActive(false);
    aimTimeout = true;
    applyChanges = true;
    firstTake = false;
    lastSettingsSlotIndex = settingsSlotIndex;

    // Working copies of the placement records: changes since the last enabling are dropped
    CurrentWeaponInfo.clear();
    for (const WeaponsHelper::WeaponInfo& info : WeaponInfos) CurrentWeaponInfo.emplace_back().Clone(info);
    if (CurrentInfo() == nullptr && !WeaponInfos.empty()) {
        Log::Error(kSource, "<color=red>Missing settings slot</color> [" + std::to_string(settingsSlotIndex) +
                                "] of [" + Owner().Name() + "]; the first one is used");
        settingsSlotIndex = 0;
        lastSettingsSlotIndex = 0;
    }
    // Only a carried weapon is put in the hand; one lying in the level keeps its place.
    if (const WeaponsHelper::WeaponInfo* info = CurrentInfo(); info != nullptr && carrier != nullptr)
        WeaponsHelper::PlaceWeapon(*info, GetTransform());

    // A carried weapon floats in the hand: no gravity, and its pickup collider only senses
    if (RigidBody* body = Owner().GetComponent<RigidBody>()) {
        body->SetUseGravity(false);
        body->SetKinematic(true);
        Collider* pickup = Owner().GetComponent<BoxCollider>();
        if (pickup == nullptr) pickup = Owner().GetComponent<SphereCollider>();
        if (pickup != nullptr && !pickup->isTrigger) {
            pickup->isTrigger = true;
            pickup->ShapeChanged();
        }
    }

    if (carrier == nullptr) return;
    BarrelRotationSpeed = 0.0f;
    BodyObjects = carrier->BodyObjects;

    // Magazines and starting fire modes
    for (WeaponsHelper::Attack& attack : Attacks) {
        const SceneObject* mag = attack.magazine.Get();
        if (mag != nullptr && mag->ActiveInHierarchy() && attack.TempMagazine.empty()) {
            // The magazine events work on the current attack; a weapon with several magazines gets each one.
            const int saved = currentAttack;
            currentAttack = static_cast<int>(&attack - Attacks.data());
            HideAndCreateNewMagazine();
            currentAttack = saved;
        }
        if (attack.BulletsSettings.size() < 2) continue;  // reported when the fire mode is applied
        auto& single = attack.BulletsSettings[0];
        auto& automatic = attack.BulletsSettings[1];
        if (attack.AttackType == WeaponsHelper::TypeOfAttack::Minigun) {
            attack.currentBulletType = 1;
            automatic.Active = true;
        } else if (attack.AttackType == WeaponsHelper::TypeOfAttack::Bullets) {
            if (bulletTypeInspectorTab == 1) {
                attack.currentBulletType = automatic.Active ? 1 : 0;
                attack.attackImage = automatic.attackImage;
            } else {
                attack.currentBulletType = single.Active ? 0 : 1;
                attack.attackImage = single.attackImage;
            }
        }
    }
    const WeaponsHelper::Attack* current = CurrentAttack();
    if (current == nullptr)
        Log::Error(kSource, "<color=red>Missing attack</color> [" + std::to_string(currentAttack) + "] of [" +
                                Owner().Name() + "]");
    else if (current->AttackType == WeaponsHelper::TypeOfAttack::Bullets ||
             current->AttackType == WeaponsHelper::TypeOfAttack::Minigun)
        ChangeBulletType();

    // The top-down aiming helper, made once per weapon and kept for its later enablings
    if (!isMultiplayerWeapon) {
        if (tempCamera.Get() == nullptr) {
            SceneObject* helper = GetWorld().CreateObject("tempCamera");
            if (helper != nullptr) {
                helper->SetHideFlags(kHideInHierarchy);
                tempCamera = helper->GetHandle();
            }
        }
        UpdateScatter();
    }

    // Damage volumes stay off until a strike or a burst
    for (const WeaponsHelper::Attack& attack : Attacks) {
        if (BoxCollider* volume = attack.AttackCollider.Get())
            CharacterHelper::SetMeleeCollider(volume, carrier, static_cast<float>(attack.weapon_damage),
                                              attack.AttackType == WeaponsHelper::TypeOfAttack::Melee ? 3 : 4);
    }

    rateOfAttackTimer = current != nullptr ? current->RateOfAttack : 0.0f;
    CanUseIK = false;
    DetectObject = false;
    if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->SetEnabled(true);

    if (carrier->AdjustmentScene)
        StartRoutine(SetIKTimeout());
    else
        SetIK();
}

void WeaponController::OnDestroy() {
    // The helper transform is a root object of its own; it goes with the weapon.
    if (SceneObject* helper = tempCamera.Get()) GetWorld().Destroy(helper);
}

void WeaponController::OnStart() {
    if (useAimTexture) switchToFpCamera = true;
    const ::Controller* carrier = Controller.Get();
    if (carrier == nullptr || !carrier->AdjustmentScene) ActiveDebug = false;
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    if (attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade) attack->maxAmmo = attack->inventoryAmmo;
    attack->curAmmo = attack->maxAmmo;
}

void RegisterWeaponsTypes() {
    platform::TypeOf<WeaponController>();
    platform::TypeOf<SurfaceParameters>();
    platform::TypeOf<Surface>();
    platform::TypeOf<ShellControll>();
    platform::TypeOf<DestroyObject>();
    platform::TypeOf<FlyingProjectile>();
    platform::TypeOf<Explosion>();
}
