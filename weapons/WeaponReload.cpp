// Reloading: the request and its refusals, the wait for a lowered weapon, the ammunition transfer timed by
// the reload clip, cancelling, and the magazine objects the reload animation shows, hides, creates and drops.
//
// Rounds only ever move from the reserve into the magazine: a one-round-at-a-time animation moves a round
// while there is one and the magazine has room, the end of the reload tops up the rest, and a cancelled
// reload keeps just the rounds already moved.

#include <algorithm>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "weapons/DestroyObject.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

constexpr std::string_view kSource = "Weapon";
constexpr float kTransferBeforeEnd = 0.3f;  // the rounds move this long before the clip ends. [Units: s]
constexpr float kWalkAfterReload = 0.5f;    // [Units: s]
constexpr float kDroppedMagazineLife = 10.0f;
constexpr platform::Vec3 kDefaultMagazineSize{0.03f, 0.1f, 0.05f};  // [Units: m]

bool Paused(const Controller& carrier) {
    const CameraController* rig = carrier.CameraController.Get();
    return carrier.isPause || (rig != nullptr && rig->cameraPause);
}

}  // namespace

void WeaponController::Reload() {
    // A second request while a reload runs (one the player asked for) cancels it.
    if (reloadProcessHasBeenStarted && !startAutoReloadProcess) {
        CancelReload();
        return;
    }
    WeaponsHelper::Attack* attack = CurrentAttack();
    ::Controller* carrier = Controller.Get();
    if (attack == nullptr || carrier == nullptr || attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade) return;
    const bool local = !isMultiplayerWeapon;
    AnimationStateMachine* anim = carrier->anim.Get();
    if (local && anim != nullptr && (anim->CurrentState(1).IsName("Attack") || anim->CurrentState(2).IsName("Attack")))
        return;
    if (isReloadEnabled || reloadProcessHasBeenStarted) return;
    if (carrier->TypeOfCamera == CharacterHelper::CameraType::ThirdPerson && carrier->isCrouch && anim != nullptr &&
        !anim->CurrentState(0).IsName("Crouch_Idle") && !anim->CurrentState(0).IsName("Crouch_Aim_Idle"))
        return;
    // Neither paused game nor paused camera (the pause menu and the open wheel) lets a reload start.
    if (local &&
        (attack->inventoryAmmo <= 0.0f || attack->curAmmo >= attack->maxAmmo || DetectObject || Paused(*carrier)))
        return;
    if (attack->reloadAnimation == nullptr) {
        Log::Error(kSource, "<color=red>Missing component</color> [reloadAnimation] of [" + Owner().Name() +
                                "]. Add it, otherwise the weapon won't reload.");
        return;
    }
    reloadProcessHasBeenStarted = true;
    // A pending automatic reload gives way to this one instead of replaying after it.
    if (startAutoReloadProcess) StopRoutine(reloadTimeoutRoutine_);

    if (carrier->TypeOfCamera == CharacterHelper::CameraType::FirstPerson && isAimEnabled) {
        Aim(true, false, false);
        reloadTimeoutRoutine_ = StartRoutine(ReloadTimeout());
    } else {
        StartReload();
    }
}

void WeaponController::StartReload() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr || attack->reloadAnimation == nullptr) {
        // Nothing times a reload without its clip: the request ends here.
        reloadProcessHasBeenStarted = false;
        startAutoReloadProcess = false;
        return;
    }
    isReloadEnabled = true;
    const ::Controller* carrier = Controller.Get();
    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr) anim->SetBool("Reload", true);
    PlayReloadAudio();
    StopRoutine(reloadRoutine);
    reloadRoutine = StartRoutine(ReloadProcess());
    StopRoutine(disableAnimationRoutine_);
    disableAnimationRoutine_ = StartRoutine(DisableAnimation());
}

Routine WeaponController::ReloadTimeout() {
    for (;;) {
        const ::Controller* carrier = Controller.Get();
        const AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr;
        if (setHandsPositionsAim && (anim == nullptr || anim->CurrentState(1).IsName("Idle"))) {
            StartReload();
            co_return;
        }
        co_await NextFrame{};
    }
}

Routine WeaponController::ReloadProcess() {
    const WeaponsHelper::Attack* timing = CurrentAttack();
    const float length =
        timing != nullptr && timing->reloadAnimation != nullptr ? timing->reloadAnimation->Length() : 0.0f;
    co_await Seconds(std::max(0.0f, length - kTransferBeforeEnd));
    isReloadEnabled = false;
    reloadProcessHasBeenStarted = false;
    if (WeaponsHelper::Attack* attack = CurrentAttack()) {
        const float need = std::max(0.0f, attack->maxAmmo - attack->curAmmo);
        const float moved = std::min(need, std::max(0.0f, attack->inventoryAmmo));
        attack->curAmmo += moved;
        attack->inventoryAmmo -= moved;
    }
    attackAudioPlay = false;
    startAutoReloadProcess = false;
}

Routine WeaponController::DisableAnimation() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    co_await Seconds(attack != nullptr && attack->reloadAnimation != nullptr ? attack->reloadAnimation->Length()
                                                                             : 0.0f);
    const ::Controller* carrier = Controller.Get();
    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr) {
        anim->SetBool("CanWalkWithWeapon", false);
        anim->SetBool("Reload", false);
    }
    StopRoutine(walkRoutine_);
    walkRoutine_ = StartRoutine(WalkWithWeaponTimeout());
}

Routine WeaponController::WalkWithWeaponTimeout() {
    co_await Seconds(kWalkAfterReload);
    const ::Controller* carrier = Controller.Get();
    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr)
        anim->SetBool("CanWalkWithWeapon", true);
}

void WeaponController::CancelReload() {
    isReloadEnabled = false;
    reloadProcessHasBeenStarted = false;
    attackAudioPlay = false;
    startAutoReloadProcess = false;
    canceledReload = true;
    const ::Controller* carrier = Controller.Get();
    if (AnimationStateMachine* anim = carrier != nullptr ? carrier->anim.Get() : nullptr) {
        anim->SetBool("CanWalkWithWeapon", false);
        anim->SetBool("Reload", false);
    }
    // The weapon goes back into the right hand and eases to its place.
    ReturnToHand();
    if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->Stop();
    StopRoutine(walkRoutine_);
    walkRoutine_ = StartRoutine(WalkWithWeaponTimeout());
    StopRoutine(disableAnimationRoutine_);
    StopRoutine(reloadRoutine);
    StopRoutine(reloadTimeoutRoutine_);
}

void WeaponController::PlayReloadAudio() {
    const WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    if (attack->ReloadAudio == nullptr) {
        Log::Warning(kSource,
                     "<color=yellow>Missing component</color> [ReloadAudio]. Add it, otherwise the sound of "
                     "reloading won't be played.");
        return;
    }
    if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->PlayOneShot(attack->ReloadAudio);
}

bool WeaponController::AddRound() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr || attack->inventoryAmmo < 1.0f || attack->curAmmo >= attack->maxAmmo) return false;
    attack->inventoryAmmo -= 1.0f;
    attack->curAmmo += 1.0f;
    return true;
}

// ---- Magazines ----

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
                for (ParticleEmitter* emitter : o->GetComponents<ParticleEmitter>())
                    if (emitter->emissionEnabled) emitter->emissionEnabled = false;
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

void WeaponController::ChangeMagazineVisibility(std::string_view value) {
    WeaponsHelper::Attack* attack = CurrentAttack();
    SceneObject* mag = attack != nullptr ? attack->magazine.Get() : nullptr;
    if (mag == nullptr) return;
    if (value == "show")
        mag->SetActive(true);
    else if (value == "hide")
        mag->SetActive(false);
    else if (value == "hideAndCreate")
        HideAndCreateNewMagazine();
}

void WeaponController::DropMagazine() {
    WeaponsHelper::Attack* attack = CurrentAttack();
    if (attack == nullptr) return;
    for (const auto& h : attack->TempMagazine) {
        SceneObject* copy = h.Get();
        if (copy == nullptr) continue;
        copy->GetTransform().SetParent(nullptr, true);
        // Its box, off while the magazine sits in the weapon, lands it on the floor; one without a box of
        // its own gets a small one, so that nothing falls through the level for its whole life.
        bool hasBox = false;
        for (Collider* collider : copy->GetComponents<Collider>())
            if (!collider->isTrigger) {
                collider->SetEnabled(true);
                hasBox = true;
            }
        if (!hasBox) copy->AddComponent<BoxCollider>()->size = kDefaultMagazineSize;
        RigidBody* body = copy->GetOrAddComponent<RigidBody>();
        body->SetKinematic(false);
        body->SetUseGravity(true);
        DestroyObject* timer = copy->AddComponent<DestroyObject>();
        timer->destroyTime = kDroppedMagazineLife;
    }
    attack->TempMagazine.clear();
}

void WeaponController::ReturnToHand() {
    if (::Controller* carrier = Controller.Get()) {
        Transform& hand = CharacterHelper::HandOf(*carrier, true);
        if (GetTransform().Parent() != &hand) GetTransform().SetParent(&hand, true);
    }
    StopRoutine(placeRoutine_);
    placeRoutine_ = StartRoutine(SetWeaponPosition());
}

Routine WeaponController::SetWeaponPosition() {
    for (;;) {
        const WeaponsHelper::WeaponInfo* info = CurrentInfo();
        if (info == nullptr) co_return;
        Transform& t = GetTransform();
        const float dt = GetWorld().DeltaTime();
        // After a cancel the weapon snaps back much faster.
        const float moveSpeed = canceledReload ? 20.0f : 0.5f;    // [Units: m/s]
        const float turnFactor = canceledReload ? 20.0f : 10.0f;  // per second
        const Quat goal = Euler(info->WeaponRotation);
        t.SetLocalPosition(MoveTowards(t.LocalPosition(), info->WeaponPosition, dt * moveSpeed));
        t.SetLocalRotation(Slerp(t.LocalRotation(), goal, std::min(1.0f, dt * turnFactor)));
        // Arrival by the angle between the rotations, so a rotation given as other Euler angles is reached too.
        if (Length(t.LocalPosition() - info->WeaponPosition) < 0.001f && Angle(t.LocalRotation(), goal) < 0.2f) {
            t.SetLocalPosition(info->WeaponPosition);
            t.SetLocalEulerAngles(info->WeaponRotation);
            co_return;
        }
        co_await NextFrame{};
    }
}
