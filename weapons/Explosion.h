#pragma once
// The blast of a rocket or grenade: acts once, on its first frame. Every combatant within the radius takes the
// full damage once (however many of its colliders lie inside), loose bodies are pushed away with a force that
// falls off to the radius, projectiles inside go off too, a player caught in his own blast sees a marker
// pointing at it, and a blast a player caused sends the AI zone's soldiers to look.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"

class AIArea;
class AIController;
class Controller;

class Explosion : public platform::Component {
    PLATFORM_COMPONENT(Explosion)

    float radius = 2.0f;   ///< the affected sphere. [Units: m]
    float force = 100.0f;  ///< push strength; the push is force × 50
    float time = 1.0f;     ///< not read
    float damage = 0.0f;   ///< to every combatant inside the radius
    int instanceId = 0;    ///< the instance id of the projectile that made it (never set off by its own blast)
    std::string ownerName;
    bool applyForce = false;
    platform::Handle<::Controller> characterOwner;  ///< the player character responsible
    platform::Handle<AIController> aiOwner;         ///< the soldier responsible
    platform::Vec3 startPosition{0.0f};             ///< the shooter's position at launch
    std::shared_ptr<const platform::Texture> weaponImage;
    std::vector<int> charactersIds, enemiesIds;  ///< instance ids of those already damaged
    bool anyDamage = false;                      ///< not read
    platform::Handle<AIArea> aiManager;          ///< the scene's AI zone, found on creation

    /// What made it ("rocket", "grenade", "flash", "bullet"): for the trace.
    std::string kind;
    /// Damage dealt by this blast, summed over those it hurt; for the trace and the report.
    float damageDealt = 0.0f;
    /// The world frame it acted in, -1 before.
    long long actedFrame = -1;

    static void Describe(auto& f) {
        f.Field("radius", &Explosion::radius)
            .AtLeast(0)
            .Field("force", &Explosion::force)
            .AtLeast(0)
            .Field("time", &Explosion::time)
            .Field("damage", &Explosion::damage)
            .AtLeast(0)
            .Field("instanceId", &Explosion::instanceId)
            .Field("ownerName", &Explosion::ownerName)
            .Field("applyForce", &Explosion::applyForce);
    }

    void OnCreate() override;
    void OnStart() override;
    /// The blast (see the header comment), then the object removes itself after 5 s unless its particles do.
    void ExplosionProcess();
    /// The marker of a player caught in his own blast, pointing toward it.
    void CreateHitMarker(::Controller& opponentController);
};
