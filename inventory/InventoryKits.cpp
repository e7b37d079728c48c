// Health and ammunition kits, punches with bare hands, the damage volumes of punches and strikes, and the
// next grenade taken after a throw.

#include <algorithm>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperObjects.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/World.h"
#include "platform/display/MotionBlur.h"
#include "platform/effects/LineStrip.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/UIGraphic.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;
using WeaponsHelper::TypeOfAttack;

namespace {

using Clip = std::shared_ptr<const AnimationClip>;

constexpr float kFlashHold = 2.0f;  // seconds a flash's overlay stays opaque before it fades

// Gives an empty pointer for a negative index or one past the end, so an empty clip list needs no
// check at the call.
Clip ClipAt(const std::vector<Clip>& clips, int index) {
    return index >= 0 && index < static_cast<int>(clips.size()) ? clips[static_cast<std::size_t>(index)] : Clip{};
}

bool HasMeleeCollidersEvent(const Clip& clip) {
    // A missing clip counts as having no event, which makes Punch switch the colliders on itself.
    if (!clip) return false;
    return std::any_of(clip->Events().begin(), clip->Events().end(),
                       [](const AnimationEvent& e) { return e.method == "MeleeColliders"; });
}

void SwitchCollider(Collider* collider, bool on) {
    if (collider != nullptr) collider->SetEnabled(on);
}

}  // namespace

// ---- Kits ----

void InventoryManager::UseKit(std::string_view type) {
    ::Controller* character = Controller.Get();
    if (character == nullptr) return;
    if (type == "health") {
        if (HealthKits.empty()) return;
        // Brings a stale index into the list: with two kits, an index of 5 uses the last one. The
        // empty list is ruled out above, because the upper bound would otherwise be -1.
        const auto index = static_cast<std::size_t>(std::clamp(currentHealthKit, 0, int(HealthKits.size()) - 1));
        // The health display shows the new value at the next hit or health pick-up.
        character->health += static_cast<float>(HealthKits[index].AddedValue);
        HealthKits.erase(HealthKits.begin() + static_cast<std::ptrdiff_t>(index));
        // The index is worked out after the erase, against the shortened list, and goes to 0 when
        // it would pass the end or when no kit is left.
        currentHealthKit = static_cast<int>(index) + 1 < static_cast<int>(HealthKits.size()) ? int(index) + 1 : 0;
        ShowImage("health");
        return;
    }
    if (type != "ammo") return;

    CharacterHelper::Weapon* entry = CurrentEntry();
    if (entry == nullptr || entry->WeaponAmmoKits.empty()) return;
    // The kit index is shared by every weapon: one chosen for another weapon may be past this one's list.
    if (currentAmmoKit < 0 || currentAmmoKit >= static_cast<int>(entry->WeaponAmmoKits.size())) currentAmmoKit = 0;
    const auto kitIndex = static_cast<std::size_t>(currentAmmoKit);
    // A copy, not a reference: the element is erased below, while its PickUpId is still needed to
    // find the copies held elsewhere.
    const CharacterHelper::Kit kit = entry->WeaponAmmoKits[kitIndex];

    // The current attack takes the ammunition, whichever attack the kit names
    SceneObject* object = entry->weapon.Get();
    ::WeaponController* weapon = object != nullptr ? object->GetComponent<::WeaponController>() : nullptr;
    if (weapon != nullptr && !weapon->Attacks.empty()) {
        const WeaponsHelper::Attack* matched = nullptr;
        // The first attack that takes the kit's ammunition wins, and a kit without an ammunition
        // type matches the first attack. With no match, or with currentAttack out of range, no
        // ammunition is added.
        for (const WeaponsHelper::Attack& a : weapon->Attacks)
            if (kit.ammoType.empty() || a.ammoName == kit.ammoType) {
                matched = &a;
                break;
            }
        const bool inRange = weapon->currentAttack >= 0 && weapon->currentAttack < int(weapon->Attacks.size());
        if (matched != nullptr && inRange) {
            WeaponsHelper::Attack& current = weapon->Attacks[static_cast<std::size_t>(weapon->currentAttack)];
            current.inventoryAmmo += static_cast<float>(kit.AddedValue);
            // For a matched grenade attack the loaded count is set equal to the stock instead of
            // waiting for a reload: a stock of 2 and a kit of 3 leave both at 5.
            if (matched->AttackType == TypeOfAttack::Grenade) current.curAmmo = current.inventoryAmmo;
        }
    }

    // The kit itself goes, and so do its copies offered to the other weapons and kept in the reserve.
    entry->WeaponAmmoKits.erase(entry->WeaponAmmoKits.begin() + static_cast<std::ptrdiff_t>(kitIndex));
    // An empty id identifies nothing; without this test, using one kit that has no id would also
    // remove unrelated kits that have none.
    if (!kit.PickUpId.empty()) {
        auto sameId = [&kit](const CharacterHelper::Kit& k) { return k.PickUpId == kit.PickUpId; };
        for (CharacterHelper::InventorySlot& slot : slots)
            for (CharacterHelper::Weapon& other : slot.weaponSlotInGame) {
                // The used weapon has already lost its kit, so it is passed over. Each other
                // weapon loses at most one kit with this id, while the reserve loses all that
                // carry it.
                if (&other == entry) continue;
                auto it = std::find_if(other.WeaponAmmoKits.begin(), other.WeaponAmmoKits.end(), sameId);
                if (it != other.WeaponAmmoKits.end()) other.WeaponAmmoKits.erase(it);
            }
        std::erase_if(ReserveAmmo, sameId);
    }
    const int remaining = static_cast<int>(entry->WeaponAmmoKits.size());
    // Steps on within the shortened list or wraps to 0: with three kits and index 0, two remain
    // and the index becomes 1; from index 1 it becomes 0.
    currentAmmoKit = currentAmmoKit + 1 < remaining ? currentAmmoKit + 1 : 0;
    ShowImage("ammo");
    ShowImage("weapon");
}

// ---- Punches ----

void InventoryManager::DisablePunchAttack() {
    const ::Controller* character = Controller.Get();
    if (AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr) {
        // Punch calls this before it starts a new attack and MeleeAttackTimeout calls it when the
        // punch has run its time, so both flags must be harmless to clear twice.
        anim->SetBool("Attack", false);
        anim->SetBool("Pause", false);
    }
}

void InventoryManager::Punch() {
    ::Controller* character = Controller.Get();
    if (character == nullptr) return;
    const bool local = !character->isRemoteCharacter;
    // These conditions bind only the local character. A remote one skips them, and skips the
    // random choice below, so it plays whatever animationIndex already holds.
    if (local) {
        const CharacterHelper::Weapon* entry = CurrentEntry();
        // rateOfAttack_ is the time gathered by MeleeAttackTimeout since the last punch; with a
        // RateOfAttack of 0.8, a punch 0.5 seconds after the last one is ignored.
        if (entry == nullptr || !entry->fistAttack || Paused() || CameraPaused() || rateOfAttack_ < RateOfAttack)
            return;
    }
    DisablePunchAttack();
    AnimationStateMachine* anim = character->anim.Get();
    // Any camera other than third person, top-down included, uses the hands' clips.
    const bool thirdPerson = character->TypeOfCamera == CameraType::ThirdPerson;
    const std::vector<Clip>& list = thirdPerson ? fistAttackFullBodyAnimations : fistAttackHandsAnimations;
    if (local) {
        if (list.empty()) {
            animationIndex = 0;
        } else {
            animationIndex =
                Helper::GetRandomIndex(lastAttackAnimationIndex, static_cast<int>(list.size()), GetWorld().Rand());
        }
    }

    Clip clip;
    if (!thirdPerson) {
        clip = ClipAt(fistAttackHandsAnimations, animationIndex);
        if (clip) character->ClipOverrides.Set("_WeaponAttack", clip);
    } else {
        const bool crouching =
            character->isCrouch || (anim != nullptr && (anim->CurrentState(0).IsName("Crouch->Idle") ||
                                                        anim->CurrentState(0).IsName("Crouch_Idle")));
        // Leaves before the timer is reset, so a punch refused for crouching costs no waiting
        // time. It applies to third person only.
        if (crouching) return;
        clip = ClipAt(fistAttackFullBodyAnimations, animationIndex);
        if (clip) character->ClipOverrides.Set("_FullbodyMeleeAttack", clip);
    }
    // The override has to be in place before the cross-fades below, so that the states they enter
    // play the chosen clip. An empty clip leaves the previous override as it was.
    if (character->newController) character->ClipOverrides.ApplyTo(*character->newController);
    // The full-body state is entered only if a layer 2 exists and has almost no weight. The blend
    // is 0.02 seconds from the idle states, 0.3 while moving and none otherwise.
    if (anim != nullptr && thirdPerson && anim->LayerCount() > 2 && anim->GetLayerWeight(2) < 0.1f) {
        const float blend = anim->CurrentState(0).IsName("Main Idle") || anim->CurrentState(0).IsName("Crouch_Idle")
                                ? 0.02f
                            : anim->GetBool("Move") ? 0.3f
                                                    : 0.0f;
        anim->CrossFade("Melee", blend, 0);
    }
    if (local) {
        // A clip with a MeleeColliders event times the colliders itself; for one without it they
        // go on at once. MeleeAttackTimeout switches them off in either case.
        if (!HasMeleeCollidersEvent(clip)) MeleeColliders("on");
        // Zeroing the time starts both the wait for the next punch and the timing of this one; the
        // flag lets MeleeAttackTimeout act on it.
        rateOfAttack_ = 0.0f;
        activateMeleeTimer_ = true;
    }
    if (anim != nullptr) {
        anim->SetBool("Attack", true);
        anim->CrossFade("Attack", 0.0f, 1);
    }
}

void InventoryManager::MeleeAttackTimeout() {
    // Counted before the early return, so the wait between punches runs on even when no punch is
    // active. It needs one call per frame, since each adds a single frame's time.
    rateOfAttack_ += GetWorld().DeltaTime();
    const ::Controller* character = Controller.Get();
    if (character == nullptr || !activateMeleeTimer_) return;
    // In third person the punch lasts half the punch period whatever clip plays; elsewhere the hands' clip.
    float limit = RateOfAttack * 0.5f;
    if (character->TypeOfCamera != CameraType::ThirdPerson) {
        const Clip clip = ClipAt(fistAttackHandsAnimations, animationIndex);
        limit = clip ? clip->Length() : RateOfAttack * 0.5f;
    }
    // Two limits apply to one clock. In third person with a RateOfAttack of 1, the attack flag
    // drops after 0.5 seconds, but the colliders stay on until 1 second has passed.
    if (rateOfAttack_ > limit) DisablePunchAttack();
    if (rateOfAttack_ > RateOfAttack) {
        MeleeColliders("off");
        activateMeleeTimer_ = false;
    }
}

void InventoryManager::MeleeColliders(std::string status) {
    // Any text other than "on" switches off.
    const bool on = status == "on";
    if (::WeaponController* weapon = ActiveWeapon()) {
        const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
        // A melee weapon uses its own collider and leaves the hands alone, even if that collider
        // is missing. Bare hands and weapons with another kind of attack fall through to both hand
        // colliders.
        if (attack != nullptr && attack->AttackType == TypeOfAttack::Melee) {
            SwitchCollider(attack->AttackCollider.Get(), on);
            return;
        }
    }
    SwitchCollider(LeftHandCollider.Get(), on);
    SwitchCollider(RightHandCollider.Get(), on);
}

// ---- Grenades ----

Routine InventoryManager::TakeGrenade(bool fullBody) {
    // The same wait as the weapon's release: one throw clip.
    float wait = 0.0f;
    // The length is read before the wait, so a later weapon change does not alter it. Without a
    // weapon, an attack or a first clip the wait is 0.
    if (const ::WeaponController* weapon = ActiveWeapon())
        if (const WeaponsHelper::Attack* attack = weapon->CurrentAttack())
            if (const Clip clip = ClipAt(fullBody ? attack->tpAttacks : attack->fpAttacks, 0)) wait = clip->Length();
    co_await Seconds(wait);
    TakeNewGreande();
}

void InventoryManager::TakeNewGreande() {
    ::Controller* character = Controller.Get();
    if (character == nullptr) return;
    if (AnimationStateMachine* anim = character->anim.Get()) {
        anim->SetBool("Pause", false);
        anim->SetBool("LaunchGrenade", false);
    }
    // A remote character only has its animation flags cleared; choosing the next weapon is left to
    // the local side.
    if (character->isRemoteCharacter) return;
    // A grenade whose release is due in this same frame leaves the hand before the next one is taken.
    if (::WeaponController* thrower = ActiveWeapon(); thrower != nullptr && thrower->GrenadePending())
        thrower->LaunchGrenade();
    // Looked up again after the possible launch, so the ammunition test sees the state the launch
    // left behind.
    const ::WeaponController* weapon = ActiveWeapon();
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    // With grenades left, the same slot is activated again to bring the next one to hand.
    if (attack != nullptr && attack->curAmmo > 0.0f) {
        ActivateWeapon(currentSlot, true, false);
    } else {
        // The last grenade is gone: the next usable weapon (a grenade weapon without grenades is skipped).
        WeaponUp();
    }
}

void InventoryManager::LaunchGrenade() {
    ::WeaponController* weapon = ActiveWeapon();
    // Without a pending grenade nothing happens, so repeated calls do not throw a second one.
    if (weapon == nullptr || !weapon->GrenadePending()) return;
    // The waiting routine is stopped before the direct launch, so that it does not go on to
    // release the same grenade.
    weapon->StopRoutine("FlyGrenade");
    weapon->LaunchGrenade();
}

void InventoryManager::FlashEffect() {
    ::Controller* character = Controller.Get();
    ::UIManager* ui = UI();
    if (character == nullptr || character->isRemoteCharacter || ui == nullptr) return;
    UIImage* overlay = ui->CharacterUI.flashPlaceholder.Get();
    if (overlay == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    // Only counted up here: whatever starts a flash has to set it back to 0 to get the full hold
    // time.
    flashTimeout += dt;
    if (flashTimeout <= kFlashHold || !overlay->Owner().ActiveSelf()) return;
    // Each call takes away a share of what is left, so the fade slows towards the end: at 0.02
    // seconds a frame the alpha loses 1 percent per frame and needs about 9 seconds to fall from 1
    // to 0.01.
    overlay->color.a = Lerp(overlay->color.a, 0.0f, 0.5f * dt);
    CameraController* rig = character->CameraController.Get();
    Camera* camera = rig != nullptr ? rig->Camera.Get() : nullptr;
    MotionBlur* blur = camera != nullptr ? camera->Owner().GetComponent<MotionBlur>() : nullptr;
    if (overlay->color.a > 0.01f || blur == nullptr) return;
    // The fade only approaches 0, so below 0.01 it is ended by hand. Deactivating the overlay also
    // makes the active test above stop later calls.
    overlay->color.a = 0.0f;
    overlay->Owner().SetActive(false);
    blur->sampleCount = 0;
    blur->frameBlending = 0.0f;
    blur->shutterAngle = 0.0f;
    GetWorld().Destroy(blur);
}

void InventoryManager::UpdateGrenadeArc() {
    ::Controller* character = Controller.Get();
    ::WeaponController* weapon = ActiveWeapon();
    if (character == nullptr || weapon == nullptr || !weapon->Owner().ActiveInHierarchy()) {
        if (lineRenderer != nullptr && weapon != nullptr)
            WeaponsHelper::ShowGrenadeTrajectory(false, GetTransform(), lineRenderer, *character, *weapon, nullptr);
        else if (lineRenderer != nullptr)
            lineRenderer->SetEnabled(false);
        return;
    }
    const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
    if (attack == nullptr) return;
    const bool arcWeapon = attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade ||
                           attack->AttackType == WeaponsHelper::TypeOfAttack::GrenadeLauncher;
    // The arc needs a grenade type of attack that shows its path, aiming or the top-down camera,
    // and a weapon in hand that is not reloading. A false result is still passed on below, so the
    // trajectory code also hears when to stop drawing.
    const bool draw = arcWeapon && attack->showTrajectory &&
                      (weapon->isAimEnabled || character->TypeOfCamera == CharacterHelper::CameraType::TopDown) &&
                      weapon->canDrawGrenadesPath && !weapon->isReloadEnabled && hasWeaponTaken;
    // A hand grenade's arc starts at the weapon itself, a launcher's at its spawn point; a
    // launcher without one falls back to the weapon.
    const SceneObject* muzzle = attack->AttackSpawnPoint.Get();
    const Transform& from = attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade || muzzle == nullptr
                                ? weapon->GetTransform()
                                : muzzle->GetTransform();
    WeaponsHelper::ShowGrenadeTrajectory(draw, from, lineRenderer, *character, *weapon, nullptr);
}
