#pragma once
// An AI soldier: its settings and state. Perception, states, attacks, damage and motion fill this class in
// with their own work; today it carries the team settings, the attacks and the melee bookkeeping that the
// body-part colliders and the damage rules read.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AIHelper.h"
#include "common/Helper.h"
#include "common/MultiplayerHelper.h"
#include "platform/core/Component.h"

class AIArea;
class BodyPartCollider;

namespace platform {
class Collider;
}

class AIController : public platform::Component {
    PLATFORM_COMPONENT(AIController)

    // ---- Team settings ----
    bool multiplayerBot = false;  ///< false for every soldier of a single-player level
    MultiplayerHelper::Teams multiplayerTeam = MultiplayerHelper::Teams::Null;
    MultiplayerHelper::CanKillOthers canKillOthers = MultiplayerHelper::CanKillOthers::OnlyOpponents;

    // ---- Attack ----
    /// The soldier's attacks; created with one entry with its defaults. Only entry 0 is used.
    std::vector<AIHelper::EnemyAttack> Attacks{AIHelper::EnemyAttack{}};

    // ---- Health and damage ----
    float health = 100.0f;  ///< [Limit: 1 to 1000]
    bool oneShotOneKill = false;
    float headMultiplier = 1.0f;
    float bodyMultiplier = 1.0f;
    float handsMultiplier = 1.0f;
    float legsMultiplier = 1.0f;
    /// Bones of a humanoid soldier in a fixed order: 0-1 body (0 the hips), 2 head, 3-6 legs, 7-10 hands.
    std::vector<platform::Handle<platform::SceneObject>> BodyParts =
        std::vector<platform::Handle<platform::SceneObject>>(11);

    // ---- Runtime ----
    platform::Handle<AIArea> aiArea;  ///< the soldier's zone
    std::vector<platform::Handle<BodyPartCollider>> allBodyColliders;
    /// Melee attackers already counted (one record per attacker, see Helper::Attacker).
    std::vector<Helper::Attacker> attackers;
    std::vector<Helper::ActorID> opponentsWhoAttackedThisAI;
    /// The soldier's own record of every character.
    std::vector<std::shared_ptr<AIHelper::Opponent>> allPlayersInScene;

    static void Describe(auto& f) {
        f.Field("multiplayerBot", &AIController::multiplayerBot)
            .Field("multiplayerTeam", &AIController::multiplayerTeam)
            .Field("canKillOthers", &AIController::canKillOthers)
            .Field("Attacks", &AIController::Attacks)
            .Field("health", &AIController::health)
            .Range(1, 1000)
            .Field("oneShotOneKill", &AIController::oneShotOneKill)
            .Field("headMultiplier", &AIController::headMultiplier)
            .Field("bodyMultiplier", &AIController::bodyMultiplier)
            .Field("handsMultiplier", &AIController::handsMultiplier)
            .Field("legsMultiplier", &AIController::legsMultiplier)
            .Field("BodyParts", &AIController::BodyParts);
    }

    /// Damage from a bullet, an explosion or a burning zone. attackType is "bullet", "headshot", "explosion"
    /// or "fire"; attackerActorNumber names the attacker when known.
    void Damage([[maybe_unused]] float damage, [[maybe_unused]] std::string_view attackType,
                [[maybe_unused]] const std::optional<Helper::ActorID>& attackerActorNumber) {}
    /// Damage from a melee or flame volume touching one of the soldier's body-part colliders; attacker is the
    /// volume's root object, attackType "melee" or "fire".
    void TakingDamageFromBodyColliders([[maybe_unused]] platform::SceneObject* attacker,
                                       [[maybe_unused]] std::string_view attackType) {}
    /// A physics step's report of another collider inside the soldier's hearing trigger (its first body-part
    /// collider): the smoke and hearing steps of perception.
    void OnHearingTriggerStay([[maybe_unused]] platform::Collider& other) {}
    /// A collider left the soldier's hearing trigger: the end-of-hearing step.
    void OnHearingTriggerExit([[maybe_unused]] platform::Collider& other) {}
};

void RegisterAITypes();
