/*
 * Gives AI soldiers their sight tests, search points, movement blending, bullet hits and death
 * handling as free functions that hold no state; results go to the soldier, scene objects or the
 * caller's arguments. A sight test runs from ConeAngles through InsideCone to CheckRaycast, which
 * casts a ray through IsObstacle once the target is inside the cone. A bullet hit enters at
 * CheckBulletRaycast and reaches BulletDamage if the team rules allow it.
 * DisableAllComponentsAfterDeath strips a dead soldier and leaves the remaining body to
 * AddRagdollScripts, which times its removal.
 */
#include "ai/AIHelper.h"

#include <cmath>
#include <limits>

#include "ai/AIController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "common/MultiplayerHelper.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UIGraphic.h"
#include "ui/Blip.h"
#include "ui/UIManager.h"
#include "weapons/Surface.h"

using namespace platform;

namespace AIHelper {

namespace {

/// An angle in degrees brought into -180..180 the way the sight cone reads it.
float Signed180(float a) { return a > 180.0f ? a - 360.0f : a; }

}  // namespace

Vec2 ConeAngles(const Vec3& targetPosition, const Transform& eye) {
    const Vec3 d = targetPosition - eye.Position();
    const Vec3 look = ToEuler(LookRotation(d));
    const Vec3 own = eye.EulerAngles();
    // Both sides are folded before the difference is taken: with the eye at 350 and the target at
    // 10 degrees, the folded values are -10 and 10, so the two are 20 degrees apart, not 340.
    const float h = DeltaAngle(Signed180(own.y), Signed180(look.y));
    const float v = DeltaAngle(Signed180(own.x), Signed180(look.x));
    return {h, v};
}

bool InsideCone(const Vec3& targetPosition, const Transform& eye, float peripheralAngle, float height,
                float sightDistance, float* horizontalAngle) {
    const Vec2 angles = ConeAngles(targetPosition, eye);
    if (horizontalAngle != nullptr) *horizontalAngle = angles.x;
    if (sightDistance <= 0.0f) return false;
    const float ratio = (height / 2.0f) / sightDistance;
    // Keeps asin inside its domain; the negated form also turns away a NaN ratio.
    if (!(std::fabs(ratio) <= 1.0f)) return false;  // no cone when the height exceeds twice the distance
    // The sight distance is the hypotenuse: height 2 at distance 10 gives a ratio of 0.1 and
    // allows about 5.7 degrees up or down.
    const float vertical = std::fabs(std::asin(ratio)) * kRad2Deg;
    return std::fabs(angles.x) <= peripheralAngle / 2.0f && std::fabs(angles.y) <= vertical;
}

bool CheckRaycast(const Transform& target, const Transform& eye, float peripheralAngle, float /*directAngle*/,
                  float height, float sightDistance, std::span<RaycastHit> hits) {
    if (!InsideCone(target.Position(), eye, peripheralAngle, height, sightDistance)) return false;
    return !IsObstacle(target.Position(), eye, hits);
}

bool CheckRaycast(const Transform& target, const Transform& eye, float peripheralAngle, float directAngle, float height,
                  float sightDistance, bool /*attack*/, bool& directVision, bool& isObstacle,
                  std::span<RaycastHit> hits, bool& inSight) {
    float h = 0.0f;
    if (!InsideCone(target.Position(), eye, peripheralAngle, height, sightDistance, &h)) {
        inSight = false;
        return false;
    }
    inSight = true;
    isObstacle = IsObstacle(target.Position(), eye, hits);
    // With directAngle 60 the target must be less than 30 degrees off horizontally. The return
    // value equals that of the last line either way; what this branch adds is directVision.
    if (directAngle > 0.0f && std::fabs(h) < directAngle / 2.0f && !isObstacle) {
        directVision = true;
        return true;
    }
    return !isObstacle;
}

const Transform& CharacterPoint(const Controller& character, const Handle<SceneObject>& designer, HumanBone bone) {
    if (const SceneObject* o = designer.Get()) return o->GetTransform();
    if (const AnimationStateMachine* machine = character.anim.Get();
        machine != nullptr && machine->IsHuman() && machine->HasBone(bone))
        if (const Transform* t = machine->GetBone(bone)) return *t;
    return character.GetTransform();
}

Vec3 UpperBodyPoint(const Controller& character) {
    const Transform& top = CharacterPoint(character, character.BodyObjects.TopBody, HumanBone::Spine);
    // An equal address means CharacterPoint fell back to the character's own transform, so the
    // point is raised along world up. The comparison works because CharacterPoint returns a
    // reference; a returned copy would break it.
    if (&top == &character.GetTransform()) return top.Position() + kVec3Up * 1.3f;
    return top.Position();
}

bool IsObstacle(const Vec3& targetPosition, const Transform& eye, bool /*considerGrass*/, std::span<RaycastHit> hits) {
    // Without room for hits no ray is cast and the line counts as clear, so callers need a buffer
    // of at least one entry to detect walls.
    if (hits.empty()) return false;
    World& world = eye.Owner().GetWorld();
    const Vec3 origin = eye.Position();
    const Vec3 d = targetPosition - origin;
    const float distance = Length(d);
    if (distance <= 0.0f) return false;
    const int enemy = world.GetLayers().NameToLayer("Enemy");
    // One bit per layer: if Enemy were layer 8, the mask would be 0xFFFFFEFF. A negative index
    // cannot be shifted by, so the mask then keeps all layers.
    const LayerMask mask{enemy >= 0 ? ~(1u << enemy) : 0xFFFFFFFFu};
    // The physics service returns the nearest hits first, so a full buffer still holds the nearest blockers.
    const int n = world.GetSystem<PhysicsWorld>().RaycastNonAlloc(origin, d / distance, hits, distance, mask,
                                                                  QueryTriggers::Ignore);
    for (int i = 0; i < n; ++i) {
        const SceneObject* object = hits[static_cast<std::size_t>(i)].object;
        if (object == nullptr) continue;
        // The test is made on the root, so a hit on a limb or a carried object counts as its
        // character or soldier, and the search goes on behind it.
        const SceneObject& root = object->GetTransform().Root().Owner();
        if (root.GetComponent<Controller>() != nullptr || root.GetComponent<AIController>() != nullptr) continue;
        return true;
    }
    return false;
}

bool IsObstacle(const Vec3& targetPosition, const Transform& eye, std::span<RaycastHit> hits) {
    return IsObstacle(targetPosition, eye, false, hits);
}

SceneObject* GetNearestPoint(std::span<const Handle<SceneObject>> points, const Vec3& position) {
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& h : points) {
        SceneObject* p = h.Get();
        if (p == nullptr) continue;
        const Vec3 d = p->GetTransform().Position() - position;
        const float sq = Dot(d, d);
        if (sq < bestDistance) {
            bestDistance = sq;
            best = p;
        }
    }
    return best;
}

// Empty handles are skipped and ties go to the lower index. Index 0 also stands for no match: with
// two points, current 0 and previous 1, both are excluded and the current point itself comes back.
// An empty list gives 0 too, so check the size before indexing.
int GetNearestPoint(std::span<const CheckPoint> points, const Vec3& position, int currentIndex, int previousIndex) {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        if (i == currentIndex || i == previousIndex) continue;
        const SceneObject* p = points[static_cast<std::size_t>(i)].point.Get();
        if (p == nullptr) continue;
        const Vec3 d = p->GetTransform().Position() - position;
        const float sq = Dot(d, d);
        if (sq < bestDistance) {
            bestDistance = sq;
            best = i;
        }
    }
    return best;
}

SceneObject* CreatePointToCheck(World& world, const Vec3& position, std::string_view /*kind*/) {
    SceneObject* point = world.CreateObject("Point to check");
    if (point != nullptr) point->GetTransform().SetPosition(position);
    return point;
}

// Picks a direction in the rear half of the rotation's frame, with a length from 0.4 to 1 rather
// than exactly 1. An angle of 120 degrees with r = 1 gives a forward part of -0.5 and a sideways
// part of about 0.87; 90 degrees with r = 0.4 is purely sideways and 0.4 long.
Vec3 GetPointOnUnitSphereCap(const Quat& rotation, Random& random) {
    const float a = static_cast<float>(random.Range(90, 180)) * kDeg2Rad;
    Vec2 u = random.InsideUnitCircle();
    // A zero sample has no direction to normalize, so a fixed sideways one is used.
    u = Length(u) > 0.0f ? Normalize(u) : Vec2{1.0f, 0.0f};
    const float r = random.Range(0.4f, 1.0f);
    const Vec3 local{u.x * r * std::sin(a), u.y * r * std::sin(a), std::cos(a)};
    return rotation * local;
}

// The probe lies up to radius from basePosition and the mesh is searched up to radius around it,
// so radius 10 can give a point 20 away. On failure a reused point comes back inactive but not
// null, so callers must check its active state as well as the pointer. Passing the returned object
// back in next time avoids creating another.
SceneObject* RandomNavmeshPoint(World& world, const Vec3& basePosition, int radius, std::string_view kind,
                                std::uint32_t areaMask, SceneObject* reusablePoint, const Transform& soldier) {
    const Vec3 direction =
        kind == "attack" ? GetPointOnUnitSphereCap(soldier.Rotation(), world.Rand()) : world.Rand().InsideUnitSphere();
    NavHit hit;
    const bool found = world.GetSystem<Navigation>().SamplePosition(
        basePosition + direction * static_cast<float>(radius), static_cast<float>(radius), areaMask, hit);
    if (!found) {
        // Nowhere to walk: no point rather than one at the world origin.
        if (reusablePoint != nullptr) reusablePoint->SetActive(false);
        return reusablePoint;
    }
    if (reusablePoint == nullptr) return CreatePointToCheck(world, hit.position, kind);
    reusablePoint->SetActive(true);
    reusablePoint->GetTransform().SetPosition(hit.position);
    return reusablePoint;
}

// A call closes part of the remaining gap: at 0.02 s the factor is 0.1, so a move from 0 to 1
// reads 0.1, then 0.19. The factor reaches 1 at 0.2 s.
void SetAnimsAxes(AnimationStateMachine& anim, float horizontal, float vertical, float deltaTime) {
    anim.SetFloat("Horizontal", Lerp(anim.GetFloat("Horizontal"), horizontal, deltaTime * 5.0f));
    anim.SetFloat("Vertical", Lerp(anim.GetFloat("Vertical"), vertical, deltaTime * 5.0f));
}

// Expects -180 to 180 degrees, split into eight sectors of about 45 degrees: 23 is still forward,
// 24 is diagonal. What no test accepts counts as backward, which joins the two ends around 180; an
// unfolded 270 would land there too instead of with -90.
Vec2 StrafeAxes(float a) {
    if (a > -23.0f && a <= 23.0f) return {0.0f, 1.0f};
    if (a > 23.0f && a <= 68.0f) return {0.75f, 0.75f};
    if (a > 68.0f && a <= 113.0f) return {1.0f, 0.0f};
    if (a > 113.0f && a <= 158.0f) return {0.75f, -0.75f};
    if (a > -68.0f && a <= -23.0f) return {-0.75f, 0.75f};
    if (a > -113.0f && a <= -68.0f) return {-1.0f, 0.0f};
    if (a > -158.0f && a <= -113.0f) return {-0.75f, -0.75f};
    return {0.0f, -1.0f};
}

void AllSidesMovement(float angle, AnimationStateMachine& anim, float deltaTime) {
    const Vec2 axes = StrafeAxes(angle);
    SetAnimsAxes(anim, axes.x, axes.y, deltaTime);
}

// Changes nothing but currentSpeed. The forward sector is wider than in StrafeAxes: at 50 degrees
// the blend is diagonal but the speed is the forward one. Both 68 and -68 already count as
// lateral, 113 and -113 as backward. The Attack state matters in the forward sector alone.
void GetCurrentSpeed(AIController& ai) {
    const SceneObject* eyes = ai.directionObject.Get();
    const NavAgent* agent = ai.agent.Get();
    const Vec3 forward = eyes != nullptr ? eyes->GetTransform().Forward() : ai.GetTransform().Forward();
    const float a = Helper::AngleBetween(forward, agent != nullptr ? agent->Velocity() : Vec3{0.0f});
    if (a > -68.0f && a < 68.0f)
        ai.currentSpeed = ai.currentState == EnemyStates::Attack ? ai.runForwardSpeed : ai.walkForwardSpeed;
    else if ((a > -113.0f && a <= -68.0f) || (a >= 68.0f && a < 113.0f))
        ai.currentSpeed = ai.runLateralSpeed;
    else
        ai.currentSpeed = ai.runBackwardSpeed;
}

void UILookAtCharacter(AIController& ai, const Controller& character) {
    const SceneObject* camera = character.thisCamera.Get();
    SceneObject* canvas = ai.statsCanvas.Get();
    if (camera == nullptr || canvas == nullptr) return;
    canvas->GetTransform().LookAt(camera->GetTransform().Position());
}

std::string_view BulletAttackType(const BodyPartCollider& part) {
    return part.bodyPart == BodyPartCollider::BodyPart::Head ? "headshot" : "bullet";
}

namespace {

/// A soldier's bullet arriving at a body part: blood under the skin, the damage by the part's kind, and the
/// damaged character's hit marker pointing back at the shooter.
void BulletDamage(AIController& shooter, const RaycastHit& hit, const BodyPartCollider& part, float damage) {
    SceneObject* object = hit.object;
    const Vec3 bloodPosition = hit.point - 0.15f * hit.normal;
    const Quat bloodRotation = LookRotation(hit.point - 2.0f * hit.normal);
    // Points at the victim's own list, not a copy, and stays null when the part belongs to neither
    // a character nor a soldier.
    const std::vector<Handle<SceneObject>>* effects = nullptr;
    if (Controller* character = part.controller.Get()) {
        const InventoryManager* inventory = character->inventoryManager.Get();
        const SceneObject* projector = inventory != nullptr ? inventory->bloodProjector.Get() : nullptr;
        // A hit on the hips object still does damage but projects no blood.
        if (projector != nullptr && object != character->BodyObjects.Hips.Get())
            WeaponsHelper::CreateBlood(projector, bloodPosition, bloodRotation, object, character->BloodHoles);
        character->Damage(damage, BulletAttackType(part), std::nullopt);
        // The target point lies far beyond the shooter on the line from the victim: victim at x =
        // 0 and shooter at 10 give 10 + 10 * 1000 = 10010.
        const Vec3 from = shooter.GetTransform().Position();
        CharacterHelper::CreateHitMarker(*character, &shooter.GetTransform(),
                                         from + (from - character->GetTransform().Position()) * 1000.0f);
        effects = &character->additionalHitEffects;
    } else if (AIController* soldier = part.aiController.Get()) {
        if (const SceneObject* projector = soldier->bloodProjector.Get())
            WeaponsHelper::CreateBlood(*soldier, projector, bloodPosition, bloodRotation, object, soldier->BloodHoles);
        soldier->Damage(damage, BulletAttackType(part), std::nullopt);
        effects = &soldier->additionalHitEffects;
    }
    if (effects != nullptr)
        WeaponsHelper::InstantiateAdditionalBloodEffects(*effects, hit.point, LookRotation(hit.normal), nullptr);
}

}  // namespace

// Team rules gate the damage alone: a hit they refuse, or one on an object that is no body part,
// still pushes a rigid body and marks a surface. The first attack sets the damage; a soldier
// without attacks hits for 0.
void CheckBulletRaycast(AIController& shooter, const RaycastHit& hit, const Vec3& direction) {
    SceneObject* object = hit.object;
    if (object == nullptr) return;
    const float damage = shooter.Attacks.empty() ? 0.0f : static_cast<float>(shooter.Attacks[0].Damage);
    if (const BodyPartCollider* part = object->GetComponent<BodyPartCollider>()) {
        if (Controller* character = part->controller.Get()) {
            if (MultiplayerHelper::CanDamageInMultiplayer(*character, shooter))
                BulletDamage(shooter, hit, *part, damage);
        } else if (AIController* soldier = part->aiController.Get()) {
            if (MultiplayerHelper::CanDamageInMultiplayer(shooter, *soldier)) BulletDamage(shooter, hit, *part, damage);
        }
    }
    if (RigidBody* body = object->GetComponent<RigidBody>()) body->AddForceAtPosition(direction * 500.0f, hit.point);
    // The surface's sparks and bullet hole where the bullet struck.
    const Surface* surface = object->GetComponent<Surface>();
    if (surface == nullptr || surface->MaterialOf() == nullptr) return;
    const Quat facing = FromToRotation(kVec3Forward, hit.normal);
    if (surface->Sparks.Get() != nullptr) {
        if (SceneObject* sparks =
                WeaponsHelper::CreateSparks(*surface, hit.point + hit.normal * 0.01f, facing, nullptr))
            sparks->SetHideFlags(kHideInHierarchy);
    }
    if (surface->Hit.Get() != nullptr) {
        // The small offset keeps the hole out of the surface's own plane, where the two would
        // flicker.
        SceneObject* hole = WeaponsHelper::CreateHitPoint(*surface, hit.point + hit.normal * 0.001f,
                                                          FromToRotation(kVec3Back, hit.normal), object);
        if (hole != nullptr) {
            hole->SetHideFlags(kHideInHierarchy);
            if (surface->HitAudio != nullptr)
                if (SoundSource* audio = hole->GetOrAddComponent<SoundSource>()) audio->PlayOneShot(surface->HitAudio);
        }
    }
}

// DeathAnimation takes precedence over isHuman. Those two paths keep the soldier's object until
// the timer set by AddRagdollScripts, while the last destroys it without a delay. The weapon is
// detached before that, since a child is destroyed with its parent.
void DisableAllComponentsAfterDeath(AIController& ai) {
    World& world = ai.GetWorld();
    SceneObject& self = ai.Owner();
    AnimationStateMachine* anim = ai.anim.Get();
    // At weight 0 this layer no longer blends over the death pose. Index 1 exists only with at
    // least two layers.
    if (anim != nullptr && anim->LayerCount() > 1) anim->SetLayerWeight(1, 0.0f);

    if (SceneObject* weapon = ai.weapon.Get()) {
        if (ai.deleteWeaponAfterDeath) {
            world.Destroy(weapon);
        } else {
            weapon->GetTransform().SetParent(nullptr, true);
            RigidBody* body = weapon->GetOrAddComponent<RigidBody>();
            if (body != nullptr) {
                body->SetKinematic(false);
                body->SetUseGravity(true);
            }
            // A weapon held with its box off gets it back, so it lands on the floor instead of falling through.
            for (Collider* collider : weapon->GetComponents<Collider>())
                if (!collider->isTrigger) collider->SetEnabled(true);
        }
    }

    const auto& items = ai.itemsAppearingAfterDeath;
    if (!items.empty()) {
        const std::size_t k = static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(items.size())));
        if (items[k]) {
            // Loose scene objects at the front of the list are switched on and moved to the body.
            // The first entry that is a template, has a parent or is empty ends the loop after one
            // copy of items[k]: for a loose crate followed by templates B and C with k = 2, the
            // crate appears and C is copied.
            for (const auto& entry : items) {
                SceneObject* item = entry.Get();
                if (item != nullptr && !item->IsTemplate() && item->GetTransform().Parent() == nullptr) {
                    item->SetActive(true);
                    item->GetTransform().SetPosition(ai.GetTransform().Position());
                    continue;
                }
                SceneObject* copy = world.Instantiate(*items[k].Get(), ai.GetTransform().Position(), Quat(1, 0, 0, 0));
                if (copy != nullptr) {
                    copy->SetName(Helper::CorrectName(copy->Name()));
                    if (RigidBody* body = copy->GetComponent<RigidBody>()) body->SetVelocity(kVec3Up * 5.0f);
                }
                break;
            }
        }
    }

    if (SceneObject* canvas = ai.statsCanvas.Get()) canvas->SetActive(false);
    ai.SetEnabled(false);
    if (NavAgent* agent = ai.agent.Get()) agent->SetEnabled(false);

    if (ai.DeathAnimation) {
        if (anim != nullptr) anim->CrossFade("Death Animation", 0.1f, 0);
        AddRagdollScripts(ai);
        return;
    }
    // An enabled animator would go on writing the bone poses against the physics that takes over
    // below.
    if (anim != nullptr) anim->SetEnabled(false);
    if (ai.isHuman) {
        for (const auto& part : ai.BodyParts)
            if (SceneObject* bone = part.Get())
                if (RigidBody* body = bone->GetComponent<RigidBody>()) body->SetKinematic(false);
        AddRagdollScripts(ai);
        return;
    }
    // A body that is not humanoid is replaced by its ragdoll; without one it simply disappears.
    if (SceneObject* ragdollTemplate = ai.ragdoll.Get()) {
        // The copy is set up before the soldier is destroyed because AddRagdollScripts reads the
        // blip and timer settings from it.
        if (SceneObject* copy =
                world.Instantiate(*ragdollTemplate, ai.GetTransform().Position(), ai.GetTransform().Rotation()))
            AddRagdollScripts(*copy, ai);
    }
    world.Destroy(&self);
}

void AddRagdollScripts(AIController& ai) { AddRagdollScripts(ai.Owner(), ai); }

// The ragdoll is either the soldier's own object or a separate copy; settings come from ai in both
// cases. The removal timer starts whether or not a minimap mark could be set up.
void AddRagdollScripts(SceneObject& ragdoll, AIController& ai) {
    World& world = ragdoll.GetWorld();
    // The corpse keeps the soldier's mark on the minimap (the soldier no longer places it) until both go.
    if (Blip* blip = ragdoll.GetOrAddComponent<Blip>()) {
        UIManager* ui = ai.currentUIManager.Get();
        if (UIRawImage* image = ai.blipRawImage.Get(); ui != nullptr && image != nullptr) {
            // A Blip already on the object may hold old values, so the record is reset before it
            // is filled.
            blip->blipImage = UIHelper::MinimapImage{};
            blip->blipImage.image = ai.blipRawImage;
            blip->blipImage.isBlipComponent = true;
            blip->uiManager = ui->HandleOf<UIManager>();
            blip->rotateWithObject = ai.rotateBlipWithEnemy;
            world.Destroy(&image->Owner(), ai.destroyRagdollTime);
        }
    }
    world.Destroy(&ragdoll, ai.destroyRagdollTime);
}

}  // namespace AIHelper
