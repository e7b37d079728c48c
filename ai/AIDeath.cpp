// A soldier's damage, health and death: the damage entries, the hit sound and hit reaction, the death check,
// leaving the zone with everything it held there, the corpse routine, and the body.

#include <cmath>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

const std::string kSource = "Enemy";

/// A uniform index over the whole list: the designer's last entry plays too.
std::size_t DrawIndex(World& world, std::size_t count) {
    return count <= 1 ? 0 : static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(count)));
}

}  // namespace

void AIController::Damage(float damage, std::string_view attackType,
                          const std::optional<Helper::ActorID>& attackerActorNumber) {
    TakingDamage(damage, attackType, false, attackerActorNumber);
}

void AIController::TakingDamage(float damage, std::string_view attackType, bool /*syncInMultiplayer*/,
                                const std::optional<Helper::ActorID>& attackerActorNumber) {
    if (health <= 0.0f) return;  // a dead soldier takes no more hits
    if (!std::isfinite(damage)) {
        Log::Error(kSource, "[" + Owner().Name() + "] a hit of no finite damage was ignored");
        return;
    }
    if (oneShotOneKill) damage = std::floor(health) + 50.0f;

    // Burning counts seconds towards the next hit sound, every other hit counts one.
    currentDamageSoundsDelay += attackType == "fire" ? GetWorld().DeltaTime() : 1.0f;
    if (SoundSource* source = audioSource.Get();
        source != nullptr && !damageSounds.empty() &&
        currentDamageSoundsDelay >= static_cast<float>(playDamageSoundsDelay)) {
        currentDamageSoundsDelay = 0.0f;
        if (const auto& clip = damageSounds[DrawIndex(GetWorld(), damageSounds.size())]) source->PlayOneShot(clip);
    }

    health -= damage;
    ControlHealth(attackType, attackerActorNumber);

    if (!attackerActorNumber || attackerActorNumber->type != "instanceID") return;
    const AIArea* zone = aiArea.Get();
    if (zone == nullptr) return;
    for (const auto& record : zone->allPlayersInScene) {
        if (!record) continue;
        const SceneObject* object = record->player.Get();
        Controller* character = record->controller.Get();
        if (object == nullptr || character == nullptr) continue;  // a character that is gone
        if (object->InstanceId() == attackerActorNumber->actorID) {
            CalculateAttentionValueBasedOnDamageTaken(*character);
            return;
        }
    }
}

void AIController::TakingDamageFromBodyColliders(SceneObject* attacker, std::string_view attackType) {
    if (attacker == nullptr || health <= 0.0f) return;
    const float dt = GetWorld().DeltaTime();

    if (Controller* character = attacker->GetComponent<Controller>()) {
        if (!MultiplayerHelper::CanDamageInMultiplayer(*character, *this)) return;
        InventoryManager* inventory = character->inventoryManager.Get();
        if (inventory == nullptr) inventory = attacker->GetComponent<InventoryManager>();
        if (inventory != nullptr) {
            const std::optional<Helper::ActorID> identity =
                Helper::ActorID{character->Owner().InstanceId(), "instanceID"};
            if (WeaponController* weapon = inventory->ActiveWeapon()) {
                if (const WeaponsHelper::Attack* attack = weapon->CurrentAttack()) {
                    using WeaponsHelper::TypeOfAttack;
                    if (attack->AttackType == TypeOfAttack::Melee || attack->AttackType == TypeOfAttack::Flame) {
                        float damage = static_cast<float>(attack->weapon_damage);
                        if (attack->AttackType == TypeOfAttack::Flame) damage *= dt;
                        TakingDamage(damage, attackType, false, identity);
                    }
                    // A gun touching the soldier with a leftover volume hurts no one.
                }
            } else {
                TakingDamage(inventory->FistDamage, attackType, false, identity);
            }
        }
        PlayDamageAnimation();
        return;
    }

    if (AIController* soldier = attacker->GetComponent<AIController>(); soldier != nullptr && soldier != this) {
        if (!MultiplayerHelper::CanDamageInMultiplayer(*soldier, *this) || soldier->Attacks.empty()) return;
        const AIHelper::EnemyAttack& attack = soldier->Attacks.front();
        float damage = static_cast<float>(attack.Damage);
        if (attack.AttackType == AIHelper::AttackTypes::Fire) damage *= dt;
        TakingDamage(damage, "melee", false, std::nullopt);
    }
}

void AIController::PlayDamageAnimation() {
    if (health <= 0.0f || currentDamageAnimationTime <= damageAnimationTimeout) return;
    currentDamageAnimationTime = 0.0f;
    if (DamageAnimations.empty()) return;
    currentDamageAnimationIndex = static_cast<int>(DrawIndex(GetWorld(), DamageAnimations.size()));
    const Clip& clip = DamageAnimations[static_cast<std::size_t>(currentDamageAnimationIndex)];
    if (!clip) return;
    if (newController) {
        ClipOverrides.Set("_EnemyDamage", clip);
        ClipOverrides.ApplyTo(*newController);
    }
    if (AnimationStateMachine* machine = anim.Get()) machine->SetTrigger("Taking Damage");
}

void AIController::ControlHealth(std::string_view attackType,
                                 const std::optional<Helper::ActorID>& attackerActorNumber) {
    if (health > 0.0f) return;
    Death(attackType, attackerActorNumber);
    if (UIRawImage* blip = blipRawImage.Get(); blip != nullptr && blipDeathTexture) {
        blip->texture = blipDeathTexture;
        blip->color.a = 1.0f;
    }
}

void AIController::Death(std::string_view /*attackType*/, const std::optional<Helper::ActorID>& /*killer*/) {
    if (AIArea* zone = aiArea.Get()) {
        if (zone->multiplayerMatch) {
            StopMovement();
        } else {
            // Only soldiers that talk to each other go looking for a fallen comrade; every zone lets the dead
            // soldier go, so it is dealt no targets or points and asked to move no more.
            if (!zone->Independent()) StartRoutine(SomeoneSeeCorps(), "SomeoneSeeCorps");
            zone->Discharge(*this);
        }
    }
    AIHelper::DisableAllComponentsAfterDeath(*this);
}
