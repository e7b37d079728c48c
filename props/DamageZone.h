#pragma once
// A burning area: every physics step, a player character inside its box trigger takes DamagePerSecond times
// the step of "fire" damage, and an AI soldier a fifth of that. A character or soldier is burnt once per
// step however many of its colliders (body parts, capsule) are inside.

#include <vector>

#include "platform/core/Component.h"

class DamageZone final : public platform::Component {
    PLATFORM_COMPONENT(DamageZone)
public:
    int DamagePerSecond = 5;        ///< burn rate of a player character; soldiers burn at a fifth. [Units: 1/s]
    std::vector<int> knownEnemies;  ///< kept for designers; play does not use it

    /// Soldiers burn at this fraction of the player's rate.
    static constexpr float kSoldierRateFraction = 1.0f / 5.0f;

    static void Describe(auto& f) {
        f.Field("DamagePerSecond", &DamageZone::DamagePerSecond)
            .AtLeast(0)
            .Field("knownEnemies", &DamageZone::knownEnemies);
    }

    /// Makes the zone's box collider a trigger (a zone without one burns nobody; logged).
    void OnStart() override;
    /// A new physics step: nobody has been burnt in it yet.
    void OnPhysicsUpdate() override;
    void OnTriggerStay(platform::Collider& other) override;

    /// Burns dealt so far (one per character or soldier per step) and their total damage.
    int HitCount() const { return hits_; }
    float DamageDealt() const { return dealt_; }

private:
    /// True the first time an id is met in this step.
    bool FirstThisStep(int instanceId);
    std::vector<int> burntThisStep_;
    std::vector<int> warnedObjects_;
    int hits_ = 0;
    float dealt_ = 0.0f;
};
