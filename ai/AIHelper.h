#pragma once
// Records, enumerations and free functions of the AI soldiers and their zones. The numeric values of the
// enumerations are stored in designer data and never change.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/HelperGeometry.h"
#include "platform/animation/HumanBone.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RaycastHit.h"
#include "weapons/WeaponsHelper.h"

class AIController;
class Controller;
class BodyPartCollider;
class Cover;

namespace platform {
class AnimationClip;
class AnimationStateMachine;
class Transform;
}  // namespace platform

namespace AIHelper {

enum class EnemyStates { Waypoints = 0, Warning = 1, Attack = 2, FindAfterAttack = 3 };
enum class AttackTypes { Bullets = 0, Rockets = 1, Fire = 2, Melee = 3 };
enum class CommunicationBetweenAIs { CommunicateWithEachOther = 0, IndependentOpponents = 1 };
enum class OpponentsDetectionType { Vision = 0, Hearing = 1, CloseRange = 2, All = 3 };

/// One waypoint of a patrol route.
struct CheckPoint {
    platform::Handle<platform::SceneObject> point;  ///< its position is the waypoint
    /// Above 0 (and the action is not Stop): the soldier stands waitTime + 2 s at the previous waypoint
    /// before walking to this one. [Units: s]
    float waitTime = 0.0f;
    Helper::NextPointAction action = Helper::NextPointAction::NextPoint;     ///< how the next point is chosen
    Helper::NextPointAction curAction = Helper::NextPointAction::NextPoint;  ///< kept with the record only

    static void Describe(auto& f) {
        f.Field("point", &CheckPoint::point)
            .Field("waitTime", &CheckPoint::waitTime)
            .AtLeast(0)
            .Field("action", &CheckPoint::action)
            .Field("curAction", &CheckPoint::curAction);
    }
};

/// One place behind a cover where a soldier can stand.
struct CoverPoint {
    bool isSuitablePoint = false;                            ///< verdict of the last cover evaluation
    platform::Handle<::AIController> aIController;           ///< the occupant, or empty
    platform::Handle<::Cover> parentCover;                   ///< filled when the cover is created
    platform::Handle<platform::SceneObject> pointTransform;  ///< its position is the standing place

    static void Describe(auto& f) { f.Field("pointTransform", &CoverPoint::pointTransform); }
};

/// A soldier's weapon. Only the first entry of a soldier's list is used.
struct EnemyAttack {
    AttackTypes AttackType = AttackTypes::Bullets;
    /// Damage per bullet, rocket or melee hit; for Fire, per second of contact. [Limit: 0 to 100]
    int Damage = 5;
    float Scatter = 1.0f;         ///< half-width of the random aim offset. [Units: m] [Limit: 0.1 to 2]
    float RateOfAttack = 0.5f;    ///< seconds between attacks. [Limit: 0 to 10]
    float flightSpeed = 20.0f;    ///< speed of rockets and flying bullets. [Units: m/s] [Limit: 1 to 500]
    float InventoryAmmo = 20.0f;  ///< magazine size
    float CurrentAmmo = 20.0f;    ///< shots left; seconds of flame for Fire
    WeaponsHelper::ShootingMethod shootingMethod = WeaponsHelper::ShootingMethod::Raycast;
    platform::Handle<platform::SceneObject> rocket, fire, muzzleFlash, explosion, bulletTrail, bullet;
    std::vector<platform::Handle<platform::SceneObject>> AttackSpawnPoints;  ///< every attack fires from each
    std::shared_ptr<const platform::SoundClip> AttackAudio;
    std::vector<std::shared_ptr<const platform::AnimationClip>> MeleeAttackAnimations;
    std::shared_ptr<const platform::AnimationClip> HandsAttackAnimation, HandsIdleAnimation, HandsReloadAnimation;
    /// Melee or flame hit volumes; for Fire, entry i belongs to spawn point i.
    std::vector<platform::Handle<platform::BoxCollider>> DamageColliders;
    bool UseReload = false;

    static void Describe(auto& f) {
        f.Field("AttackType", &EnemyAttack::AttackType)
            .Field("Damage", &EnemyAttack::Damage)
            .Range(0, 100)
            .Field("Scatter", &EnemyAttack::Scatter)
            .Range(0.1, 2)
            .Field("RateOfAttack", &EnemyAttack::RateOfAttack)
            .Range(0, 10)
            .Field("flightSpeed", &EnemyAttack::flightSpeed)
            .Range(1, 500)
            .Field("InventoryAmmo", &EnemyAttack::InventoryAmmo)
            .AtLeast(0)
            .Field("CurrentAmmo", &EnemyAttack::CurrentAmmo)
            .AtLeast(0)
            .Field("shootingMethod", &EnemyAttack::shootingMethod)
            .Field("rocket", &EnemyAttack::rocket)
            .Field("fire", &EnemyAttack::fire)
            .Field("muzzleFlash", &EnemyAttack::muzzleFlash)
            .Field("explosion", &EnemyAttack::explosion)
            .Field("bulletTrail", &EnemyAttack::bulletTrail)
            .Field("bullet", &EnemyAttack::bullet)
            .Field("AttackSpawnPoints", &EnemyAttack::AttackSpawnPoints)
            .Field("AttackAudio", &EnemyAttack::AttackAudio)
            .Field("MeleeAttackAnimations", &EnemyAttack::MeleeAttackAnimations)
            .Field("HandsAttackAnimation", &EnemyAttack::HandsAttackAnimation)
            .Field("HandsIdleAnimation", &EnemyAttack::HandsIdleAnimation)
            .Field("HandsReloadAnimation", &EnemyAttack::HandsReloadAnimation)
            .Field("DamageColliders", &EnemyAttack::DamageColliders)
            .Field("UseReload", &EnemyAttack::UseReload);
    }
};

/// Applied to the soldier's navigation agent at creation.
struct NavMeshAgentParameters {
    float radius = 0.5f;  ///< [Units: m]
    float height = 2.0f;  ///< [Units: m]
    int agentType = 0;

    static void Describe(auto& f) {
        f.Field("radius", &NavMeshAgentParameters::radius)
            .AtLeast(0)
            .Field("height", &NavMeshAgentParameters::height)
            .AtLeast(0)
            .Field("agentType", &NavMeshAgentParameters::agentType);
    }
};

/// A hit collider of a soldier without a humanoid skeleton (animals, machines): the object carrying the
/// collider and the damage factor of hits on it.
struct GenericCollider {
    std::string name;  ///< a label for designers
    platform::Handle<platform::SceneObject> collider;
    float damageMultiplier = 1.0f;

    static void Describe(auto& f) {
        f.Field("name", &GenericCollider::name)
            .Field("collider", &GenericCollider::collider)
            .Field("damageMultiplier", &GenericCollider::damageMultiplier)
            .AtLeast(0);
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
    bool seeDirectly = false;  ///< seen once inside the central angle; never cleared
    bool inAttentionZone = false;
    bool inSight = false;
    bool hearPlayer = false;
    bool isObstacle = false;
};

using OpponentPtr = std::shared_ptr<Opponent>;
using OpponentList = std::vector<OpponentPtr>;

// ---- Sight ----

/// The horizontal and vertical angles (degrees) from the eye's facing to the target, each the signed
/// shortest difference.
platform::Vec2 ConeAngles(const platform::Vec3& targetPosition, const platform::Transform& eye);
/// The target lies inside the eye's sight cone: |horizontal| <= peripheral / 2 and |vertical| within the
/// angle under which half of height shows at the sight distance. Distance is not tested here. A height
/// above twice the distance gives no cone.
bool InsideCone(const platform::Vec3& targetPosition, const platform::Transform& eye, float peripheralAngle,
                float height, float sightDistance, float* horizontalAngle = nullptr);
/// Inside the cone and nothing between the eye and the target.
bool CheckRaycast(const platform::Transform& target, const platform::Transform& eye, float peripheralAngle,
                  float directAngle, float height, float sightDistance, std::span<platform::RaycastHit> hits);
/// As above, writing what it found: inSight (inside the cone), isObstacle (something between; kept when
/// outside the cone) and directVision (set when seen within the central angle; never cleared here).
bool CheckRaycast(const platform::Transform& target, const platform::Transform& eye, float peripheralAngle,
                  float directAngle, float height, float sightDistance, bool attack, bool& directVision,
                  bool& isObstacle, std::span<platform::RaycastHit> hits, bool& inSight);
/// Something blocks the line from the eye to the target position. Characters, soldiers and flying
/// projectiles do not block; the layer "Enemy" is not looked at.
/// A character's point the soldiers look and shoot at: its designer object for that part (BodyObjects), else
/// its skeleton's bone of that kind, else its own transform.
const platform::Transform& CharacterPoint(const Controller& character,
                                          const platform::Handle<platform::SceneObject>& designer,
                                          platform::HumanBone bone);
/// Where the soldiers' bullets and body twist aim: the character's upper body (1.3 m up without one).
platform::Vec3 UpperBodyPoint(const Controller& character);
bool IsObstacle(const platform::Vec3& targetPosition, const platform::Transform& eye, bool considerGrass,
                std::span<platform::RaycastHit> hits);
bool IsObstacle(const platform::Vec3& targetPosition, const platform::Transform& eye,
                std::span<platform::RaycastHit> hits);

// ---- Points ----

/// The nearest of the objects to position (the first on ties); null for an empty list.
platform::SceneObject* GetNearestPoint(std::span<const platform::Handle<platform::SceneObject>> points,
                                       const platform::Vec3& position);
/// The index of the nearest waypoint other than the current and the previous one; 0 when none qualifies.
int GetNearestPoint(std::span<const CheckPoint> points, const platform::Vec3& position, int currentIndex,
                    int previousIndex);
/// A new empty object "Point to check" at position.
platform::SceneObject* CreatePointToCheck(platform::World& world, const platform::Vec3& position,
                                          std::string_view kind);
/// A point on the navigation mesh (areas in areaMask) near base + direction * radius: for kind "attack" a
/// direction on the soldier's own side, otherwise a random one. Reuses reusablePoint when given. When the
/// mesh cannot be sampled, a reused point is deactivated and returned, and without one nothing is made.
platform::SceneObject* RandomNavmeshPoint(platform::World& world, const platform::Vec3& basePosition, int radius,
                                          std::string_view kind, std::uint32_t areaMask,
                                          platform::SceneObject* reusablePoint, const platform::Transform& soldier);
/// A random direction whose forward component (after rotation) never points ahead of the rotation.
platform::Vec3 GetPointOnUnitSphereCap(const platform::Quat& rotation, platform::Random& random);

// ---- Animation ----

/// "Horizontal" and "Vertical" blend toward the values with factor frame time x 5.
void SetAnimsAxes(platform::AnimationStateMachine& anim, float horizontal, float vertical, float deltaTime);
/// The strafe axes (horizontal, vertical) for the angle between facing and walking direction.
platform::Vec2 StrafeAxes(float angle);
void AllSidesMovement(float angle, platform::AnimationStateMachine& anim, float deltaTime);
/// The agent speed for the soldier's motion relative to its facing (forward, lateral or backward).
void GetCurrentSpeed(AIController& ai);
/// Turns the soldier's stats canvas to the character's camera.
void UILookAtCharacter(AIController& ai, const Controller& character);

// ---- Damage ----

/// The attack type a bullet reports for a hit body part: "headshot" for the head, "bullet" otherwise.
std::string_view BulletAttackType(const BodyPartCollider& part);
/// One ray hit of a soldier's bullet: damage by the team rules, a push for rigid bodies, surface effects.
void CheckBulletRaycast(AIController& shooter, const platform::RaycastHit& hit, const platform::Vec3& direction);
/// The soldier's body after death: weapon dropped, items spawned, components stopped, ragdoll or death clip.
void DisableAllComponentsAfterDeath(AIController& ai);
/// The self-destruct timer and the corpse blip on the soldier's own object (or its ragdoll).
void AddRagdollScripts(AIController& ai);
void AddRagdollScripts(platform::SceneObject& ragdoll, AIController& ai);

}  // namespace AIHelper

PLATFORM_ENUM_NAMES(AIHelper::EnemyStates, "Waypoints", "Warning", "Attack", "FindAfterAttack")
PLATFORM_ENUM_NAMES(AIHelper::AttackTypes, "Bullets", "Rockets", "Fire", "Melee")
PLATFORM_ENUM_NAMES(AIHelper::CommunicationBetweenAIs, "CommunicateWithEachOther", "IndependentOpponents")
PLATFORM_ENUM_NAMES(AIHelper::OpponentsDetectionType, "Vision", "Hearing", "CloseRange", "All")
