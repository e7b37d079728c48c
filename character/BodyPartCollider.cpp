#include "character/BodyPartCollider.h"

#include <algorithm>
#include <vector>

#include "ai/AIController.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace {

constexpr std::string_view kMeleeTag = "Melee Collider";
constexpr std::string_view kFireTag = "Fire";

platform::SceneObject& RootOf(const platform::Collider& collider) { return collider.GetTransform().Root().Owner(); }

/// Adds part to the record of attacker in attackers; returns true when the record is new (the swing's
/// first contact with this body, which deals the damage).
bool NoteMeleeContact(std::vector<Helper::Attacker>& attackers, platform::SceneObject& attacker,
                      platform::SceneObject& meleeVolume, const BodyPartCollider& part) {
    auto record = std::find_if(attackers.begin(), attackers.end(),
                               [&](const Helper::Attacker& a) { return a.attackerGO.Get() == &attacker; });
    const auto handle = part.HandleOf<BodyPartCollider>();
    if (record == attackers.end()) {
        attackers.push_back(Helper::Attacker{attacker.GetHandle(), meleeVolume.GetHandle(), {handle}});
        return true;
    }
    auto& touched = record->collidersThatTakingDamage;
    if (std::find(touched.begin(), touched.end(), handle) == touched.end()) touched.push_back(handle);
    return false;
}

/// A record stays while its attacker lives and its melee volume is still switched on. A volume whose object
/// was destroyed (a weapon destroyed mid-contact) ends the record too.
bool VolumeStillOn(const Helper::Attacker& record) {
    if (record.attackerGO.Get() == nullptr) return false;
    platform::SceneObject* volume = record.collider.Get();
    if (volume == nullptr) return false;
    platform::Collider* collider = volume->GetComponent<platform::Collider>();
    return collider != nullptr && collider->IsActiveAndEnabled();
}

}  // namespace

template const platform::TypeInfo& platform::TypeOf<BodyPartCollider>();

void BodyPartCollider::OnTriggerEnter(platform::Collider& other) {
    if (!other.Owner().CompareTag(kMeleeTag)) return;
    platform::SceneObject& attacker = RootOf(other);

    if (Controller* owner = controller.Get()) {
        if (&attacker == &owner->Owner()) return;  // the character's own fists or blade
        if (NoteMeleeContact(owner->colliderAttackers, attacker, other.Owner(), *this))
            owner->TakingDamageFromColliders(&attacker, "melee");
    } else if (AIController* soldier = aiController.Get()) {
        if (NoteMeleeContact(soldier->attackers, attacker, other.Owner(), *this))
            soldier->TakingDamageFromBodyColliders(&attacker, "melee");
    }
}

void BodyPartCollider::OnUpdate() {
    if (!checkColliders) return;
    std::vector<Helper::Attacker>* attackers = nullptr;
    if (Controller* owner = controller.Get())
        attackers = &owner->colliderAttackers;
    else if (AIController* soldier = aiController.Get())
        attackers = &soldier->attackers;
    if (attackers == nullptr) return;
    std::erase_if(*attackers, [](const Helper::Attacker& a) { return !VolumeStillOn(a); });
}

void BodyPartCollider::OnTriggerStay(platform::Collider& other) {
    if (!checkColliders) return;
    if (other.Owner().CompareTag(kFireTag)) {
        platform::SceneObject& attacker = RootOf(other);
        if (AIController* soldier = aiController.Get())
            soldier->TakingDamageFromBodyColliders(&attacker, "fire");
        else if (Controller* owner = controller.Get())
            owner->TakingDamageFromColliders(&attacker, "fire");
    }
    // For a soldier this collider is also its hearing trigger.
    if (AIController* soldier = aiController.Get()) soldier->OnHearingTriggerStay(other);
}

void BodyPartCollider::OnTriggerExit(platform::Collider& other) {
    if (!checkColliders) return;
    if (AIController* soldier = aiController.Get()) soldier->OnHearingTriggerExit(other);
}
