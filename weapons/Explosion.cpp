#include "weapons/Explosion.h"

#include <algorithm>
#include <array>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "common/MultiplayerHelper.h"
#include "level/myenemctr.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "weapons/FlyingProjectile.h"

using namespace platform;

namespace {

constexpr float kForceScale = 50.0f;  // the push is force × this
constexpr float kRemoveAfter = 5.0f;  // seconds the blast object stays without a self-removing emitter
constexpr std::size_t kMaxColliders = 512;

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

void Explosion::OnCreate() {
    if (AIArea* zone = GetWorld().FindFirst<AIArea>()) aiManager = MakeHandle(zone);
}

void Explosion::OnStart() { ExplosionProcess(); }

void Explosion::ExplosionProcess() {
    if (actedFrame >= 0) return;
    World& world = GetWorld();
    actedFrame = world.GetTime().frameCount;
    const Vec3 p = GetTransform().Position();
    auto& physics = world.GetSystem<PhysicsWorld>();

    // One buffer for every blast: the colliders in the order they were enabled.
    static std::array<Collider*, kMaxColliders> found;
    static std::vector<RigidBody*> pushed;
    static std::vector<FlyingProjectile*> chained;
    pushed.clear();
    chained.clear();
    const int n = physics.OverlapSphereNonAlloc(p, radius, found);
    ::Controller* owner = characterOwner.Get();
    AIController* ownerAi = aiOwner.Get();

    for (int i = 0; i < n; ++i) {
        Collider* collider = found[static_cast<std::size_t>(i)];
        SceneObject& object = collider->Owner();
        SceneObject& root = object.GetTransform().Root().Owner();

        // Soldiers: once each, and only by a player's blast.
        if (AIController* soldier = root.GetComponent<AIController>()) {
            const int id = soldier->InstanceId();
            if (!Contains(enemiesIds, id)) {
                enemiesIds.push_back(id);
                if (owner != nullptr && MultiplayerHelper::CanDamageInMultiplayer(*owner, *soldier)) {
                    soldier->Damage(damage, "explosion", Helper::ActorID{owner->Owner().InstanceId(), "instanceID"});
                    soldier->PlayDamageAnimation();
                    damageDealt += damage;
                }
            }
        }

        // Chasers: once each, and only by a player's blast, which counts as hits by the chasers' own rule.
        if (myenemctr* chaser = root.GetComponent<myenemctr>(); chaser != nullptr && owner != nullptr) {
            const int id = chaser->InstanceId();
            if (!Contains(enemiesIds, id)) {
                enemiesIds.push_back(id);
                if (chaser->TakeBlast(damage)) damageDealt += damage;
            }
        }

        // Push: each loose body once, whatever number of its colliders are inside; characters are not pushed.
        if (RigidBody* body = collider->AttachedBody(); body != nullptr && applyForce &&
                                                        root.GetComponent<::Controller>() == nullptr &&
                                                        std::find(pushed.begin(), pushed.end(), body) == pushed.end()) {
            pushed.push_back(body);
            body->AddExplosionForce(force * kForceScale, p, radius, 0.0f);
        }

        // Characters: once each; the sphere that carries a character's movement noise is not the character.
        if (::Controller* character = root.GetComponent<::Controller>();
            character != nullptr && object.Name() != "Noise Collider") {
            const int id = character->InstanceId();
            if (!Contains(charactersIds, id)) {
                charactersIds.push_back(id);
                if (owner != nullptr) {
                    if (MultiplayerHelper::CanDamageInMultiplayer(*character, *owner)) {
                        character->Damage(damage, "explosion", std::nullopt);
                        damageDealt += damage;
                        CreateHitMarker(*character);
                    }
                } else if (ownerAi != nullptr) {
                    if (MultiplayerHelper::CanDamageInMultiplayer(*character, *ownerAi)) {
                        character->Damage(damage, "explosion", std::nullopt);
                        damageDealt += damage;
                        const Vec3 away =
                            startPosition + (startPosition - character->GetTransform().Position()) * 1000.0f;
                        CharacterHelper::CreateHitMarker(*character, nullptr, away);
                    }
                }
            }
        }

        // Chain: projectiles inside go off, never the one that made this blast. They go off after the loop, so
        // their blasts never change the list this one walks.
        if (FlyingProjectile* projectile = object.GetComponentInParent<FlyingProjectile>();
            projectile != nullptr && projectile->Owner().InstanceId() != instanceId && !projectile->Detonated() &&
            std::find(chained.begin(), chained.end(), projectile) == chained.end())
            chained.push_back(projectile);
    }
    for (FlyingProjectile* projectile : chained) projectile->Explosion();

    if (owner != nullptr)
        if (AIArea* zone = aiManager.Get()) zone->CheckExplosion(p);

    bool selfRemoving = false;
    for (const ParticleEmitter* emitter : Owner().GetComponentsInChildren<ParticleEmitter>())
        if (emitter->stopAction == EmitterStopAction::Destroy) selfRemoving = true;
    if (!selfRemoving) world.Destroy(&Owner(), kRemoveAfter);
}

void Explosion::CreateHitMarker(::Controller& opponentController) {
    if (characterOwner.Get() != &opponentController) return;
    const Vec3 p = GetTransform().Position();
    const Vec3 toward = p + (p - opponentController.GetTransform().Position()) * 1000.0f;
    CharacterHelper::CreateHitMarker(opponentController, nullptr, toward);
}
