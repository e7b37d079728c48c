#pragma once
// A chasing enemy: patrols random points of its list on the navigation mesh, spots the player character with a
// fan of sight rays, runs at it screaming, strikes on contact, follows for a while after being shot, and dies
// at the third bullet, leaving its death effect and adding one to the level's kill counter. A blast hurts it
// by the same count: one hit for every 25 of the blast's damage begun.

#include <memory>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/World.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/RaycastHit.h"

class ingamemanage;

class myenemctr final : public platform::Component {
    PLATFORM_COMPONENT(myenemctr)
public:
    std::vector<platform::Handle<platform::SceneObject>> pos;  ///< patrol points; at least one
    bool flwplr = false;                                       ///< chasing because the sight fan hit something
    bool startflw = false;                                     ///< following because a bullet hit this chaser
    bool hitplr = false;                                       ///< a strike happened and its cool-down runs
    int kilnum = 0;                                            ///< bullet hits taken
    float mytime = 0.0f;                                       ///< seconds left of the follow after a hit
    platform::Handle<platform::SceneObject> mnplr;             ///< the player character; looked up by tag while empty
    std::shared_ptr<const platform::SoundClip> screem;         ///< played while chasing
    platform::Handle<platform::ParticleEmitter> ps;            ///< hit effect, played on every bullet hit
    platform::Handle<platform::SceneObject> diedef;            ///< death effect child, inactive until the death
    int VisionConeResolution = 120;                            ///< rays in the sight fan. [Limit: 0 to 1000]
    float VisionRange = 10.0f;                                 ///< metres, length of each ray
    float VisionAngle = 1.0f;                                  ///< radians, total width of the fan
    platform::LayerMask VisionObstructingLayer;  ///< layers the rays can hit; any hit counts as a sighting
    float follospeed = 6.0f;                     ///< metres per second while chasing or following

    static constexpr float kGiveUpDistance = 12.0f;  ///< metres: farther than this, a chase is given up
    static constexpr float kFollowAfterHit = 8.0f;   ///< seconds of following after each bullet hit
    static constexpr float kStrikeDamage = 25.0f;
    static constexpr int kHitsToDie = 3;
    static constexpr float kBlastDamagePerHit = 25.0f;  ///< a blast counts one hit per this much damage begun
    static constexpr float kPatrolSpeed = 3.0f;         ///< metres per second after a chase is given up
    static constexpr float kChaseAcceleration = 20.0f;
    static constexpr float kStoppingDistance = 0.1f;

    static void Describe(auto& f) {
        f.Field("pos", &myenemctr::pos)
            .Field("flwplr", &myenemctr::flwplr)
            .Field("startflw", &myenemctr::startflw)
            .Field("hitplr", &myenemctr::hitplr)
            .Field("kilnum", &myenemctr::kilnum)
            .AtLeast(0)
            .Field("mytime", &myenemctr::mytime)
            .AtLeast(0)
            .Field("mnplr", &myenemctr::mnplr)
            .Field("screem", &myenemctr::screem)
            .Field("ps", &myenemctr::ps)
            .Field("diedef", &myenemctr::diedef)
            .Field("VisionConeResolution", &myenemctr::VisionConeResolution)
            .Range(0, 1000)
            .Field("VisionRange", &myenemctr::VisionRange)
            .AtLeast(0)
            .Field("VisionAngle", &myenemctr::VisionAngle)
            .Range(0, 6.2831855)
            .Field("VisionObstructingLayer", &myenemctr::VisionObstructingLayer)
            .Field("follospeed", &myenemctr::follospeed)
            .AtLeast(0);
    }

    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    /// A blast of this damage caught the chaser: its hits (one per kBlastDamagePerHit begun) count like
    /// bullets, it follows the player after it and dies at the third hit. A blast without damage (a flash)
    /// does nothing. True when it counted.
    bool TakeBlast(float damage);
    /// Casts the whole fan; true when any ray hit something in the mask.
    bool CastVisionFan();
    bool Dead() const { return killeed_; }

private:
    void GiveUp();
    void Die();
    void SetDestination(const platform::Vec3& p);
    platform::SoundSource* PlayerAudio() const;
    platform::Routine StrikeCooldown();

    platform::Handle<platform::NavAgent> ag_;
    platform::Handle<platform::SoundSource> ass_;
    platform::Handle<ingamemanage> ingm_;
    bool killeed_ = false;
    bool warnedPatrol_ = false;
    std::vector<platform::RayQuery> rays_;
    std::vector<std::uint8_t> rayHits_;
    /// The fan's ray angles as cosine and sine, for the resolution and width they were made for: each frame
    /// turns this fan to the chaser's facing.
    std::vector<float> fanCos_, fanSin_;
    int fanResolution_ = -1;
    float fanAngle_ = 0.0f;
};
