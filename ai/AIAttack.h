#pragma once
// Carries out a soldier's attack: muzzle flashes and bullet rays handed to the soldier's hit code, rockets as
// flying projectiles, the flame's effects and volumes, and the melee volumes with their 1 s switch-off. The
// soldier (AIController::AttackBehaviour) decides when to fire and counts the ammunition; this component
// also runs the reload flag's and the flash blindness's timers.

#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/RaycastHit.h"

class AIController;

namespace platform {
class SoundSource;
}

namespace AIHelper {
struct EnemyAttack;
}

class AIAttack : public platform::Component {
    PLATFORM_COMPONENT(AIAttack)

    static constexpr std::size_t kRayHits = 5;

    platform::Handle<AIController> aiController;  ///< its soldier; set by the soldier at creation
    platform::Handle<platform::SoundSource> _audio;
    bool attackAudioPlay = false;
    bool disableColliders = false;  ///< melee volumes on without an animation event: off after 1 s
    float disableCollidersTimeout = 0.0f;
    platform::RoutineHandle flashGrenadeEffectTimeout;

    static void Describe(auto& f) { f.Method("MeleeColliders", &AIAttack::MeleeColliders); }

    void OnStart() override;
    void OnUpdate() override;

    /// The soldier's attack record, or null when it has none.
    AIHelper::EnemyAttack* Record() const;

    /// One attack of the record's kind (melee strikes come from their animation).
    void Attack(AIHelper::EnemyAttack& attack);
    void BulletsAttack(AIHelper::EnemyAttack& attack);
    void RocketsAttack(AIHelper::EnemyAttack& attack);
    void FireAttack(AIHelper::EnemyAttack& attack);
    /// The flame goes out: its sound stops, its effects are removed and its volumes are switched off.
    void DisableFireColliders();
    void MeleeAttack(bool visualiseOnly);
    /// Animation event: the melee volumes on for "on", off for anything else.
    void MeleeColliders(std::string_view status);
    /// The reload flag of the upper body drops after 0.5 s.
    platform::Routine ReloadTimeout();
    /// A flash grenade's blindness ends after 7 s.
    platform::Routine FlashGrenadeEffectDuration();

    /// The point the soldier aims at (the target's upper body), or nothing without a target.
    std::optional<platform::Vec3> AimPoint() const;

private:
    platform::Vec3 Scattered(const platform::Vec3& aim, float scatter);

    std::array<platform::RaycastHit, kRayHits> hits_{};
    /// The flame effects of the burst that burns now, one per muzzle; removed when the flame goes out.
    std::vector<platform::Handle<platform::SceneObject>> flames_;
    bool loggedNoRocket_ = false;
};
