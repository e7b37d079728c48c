#pragma once
// Records and enumerations of the AI soldiers and their zones. The numeric values of the enumerations are
// stored in designer data and never change.

#include <memory>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class AIController;
class Controller;

namespace AIHelper {

enum class EnemyStates { Waypoints = 0, Warning = 1, Attack = 2, FindAfterAttack = 3 };
enum class AttackTypes { Bullets = 0, Rockets = 1, Fire = 2, Melee = 3 };
enum class CommunicationBetweenAIs { CommunicateWithEachOther = 0, IndependentOpponents = 1 };
enum class OpponentsDetectionType { Vision = 0, Hearing = 1, CloseRange = 2, All = 3 };

/// A soldier's weapon. Only the first entry of a soldier's list is used. The full record grows with the
/// soldiers' attacks; these are the fields that damage reads today.
struct EnemyAttack {
    AttackTypes AttackType = AttackTypes::Bullets;
    /// Damage per bullet, rocket or melee hit; for Fire, per second of contact. [Limit: 0 to 100]
    int Damage = 5;
    float Scatter = 1.0f;       ///< half-width of the random aim offset. [Units: m] [Limit: 0.1 to 2]
    float RateOfAttack = 0.5f;  ///< seconds between attacks. [Limit: 0 to 10]
    float flightSpeed = 20.0f;  ///< speed of rockets and flying bullets. [Units: m/s] [Limit: 1 to 500]

    static void Describe(auto& f) {
        f.Field("AttackType", &EnemyAttack::AttackType)
            .Field("Damage", &EnemyAttack::Damage)
            .Range(0, 100)
            .Field("Scatter", &EnemyAttack::Scatter)
            .Range(0.1, 2)
            .Field("RateOfAttack", &EnemyAttack::RateOfAttack)
            .Range(0, 10)
            .Field("flightSpeed", &EnemyAttack::flightSpeed)
            .Range(1, 500);
    }
};

/// A hit collider of a soldier without a humanoid skeleton (animals, machines): the object carrying the
/// collider and the damage factor of hits on it.
struct GenericCollider {
    platform::Handle<platform::SceneObject> collider;
    float damageMultiplier = 1.0f;

    static void Describe(auto& f) {
        f.Field("collider", &GenericCollider::collider).Field("damageMultiplier", &GenericCollider::damageMultiplier);
    }
};

/// What one soldier (or one zone) knows about one player character. Records are shared: a zone's list of
/// known characters may hold the same record as a soldier's list, so they are held by shared pointer.
struct Opponent {
    platform::Handle<platform::SceneObject> player;  ///< the character's object; empty once destroyed
    platform::Handle<::Controller> controller;
    std::vector<platform::Handle<::AIController>> enemiesWhoAttackPlayer;
    bool seePlayerHead = false;
    bool seePlayerHips = false;
    bool seeDirectly = false;
    bool inAttentionZone = false;
    bool inSight = false;
    bool hearPlayer = false;
    bool isObstacle = false;
};

}  // namespace AIHelper

PLATFORM_ENUM_NAMES(AIHelper::EnemyStates, "Waypoints", "Warning", "Attack", "FindAfterAttack")
PLATFORM_ENUM_NAMES(AIHelper::AttackTypes, "Bullets", "Rockets", "Fire", "Melee")
PLATFORM_ENUM_NAMES(AIHelper::CommunicationBetweenAIs, "CommunicateWithEachOther", "IndependentOpponents")
PLATFORM_ENUM_NAMES(AIHelper::OpponentsDetectionType, "Vision", "Hearing", "CloseRange", "All")
