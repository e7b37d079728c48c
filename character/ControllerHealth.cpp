// The player character's health: the damage entries, the health display and the death.

#include <cmath>
#include <string>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/math/Format.h"
#include "platform/physics/RigidBody.h"
#include "ui/UIButtons.h"
#include "ui/UIHud.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

namespace {

constexpr std::string_view kSource = "Controller";

}  // namespace

void Controller::Damage(float damage) { TakingDamage(damage, "enemy", false, std::nullopt); }

void Controller::Damage(float damage, std::string_view attackType,
                        const std::optional<Helper::ActorID>& attackerActorNumber) {
    TakingDamage(damage, attackType, false, attackerActorNumber);
}

void Controller::InitializeHealth() {
    healthPercent = health;
    currentDamageSoundsDelay_ = static_cast<float>(playDamageSoundsDelay);
}

void Controller::TakingDamage(float damage, std::string_view attackType, bool /*syncInMultiplayer*/,
                              const std::optional<Helper::ActorID>& attackerActorID) {
    if (!std::isfinite(damage)) {
        platform::Log::Error(kSource,
                             "[" + Owner().Name() + "] refused a non-finite damage (" + std::string(attackType) + ")");
        return;
    }
    if (health <= 0.0f) return;  // a dead character takes no more damage

    if (oneShotOneKill) damage = std::trunc(health) + 50.0f;

    // The sound cadence counts hits, but seconds of burning.
    currentDamageSoundsDelay_ += attackType == "fire" ? GetWorld().DeltaTime() : 1.0f;
    platform::SoundSource* source = audioSource.Get();
    if (source != nullptr && !damageSounds.empty() &&
        currentDamageSoundsDelay_ >= static_cast<float>(playDamageSoundsDelay)) {
        currentDamageSoundsDelay_ = 0.0f;
        const int index = GetWorld().Rand().Range(0, static_cast<int>(damageSounds.size()));
        if (const auto& clip = damageSounds[static_cast<std::size_t>(index)]) source->PlayOneShot(clip);
    }

    health -= damage;
    ControlHealth(attackType, attackerActorID);
}

void Controller::TakingDamageFromColliders(platform::SceneObject* attacker, std::string_view type) {
    if (attacker == nullptr) return;
    float damage = 0.0f;
    bool perSecond = false;

    if (AIController* soldier = attacker->GetComponent<AIController>()) {
        if (!MultiplayerHelper::CanDamageInMultiplayer(*this, *soldier)) return;
        if (soldier->Attacks.empty()) {
            platform::Log::Error(kSource, "<color=red>Missing component</color> [Attacks] on the soldier " +
                                              attacker->Name() + ": its melee or flame volume deals no damage");
            return;
        }
        const AIHelper::EnemyAttack& attack = soldier->Attacks.front();
        damage = static_cast<float>(attack.Damage);
        perSecond = attack.AttackType == AIHelper::AttackTypes::Fire;
    } else if (Controller* other = attacker->GetComponent<Controller>()) {
        if (other == this) return;
        if (!MultiplayerHelper::CanDamageInMultiplayer(*this, *other)) return;
        ::InventoryManager* inventory = other->inventoryManager.Get();
        if (inventory == nullptr) inventory = attacker->GetComponent<::InventoryManager>();
        if (inventory == nullptr) {
            platform::Log::Error(kSource, "<color=red>Missing component</color> [InventoryManager] on the character " +
                                              attacker->Name() + ": its melee volume deals no damage");
            return;
        }
        ::WeaponController* weapon = inventory->ActiveWeapon();
        if (weapon == nullptr) {
            // Bare hands: the punch damage, never scaled.
            TakingDamage(inventory->FistDamage, type, false, std::nullopt);
            return;
        }
        const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
        if (attack == nullptr) {
            platform::Log::Error(kSource, "[" + weapon->Owner().Name() + "] current attack " +
                                              std::to_string(weapon->currentAttack) + " is outside its " +
                                              std::to_string(weapon->Attacks.size()) + " attacks");
            return;
        }
        damage = static_cast<float>(attack->weapon_damage);
        perSecond = attack->AttackType == WeaponsHelper::TypeOfAttack::Flame;
    } else {
        return;
    }

    // Inside a physics step the frame time is the fixed step, so burning costs the same per second
    // whatever the step length.
    TakingDamage(perSecond ? damage * GetWorld().DeltaTime() : damage, type, false, std::nullopt);
}

void Controller::ControlHealth(std::string_view /*attackType*/, const std::optional<Helper::ActorID>& attackerActorID) {
    if (::UIManager* ui = UIManager.Get()) UIHelper::ShowHealth(ui->CharacterUI, health, healthPercent);
    if (health <= 0.0f) Death("", attackerActorID);
}

void Controller::Death(std::string_view /*attackType*/, const std::optional<Helper::ActorID>& /*killerActor*/) {
    if (dead_) return;  // pickups may refresh the display of a dead character
    dead_ = true;
    platform::World& world = GetWorld();
    // Touch controls: a mobile platform, or the settings' mobile test mode on a desktop.
    platform::Display& display = world.GetSystem<platform::Display>();
    const bool touchControls = UIHelper::IsMobile(projectSettings.get(), world);

    // Cursor back for the menus.
    if (!touchControls) {
        display.SetCursorVisible(true);
        display.SetCursorLockState(platform::CursorLock::None);
    }

    // The body falls as a ragdoll.
    for (const auto& bone : BodyParts) {
        platform::SceneObject* object = bone.Get();
        if (object == nullptr) continue;
        if (platform::RigidBody* body = object->GetComponent<platform::RigidBody>()) body->SetKinematic(false);
    }

    // Minimap blip shows the death picture.
    if (platform::UIRawImage* blip = blipRawImage.Get(); blip != nullptr && blipDeathTexture) {
        blip->color.a = 1.0f;
        blip->texture = blipDeathTexture;
    }

    ::UIManager* ui = UIManager.Get();
    if (ui != nullptr) {
        // Weapon buttons back to their normal look.
        for (int slot = 0; slot < 8; ++slot) Helper::ChangeButtonColor(*ui, slot, "norm");
        ui->CharacterUI.DisableAll();
        if (touchControls)
            if (platform::SceneObject* group = ui->UIButtonsMainObject.Get()) group->SetActive(false);
    }

    // Nothing of the character acts any more.
    if (platform::AnimationStateMachine* machine =
            anim.Get() ? anim.Get() : GetComponent<platform::AnimationStateMachine>())
        machine->SetEnabled(false);
    ::InventoryManager* inventory = inventoryManager.Get();
    if (inventory != nullptr) {
        inventory->SetEnabled(false);
        inventory->StopAllRoutines();
    }
    SetEnabled(false);

    // First person hid the head from the camera.
    ::CameraController* rig = CameraController.Get();
    if (rig != nullptr)
        if (platform::Camera* camera = rig->Camera.Get())
            camera->cullingMask.value |= GetWorld().GetLayers().GetMask({"Head"}).value;

    // The view is remembered; the free top-down view counts as top-down.
    if (TypeOfCamera == CharacterHelper::CameraType::ThirdPerson && emulateTDModeLikeTP)
        TypeOfCamera = CharacterHelper::CameraType::TopDown;
    world.Prefs().SetInt("CameraType", static_cast<int>(TypeOfCamera));

    if (inventory != nullptr)
        if (platform::SceneObject* weapon = inventory->currentWeapon.Get()) world.Destroy(weapon);

    // The AI zones forget the character and re-deal their targets.
    for (AIArea* zone : world.FindAll<AIArea>()) {
        if (zone->multiplayerMatch) break;
        zone->ClearEmptyPlayer(zone->FindOpponent(*this), true);
        zone->ManagePlayersBetweenOpponents();
    }

    if (rig != nullptr) rig->SetEnabled(false);
}
