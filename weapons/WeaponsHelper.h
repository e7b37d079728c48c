#pragma once
// Weapon records and enumerations shared by the weapon, the inventory, the character and the AI, and the
// weapon operations that several of them call (shot direction, bullet hits, tracers, impact effects).
//
// The numeric values of the enumerations are stored in designer data and never change. Records are plain
// designer data: the defaults below are what a new record holds before the designer's values are applied.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Helper.h"
#include "common/IKHelper.h"
#include "platform/animation/AnimationClip.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RaycastHit.h"

class AIController;
class Controller;
namespace CharacterHelper {
enum class CameraType;
}
class Surface;
class WeaponController;
namespace platform {
class Collider;
class LineStrip;
class Random;
class Transform;
}  // namespace platform

namespace WeaponsHelper {

enum class TypeOfAttack {
    Bullets = 0,
    Rockets = 1,
    GrenadeLauncher = 2,
    Flame = 3,
    Melee = 4,
    Grenade = 5,
    Minigun = 6
};

/// How bullets find their target: an instant ray, or a flying bullet object that hits on its own.
enum class ShootingMethod { Raycast = 0, InstantiateBullet = 1 };

/// Which crosshair pieces the HUD shows.
enum class CrosshairType { OnePart = 0, TwoParts = 1, FourParts = 2 };

/// The settings of one fire mode of a Bullets or Minigun attack (index 0 single fire, 1 automatic).
struct BulletsSettings {
    bool Active = true;                                    ///< the fire mode is available
    int weapon_damage = 0;                                 ///< damage of one hit in this mode. [Limit: -100 to 100]
    float RateOfShoot = 0.5f;                              ///< seconds between shots in this mode. [Limit: 0 to 10]
    float bulletsScatterX = 0.02f;                         ///< horizontal scatter in this mode. [Limit: 0 to 2]
    float bulletsScatterY = 0.02f;                         ///< vertical scatter in this mode. [Limit: 0 to 2]
    std::shared_ptr<const platform::Texture> attackImage;  ///< HUD picture of this mode

    static void Describe(auto& f) {
        f.Field("Active", &BulletsSettings::Active)
            .Field("weapon_damage", &BulletsSettings::weapon_damage)
            .Range(-100, 100)
            .Field("RateOfShoot", &BulletsSettings::RateOfShoot)
            .Range(0, 10)
            .Field("bulletsScatterX", &BulletsSettings::bulletsScatterX)
            .Range(0, 2)
            .Field("bulletsScatterY", &BulletsSettings::bulletsScatterY)
            .Range(0, 2)
            .Field("attackImage", &BulletsSettings::attackImage);
    }
};

using Clip = std::shared_ptr<const platform::AnimationClip>;
using Sound = std::shared_ptr<const platform::SoundClip>;
using Picture = std::shared_ptr<const platform::Texture>;
using Piece = std::shared_ptr<const platform::Sprite>;
using ObjectRef = platform::Handle<platform::SceneObject>;

/// One attack of a weapon (a gun's bullets, a launcher's rockets, a knife's strike, a flame, a grenade).
struct Attack {
    TypeOfAttack AttackType = TypeOfAttack::Bullets;                    ///< selects the attack routine
    Helper::RotationAxes barrelRotationAxes = Helper::RotationAxes::X;  ///< axis a minigun's Barrel spins about
    /// The two fire modes: 0 single, 1 automatic.
    std::vector<WeaponsHelper::BulletsSettings> BulletsSettings{WeaponsHelper::BulletsSettings{},
                                                                WeaponsHelper::BulletsSettings{}};
    ShootingMethod shootingMethod = ShootingMethod::Raycast;
    ObjectRef bulletPrefab;                    ///< template of the flying bullet (InstantiateBullet)
    Picture attackImage;                       ///< HUD picture of the current attack
    Picture mobileAttackButton;                ///< touch-controls icon; not read in play
    std::vector<Clip> fpAttacks{2};            ///< attack clips in first person
    std::vector<Clip> tpAttacks{2};            ///< attack clips in third person (whole body for melee and grenades)
    std::vector<Clip> tpCrouchAttacks{1};      ///< attack clips while crouching in third person
    std::vector<Clip> tdAttacks{2};            ///< attack clips in top-down
    Clip reloadAnimation;                      ///< its length times the reload
    float RateOfAttack = 0.5f;                 ///< seconds between two attacks. [Limit: 0 to 10]
    float bulletsScatterX = 0.02f;             ///< current horizontal scatter. [Limit: 0 to 0.2]
    float bulletsScatterY = 0.02f;             ///< current vertical scatter. [Limit: 0 to 0.2]
    float flightSpeed = 20.0f;                 ///< rockets and grenades. [Units: m/s] [Limit: 1 to 500]
    float GrenadeExplosionTime = 3.0f;         ///< fuse. [Units: s] [Limit: 0.1 to 30]
    float attackDistance = 50.0f;              ///< automatic attack fires within it. [Units: m] [Limit: 1 to 100]
    float CrosshairSize = 25.0f;               ///< side of each crosshair piece. [Units: px] [Limit: 10 to 200]
    float attackNoiseRadiusMultiplier = 2.0f;  ///< factor on the carrier's noise while attacking. [Limit: 1 to 20]
    float curAmmo = 12.0f;                     ///< shots in the magazine (Flame: seconds of fuel)
    float maxAmmo = 12.0f;                     ///< magazine capacity
    float inventoryAmmo = 24.0f;               ///< reserve outside the magazine
    float penetrationMultiplier = 1.0f;        ///< factor on a surface's penetration width
    int weapon_damage = 10;     ///< damage of one hit; Flame: per second of contact. [Limit: -100 to 100]
    int inspectorTab = 0;       ///< editing-tool state
    int currentBulletType = 0;  ///< fire mode of a Bullets attack: 0 single, 1 automatic
    /// Rest offsets of the five crosshair pieces: centre, the vertical pair, the horizontal pair. [Units: px]
    std::vector<platform::Vec2> crosshairPartsPositions{platform::Vec2{0, 0}, platform::Vec2{0, 30},
                                                        platform::Vec2{0, -30}, platform::Vec2{30, 0},
                                                        platform::Vec2{-30, 0}};
    std::vector<ObjectRef> TempMagazine;  ///< magazine copies made during reloads, and a loaded rocket
    ObjectRef magazine;                   ///< the magazine on the weapon; the projectile of launchers
    ObjectRef Barrel;                     ///< the minigun barrel that spins
    ObjectRef MuzzleFlash;                ///< template made at the muzzle on every shot
    ObjectRef Shell;                      ///< template of the spent case
    ObjectRef bulletTrail;                ///< template of the tracer from muzzle to hit
    ObjectRef AttackSpawnPoint;           ///< the muzzle: origin of shots, rockets and flame
    ObjectRef ShellPoint;                 ///< where spent cases appear
    ObjectRef Explosion;                  ///< template of the explosion of rockets and grenades
    /// Damage volume of Melee and Flame attacks; switched on only during a strike or while flame is fired.
    platform::Handle<platform::BoxCollider> AttackCollider;
    std::vector<ObjectRef> attackEffects;  ///< flame particle templates; rocket exhaust
    Sound AttackAudio;                     ///< sound of an attack (looped for Flame)
    Sound ReloadAudio;
    Sound NoAmmoShotAudio;                                    ///< click of an empty magazine
    Piece UpPart, DownPart, LeftPart, RightPart, MiddlePart;  ///< crosshair pieces
    CrosshairType sightType = CrosshairType::OnePart;
    bool StickToObject = false;          ///< a thrown grenade stays where it first touches
    bool autoAttack = false;             ///< fires by itself at opponents under the crosshair
    bool ExplodeWhenTouchGround = true;  ///< a grenade explodes on contact instead of by fuse
    bool showTrajectory = true;          ///< the grenade arc is drawn while aiming
    bool spawnShellsImmediately = true;  ///< a case is made at the shot (otherwise by an animation event)
    bool applyForce = true;              ///< the explosion pushes rigid bodies
    bool applyGravity = true;            ///< thrown grenades fall
    bool useTakeAnimation = true;        ///< a fresh grenade is taken with the take animation
    bool flashExplosion = false;         ///< a flash grenade
    std::string ammoName = "gun";        ///< ammunition kits with the same ammoType fill this attack

    static void Describe(auto& f) {
        f.Field("AttackType", &Attack::AttackType)
            .Field("barrelRotationAxes", &Attack::barrelRotationAxes)
            .Field("BulletsSettings", &Attack::BulletsSettings)
            .Field("shootingMethod", &Attack::shootingMethod)
            .Field("bulletPrefab", &Attack::bulletPrefab)
            .Field("attackImage", &Attack::attackImage)
            .Field("mobileAttackButton", &Attack::mobileAttackButton)
            .Field("fpAttacks", &Attack::fpAttacks)
            .Field("tpAttacks", &Attack::tpAttacks)
            .Field("tpCrouchAttacks", &Attack::tpCrouchAttacks)
            .Field("tdAttacks", &Attack::tdAttacks)
            .Field("reloadAnimation", &Attack::reloadAnimation)
            .Field("RateOfAttack", &Attack::RateOfAttack)
            .Range(0, 10)
            .Field("bulletsScatterX", &Attack::bulletsScatterX)
            .Range(0, 0.2)
            .Field("bulletsScatterY", &Attack::bulletsScatterY)
            .Range(0, 0.2)
            .Field("flightSpeed", &Attack::flightSpeed)
            .Range(1, 500)
            .Field("GrenadeExplosionTime", &Attack::GrenadeExplosionTime)
            .Range(0.1, 30)
            .Field("attackDistance", &Attack::attackDistance)
            .Range(1, 100)
            .Field("CrosshairSize", &Attack::CrosshairSize)
            .Range(10, 200)
            .Field("attackNoiseRadiusMultiplier", &Attack::attackNoiseRadiusMultiplier)
            .Range(1, 20)
            .Field("curAmmo", &Attack::curAmmo)
            .AtLeast(0)
            .Field("maxAmmo", &Attack::maxAmmo)
            .AtLeast(0)
            .Field("inventoryAmmo", &Attack::inventoryAmmo)
            .AtLeast(0)
            .Field("penetrationMultiplier", &Attack::penetrationMultiplier)
            .AtLeast(0)
            .Field("weapon_damage", &Attack::weapon_damage)
            .Range(-100, 100)
            .Field("inspectorTab", &Attack::inspectorTab)
            .Field("currentBulletType", &Attack::currentBulletType)
            .Range(0, 1)
            .Field("crosshairPartsPositions", &Attack::crosshairPartsPositions)
            .Field("TempMagazine", &Attack::TempMagazine)
            .Field("magazine", &Attack::magazine)
            .Field("Barrel", &Attack::Barrel)
            .Field("MuzzleFlash", &Attack::MuzzleFlash)
            .Field("Shell", &Attack::Shell)
            .Field("bulletTrail", &Attack::bulletTrail)
            .Field("AttackSpawnPoint", &Attack::AttackSpawnPoint)
            .Field("ShellPoint", &Attack::ShellPoint)
            .Field("Explosion", &Attack::Explosion)
            .Field("AttackCollider", &Attack::AttackCollider)
            .Field("attackEffects", &Attack::attackEffects)
            .Field("AttackAudio", &Attack::AttackAudio)
            .Field("ReloadAudio", &Attack::ReloadAudio)
            .Field("NoAmmoShotAudio", &Attack::NoAmmoShotAudio)
            .Field("UpPart", &Attack::UpPart)
            .Field("DownPart", &Attack::DownPart)
            .Field("LeftPart", &Attack::LeftPart)
            .Field("RightPart", &Attack::RightPart)
            .Field("MiddlePart", &Attack::MiddlePart)
            .Field("sightType", &Attack::sightType)
            .Field("StickToObject", &Attack::StickToObject)
            .Field("autoAttack", &Attack::autoAttack)
            .Field("ExplodeWhenTouchGround", &Attack::ExplodeWhenTouchGround)
            .Field("showTrajectory", &Attack::showTrajectory)
            .Field("spawnShellsImmediately", &Attack::spawnShellsImmediately)
            .Field("applyForce", &Attack::applyForce)
            .Field("applyGravity", &Attack::applyGravity)
            .Field("useTakeAnimation", &Attack::useTakeAnimation)
            .Field("flashExplosion", &Attack::flashExplosion)
            .Field("ammoName", &Attack::ammoName);
    }
};

/// Hand animations of a weapon.
struct WeaponAnimation {
    Clip idle;
    Clip take;    ///< taking the weapon out; its length times the take
    Clip fpWalk;  ///< walking; also the run clip while aiming
    Clip fpRun;

    static void Describe(auto& f) {
        f.Field("idle", &WeaponAnimation::idle)
            .Field("take", &WeaponAnimation::take)
            .Field("fpWalk", &WeaponAnimation::fpWalk)
            .Field("fpRun", &WeaponAnimation::fpRun);
    }
};

/// How the weapon and both hands are placed in one settings slot. Positions and rotations are local to the
/// right hand (weapon) and to the weapon (hand targets); rotations are Euler degrees. The four hand-target
/// groups are the states "Norm", "Crouch", "Aim" and "Wall".
struct WeaponInfo {
    platform::Vec3 SaveTime{0.0f};        ///< when the record was last adjusted: time of day
    platform::Vec3 SaveDate{0.0f};        ///< day, month, year
    bool HasTime = false;                 ///< the record has been adjusted
    bool disableIkInNormalState = false;  ///< hands follow the animation, not IK, while standing
    bool disableIkInCrouchState = false;  ///< the same while crouching
    bool disableElbowIK = true;           ///< elbow hints are not used

    platform::Vec3 WeaponSize{0.0f};  ///< local scale in the hand; zero keeps the weapon's own
    platform::Vec3 WeaponPosition{0.0f};
    platform::Vec3 WeaponRotation{0.0f};

    platform::Vec3 RightHandPosition{0.0f}, LeftHandPosition{0.0f};
    platform::Vec3 RightHandRotation{0.0f}, LeftHandRotation{0.0f};
    platform::Vec3 RightCrouchHandPosition{0.0f}, LeftCrouchHandPosition{0.0f};
    platform::Vec3 RightCrouchHandRotation{0.0f}, LeftCrouchHandRotation{0.0f};
    platform::Vec3 RightAimPosition{0.0f}, LeftAimPosition{0.0f};
    platform::Vec3 RightAimRotation{0.0f}, LeftAimRotation{0.0f};
    platform::Vec3 RightElbowPosition{0.0f}, LeftElbowPosition{0.0f};
    platform::Vec3 RightHandWallPosition{0.0f}, LeftHandWallPosition{0.0f};
    platform::Vec3 RightHandWallRotation{0.0f}, LeftHandWallRotation{0.0f};

    float FingersRightX = 0, FingersLeftX = 0, FingersRightY = 0, FingersLeftY = 0, FingersRightZ = 0,
          FingersLeftZ = 0;  ///< finger bend per hand and axis. [Units: degrees]
    float ThumbRightX = 0, ThumbLeftX = 0, ThumbRightY = 0, ThumbLeftY = 0, ThumbRightZ = 0, ThumbLeftZ = 0;

    /// Grenade timing per view: seconds in the hand, seconds before a new one is made.
    float timeInHand_FPS = 2.0f, timeBeforeCreating_FPS = 1.0f;
    float timeInHand_TPS = 2.0f, timeBeforeCreating_TPS = 1.0f;

    /// Every field of from, the two "disable IK" flags included: a working copy keeps the designer's choice of
    /// animation-driven hands.
    void Clone(const WeaponInfo& from);
    /// The four vectors of from's state named by state into this record's normal state (crouch, aim, wall
    /// likewise), then the weapon placement. An unknown state copies only the placement. CloneToNorm with
    /// "Norm" also copies disableIkInNormalState, CloneToCrouch with "Crouch" disableIkInCrouchState.
    void CloneToNorm(const WeaponInfo& from, std::string_view state);
    void CloneToCrouch(const WeaponInfo& from, std::string_view state);
    void CloneToAim(const WeaponInfo& from, std::string_view state);
    void CloneToWall(const WeaponInfo& from, std::string_view state);
    /// WeaponSize, WeaponPosition, WeaponRotation.
    void WeaponClone(const WeaponInfo& from);
    /// disableElbowIK and both elbow hints.
    void ElbowsClone(const WeaponInfo& from);
    /// The twelve finger and thumb values.
    void FingersClone(const WeaponInfo& from);

    static void Describe(auto& f) {
        f.Field("SaveTime", &WeaponInfo::SaveTime)
            .Field("SaveDate", &WeaponInfo::SaveDate)
            .Field("HasTime", &WeaponInfo::HasTime)
            .Field("disableIkInNormalState", &WeaponInfo::disableIkInNormalState)
            .Field("disableIkInCrouchState", &WeaponInfo::disableIkInCrouchState)
            .Field("disableElbowIK", &WeaponInfo::disableElbowIK)
            .Field("WeaponSize", &WeaponInfo::WeaponSize)
            .Field("WeaponPosition", &WeaponInfo::WeaponPosition)
            .Field("WeaponRotation", &WeaponInfo::WeaponRotation)
            .Field("RightHandPosition", &WeaponInfo::RightHandPosition)
            .Field("LeftHandPosition", &WeaponInfo::LeftHandPosition)
            .Field("RightHandRotation", &WeaponInfo::RightHandRotation)
            .Field("LeftHandRotation", &WeaponInfo::LeftHandRotation)
            .Field("RightCrouchHandPosition", &WeaponInfo::RightCrouchHandPosition)
            .Field("LeftCrouchHandPosition", &WeaponInfo::LeftCrouchHandPosition)
            .Field("RightCrouchHandRotation", &WeaponInfo::RightCrouchHandRotation)
            .Field("LeftCrouchHandRotation", &WeaponInfo::LeftCrouchHandRotation)
            .Field("RightAimPosition", &WeaponInfo::RightAimPosition)
            .Field("LeftAimPosition", &WeaponInfo::LeftAimPosition)
            .Field("RightAimRotation", &WeaponInfo::RightAimRotation)
            .Field("LeftAimRotation", &WeaponInfo::LeftAimRotation)
            .Field("RightElbowPosition", &WeaponInfo::RightElbowPosition)
            .Field("LeftElbowPosition", &WeaponInfo::LeftElbowPosition)
            .Field("RightHandWallPosition", &WeaponInfo::RightHandWallPosition)
            .Field("LeftHandWallPosition", &WeaponInfo::LeftHandWallPosition)
            .Field("RightHandWallRotation", &WeaponInfo::RightHandWallRotation)
            .Field("LeftHandWallRotation", &WeaponInfo::LeftHandWallRotation)
            .Field("FingersRightX", &WeaponInfo::FingersRightX)
            .Field("FingersLeftX", &WeaponInfo::FingersLeftX)
            .Field("FingersRightY", &WeaponInfo::FingersRightY)
            .Field("FingersLeftY", &WeaponInfo::FingersLeftY)
            .Field("FingersRightZ", &WeaponInfo::FingersRightZ)
            .Field("FingersLeftZ", &WeaponInfo::FingersLeftZ)
            .Field("ThumbRightX", &WeaponInfo::ThumbRightX)
            .Field("ThumbLeftX", &WeaponInfo::ThumbLeftX)
            .Field("ThumbRightY", &WeaponInfo::ThumbRightY)
            .Field("ThumbLeftY", &WeaponInfo::ThumbLeftY)
            .Field("ThumbRightZ", &WeaponInfo::ThumbRightZ)
            .Field("ThumbLeftZ", &WeaponInfo::ThumbLeftZ)
            .Field("timeInHand_FPS", &WeaponInfo::timeInHand_FPS)
            .AtLeast(0)
            .Field("timeBeforeCreating_FPS", &WeaponInfo::timeBeforeCreating_FPS)
            .Field("timeInHand_TPS", &WeaponInfo::timeInHand_TPS)
            .AtLeast(0)
            .Field("timeBeforeCreating_TPS", &WeaponInfo::timeBeforeCreating_TPS);
    }
};

/// The ten hand-target objects made under the weapon: the current targets, the aim, crouch and wall poses,
/// and the elbow hints.
struct IKObjects {
    ObjectRef RightObject, LeftObject;
    ObjectRef RightAimObject, LeftAimObject;
    ObjectRef RightCrouchObject, LeftCrouchObject;
    ObjectRef RightWallObject, LeftWallObject;
    ObjectRef RightElbowObject, LeftElbowObject;

    static void Describe(auto& f) {
        f.Field("RightObject", &IKObjects::RightObject)
            .Field("LeftObject", &IKObjects::LeftObject)
            .Field("RightAimObject", &IKObjects::RightAimObject)
            .Field("LeftAimObject", &IKObjects::LeftAimObject)
            .Field("RightCrouchObject", &IKObjects::RightCrouchObject)
            .Field("LeftCrouchObject", &IKObjects::LeftCrouchObject)
            .Field("RightWallObject", &IKObjects::RightWallObject)
            .Field("LeftWallObject", &IKObjects::LeftWallObject)
            .Field("RightElbowObject", &IKObjects::RightElbowObject)
            .Field("LeftElbowObject", &IKObjects::LeftElbowObject);
    }
};

/// Maps a character tag to the WeaponInfos index used in each view.
struct IKSlot {
    int fpsSettingsSlot = 0;
    int tpsSettingsSlot = 0;
    int tdsSettingsSlot = 0;
    int currentTag = 0;  ///< the character tag this entry applies to

    static void Describe(auto& f) {
        f.Field("fpsSettingsSlot", &IKSlot::fpsSettingsSlot)
            .Field("tpsSettingsSlot", &IKSlot::tpsSettingsSlot)
            .Field("tdsSettingsSlot", &IKSlot::tdsSettingsSlot)
            .Field("currentTag", &IKSlot::currentTag);
    }
};

/// One entry of an inventory slot as designers fill it.
struct WeaponSlotInInventory {
    ObjectRef weapon;         ///< the weapon's template, or none
    bool fistAttack = false;  ///< the entry stands for bare hands

    static void Describe(auto& f) {
        f.Field("weapon", &WeaponSlotInInventory::weapon).Field("fistAttack", &WeaponSlotInInventory::fistAttack);
    }
};

/// Carried by content for compatibility; no gameplay reads it.
struct GrenadeSlot {
    ObjectRef Grenade;
    int grenadeAmmo = 0;
    platform::Handle<::WeaponController> GrenadeScript;

    static void Describe(auto& f) {
        f.Field("Grenade", &GrenadeSlot::Grenade)
            .Field("grenadeAmmo", &GrenadeSlot::grenadeAmmo)
            .AtLeast(0)
            .Field("GrenadeScript", &GrenadeSlot::GrenadeScript);
    }
};

/// Carried by content for compatibility; no gameplay reads it.
struct GrenadeParameters {
    float GrenadeSpeed = 20.0f;
    float GrenadeExplosionTime = 3.0f;
    bool ExplodeWhenTouchGround = false;
    ObjectRef GrenadeExplosion;
    Sound ThrowAudio;
    Clip GrenadeThrow_FPS;
    Clip GrenadeThrow_TPS_TDS;

    static void Describe(auto& f) {
        f.Field("GrenadeSpeed", &GrenadeParameters::GrenadeSpeed)
            .AtLeast(0)
            .Field("GrenadeExplosionTime", &GrenadeParameters::GrenadeExplosionTime)
            .AtLeast(0)
            .Field("ExplodeWhenTouchGround", &GrenadeParameters::ExplodeWhenTouchGround)
            .Field("GrenadeExplosion", &GrenadeParameters::GrenadeExplosion)
            .Field("ThrowAudio", &GrenadeParameters::ThrowAudio)
            .Field("GrenadeThrow_FPS", &GrenadeParameters::GrenadeThrow_FPS)
            .Field("GrenadeThrow_TPS_TDS", &GrenadeParameters::GrenadeThrow_TPS_TDS);
    }
};

// ======== Operations ========

/// Chooses the WeaponInfos index for a character tag and view from the weapon's IkSlots: the first entry with
/// that tag, else the first entry (third person then always takes tpsSettingsSlot, even when emulating
/// top-down). A view outside the three, or a weapon without IkSlots, leaves the index unchanged.
void SetHandsSettingsSlot(int& settingsSlotIndex, int tag, CharacterHelper::CameraType cameraType,
                          const WeaponController& weaponController);

/// Puts a weapon in the hand: local scale (unless WeaponSize is zero), position and Euler rotation.
void PlaceWeapon(const WeaponInfo& weaponInfo, platform::Transform& target);
/// Re-places the weapon and its hand targets from the current settings slot: which hand poses the record has
/// (IKHelper::CheckIK), the hand targets on the stance's pose (IKHelper::PlaceAllIKObjects), then the weapon in
/// the hand, and the scatter for the aim state.
void SetWeaponPositions(WeaponController& weaponController, bool placeAll, platform::SceneObject* dirObj);
/// Aiming is possible: always for a remote weapon; never in top-down, while paused or with the camera
/// pushed in by a wall.
bool CanAim(bool isMultiplayerWeapon, const Controller& controller);
/// Swaps the run clip ("_WeaponRun") and sets "RunAnimationMultiplier"; with resetAnimationSpeed also
/// "AimAnimationSpeed" (0 restarts layer 1's "Idle").
void ReplaceRunAnimation(Controller& controller, const Clip& animation, float speedMultiplier, bool resetAnimationSpeed,
                         float aimAnimationMultiplier);

/// First-person hand sway of the weapon's frame: captures the hand targets' rest pose once per take (first
/// person, idle, weapon taken), then, while the camera turns, swings the targets after the turn by up to
/// 6 + 0.3 x weaponWeight degrees and 0.1 m, falling back to rest about five frames after the turning stops.
void SmoothWeaponMovement(WeaponController& weaponController);
/// Records a hand target's rest pose: local Euler x and y (in -180 to 180) and local y and z, as start and
/// current; sets firstTake.
void SetHand(IKHelper::HandsPositions& handsPositions, const platform::Transform& ikHandle, bool& firstTake);
/// One sway step of a hand target after the camera's turn this frame (mouseDelta). Nothing happens in a frame
/// without time (paused), and no value that is not a finite number is ever kept or written.
void CalculateHandPosition(IKHelper::HandsPositions& handsPositions, platform::Transform& ikHandle,
                           const WeaponController& weaponController, float rotationLimit, float positionLimit,
                           float speed, float& timer, float setValue);

/// One bullet's ray before it is cast: where it starts, where it goes, and what a miss aims at.
struct ShotRay {
    platform::RayQuery ray;
    platform::Vec3 missForward{0.0f};  ///< a miss lands 100 m along this from the muzzle
    bool topDown = false;              ///< a top-down shot: a miss draws nothing
};
/// Draws the scatter of one bullet and fills its ray in the view's mode (muzzle, top-down or camera); sets
/// the weapon's attackDirection. False without a muzzle.
bool AimShot(WeaponController& script, ShotRay& shot);
/// The target point of a ray that hit nothing: the hit is emptied and its point set 100 m ahead of the
/// muzzle with a fresh scatter. False for a top-down shot.
bool MissPoint(WeaponController& script, const ShotRay& shot, platform::RaycastHit& raycastHit);
/// Whether a usable target point exists for the weapon's next bullet, with a fresh scatter draw. Fills
/// raycastHit (emptied, with only its point set, when the ray found nothing), isHit and the weapon's
/// attackDirection.
bool UpdateAttackDirection(WeaponController& script, platform::RaycastHit& raycastHit, bool& isHit);

/// One bullet hit: damage by bone through the body-part colliders and the team rules, blood, rockets in
/// flight detonated, force on rigid bodies, sparks and decals on surfaces, ricochet and penetration.
void CheckBulletRaycast(const platform::RaycastHit& raycastHit, WeaponController& weaponController);

/// The start velocity of a thrown or launched grenade from startPosition by the carrier's view: a locked
/// top-down camera solves for the cursor point (reached after 10 m of flight time), a free top-down one throws
/// along the camera's up, first person along the camera, third person along the camera (a thrown grenade
/// without aim, outside the all-directions movement, along the character's facing; preview: always the
/// camera). [Units: m/s]
platform::Vec3 GrenadeStartVelocity(const WeaponController& weapon, const platform::Vec3& startPosition, bool preview);
/// Draws the arc a grenade would fly from startPoint (enable), faint at the hand and solid at its end, cut
/// at the first point that touches a collider; or fades it out and switches it off (not enable).
/// characterTransform is not read.
void ShowGrenadeTrajectory(bool enable, const platform::Transform& startPoint, platform::LineStrip* lineRenderer,
                           const ::Controller& controller, const WeaponController& weaponController,
                           const platform::Transform* characterTransform);
void CheckBulletRaycast(platform::Collider* collider, const platform::Vec3& point, const platform::Vec3& normal,
                        WeaponController& weaponController);
/// The hit processing itself; isPenetration and isRicochet allow the continuations (never for a hit found by
/// a continuation).
void CheckBulletRaycast(platform::SceneObject* targetGameObject, const platform::Vec3& hitPoint,
                        const platform::Vec3& hitNormal, WeaponController& weaponController, bool isPenetration,
                        bool isRicochet);
/// The reflected continuation of a grazing bullet.
void BulletRicochet(const platform::Vec3& hitPoint, const platform::Vec3& hitNormal, WeaponController& weaponController,
                    const Surface& surface);
/// The continuation of a bullet through a surface up to its penetration width.
void BulletPenetration(const Surface& surface, WeaponController& weaponController, const platform::Vec3& hitPoint);

/// A flying bullet of a player weapon from start towards target.
platform::SceneObject* InstantiateBullet(WeaponController& weaponController, const platform::Vec3& startPoint,
                                         const platform::Vec3& targetPoint);
/// A flying bullet of an AI soldier's first attack.
platform::SceneObject* InstantiateBullet(AIController& aiController, const platform::Vec3& startPoint,
                                         const platform::Vec3& targetPoint);
/// The common bullet maker: the template at start facing target, active and hidden from the listing.
platform::SceneObject* InstantiateBullet(const platform::SceneObject* bulletPrefab, const platform::Vec3& startPoint,
                                         const platform::Vec3& targetPoint, float speed, float damage,
                                         const Picture& weaponImage, platform::SceneObject* directionObject,
                                         Controller* characterOwner, AIController* aiOwner);
/// A tracer from start to target.
platform::SceneObject* CreateTrail(const platform::Vec3& startPoint, const platform::Vec3& targetPoint,
                                   const platform::SceneObject* trailPrefab);
/// Impact sparks of the surface (and its impact sound on the parent); returns the sparks' object.
platform::SceneObject* CreateSparks(const Surface& surface, const platform::Vec3& position,
                                    const platform::Quat& rotation, platform::SceneObject* parent);
/// The surface's bullet-hole decal.
platform::SceneObject* CreateHitPoint(const Surface& surface, const platform::Vec3& position,
                                      const platform::Quat& rotation, platform::SceneObject* parent);
/// A blood decal projector with a texture picked uniformly from bloodHoles; none with an empty list.
platform::SceneObject* CreateBlood(const platform::SceneObject* bloodProjector, const platform::Vec3& position,
                                   const platform::Quat& rotation, platform::SceneObject* parent,
                                   const std::vector<Picture>& bloodHoles);
/// The same, recorded in the soldier's bloodMarkersOnBody.
platform::SceneObject* CreateBlood(AIController& aiController, const platform::SceneObject* bloodProjector,
                                   const platform::Vec3& position, const platform::Quat& rotation,
                                   platform::SceneObject* parent, const std::vector<Picture>& bloodHoles);
/// One extra hit effect picked uniformly from effects.
void InstantiateAdditionalBloodEffects(const std::vector<ObjectRef>& effects, const platform::Vec3& position,
                                       const platform::Quat& rotation, platform::SceneObject* parent);
/// Spins a minigun's barrel by its current speed.
void MinigunBarrelRotation(WeaponController& weaponController);
/// A random index into the clips that differs from lastAttackAnimationIndex when there are two or more (a
/// draw equal to the last steps to the next, wrapping to 0); updates lastAttackAnimationIndex. -1 for an
/// empty list.
int GetRandomIndex(const std::vector<Clip>& animations, int& lastAttackAnimationIndex, platform::Random& random);
/// The clip switches the melee damage volume itself (it has "MeleeColliders" events).
bool HasAnimationCollidersEvent(const platform::AnimationClip* animationClip);

}  // namespace WeaponsHelper

namespace IKHelper {

/// Which hand poses a placement record has: a pose counts when any of its four vectors (right and left
/// position and rotation) is non-zero; the elbows when either elbow position is. The normal pose decides
/// CanUseIK.
void CheckIK(bool& CanUseElbowIK, bool& CanUseIK, bool& CanUseAimIK, bool& CanUseWallIK, bool& CanUseCrouchIK,
             const WeaponsHelper::WeaponInfo& weaponInfo);
/// The start of a hand transition: the right hand target goes under the carrier's upper body at rightPosition,
/// turned as the right hand bone with the character's hand correction (the left target likewise for a
/// one-handed weapon, with the correction negated), and the start rotation is recorded. Without a right hand
/// target or an upper body nothing moves.
void ConvertIKPosition(const platform::Vec3& leftPosition, const platform::Vec3& rightPosition,
                       WeaponController& weaponController);

}  // namespace IKHelper

PLATFORM_ENUM_NAMES(WeaponsHelper::TypeOfAttack, "Bullets", "Rockets", "GrenadeLauncher", "Flame", "Melee", "Grenade",
                    "Minigun")
PLATFORM_ENUM_NAMES(WeaponsHelper::ShootingMethod, "Raycast", "InstantiateBullet")
PLATFORM_ENUM_NAMES(WeaponsHelper::CrosshairType, "OnePart", "TwoParts", "FourParts")
