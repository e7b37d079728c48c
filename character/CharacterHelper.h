#pragma once
// Records and helpers of the player character: the views and movement types, speeds, camera settings, body
// offsets and bones, kits, carried weapons and inventory slots. All records are designer data with defaults;
// angles are degrees and distances metres unless a field says otherwise. An allowed range ([Limit: ...]) is
// the span designers set the value within; the code does not clamp it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Helper.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "weapons/WeaponsHelper.h"

class Controller;
class InventoryManager;
class SpawnZone;
class Surface;

namespace platform {
class AnimationStateMachine;
class CapsuleMover;
class Collider;
class SoundSource;
struct RaycastHit;
}  // namespace platform

namespace CharacterHelper {

enum class CameraType { ThirdPerson = 0, FirstPerson = 1, TopDown = 2 };

enum class MovementType {
    Standard = 0,       ///< the character turns to where it walks
    AllDirections = 1,  ///< the character faces the camera and steps sideways and backwards
};

/// Ground speeds of one view. [Units: m/s] unless noted.
struct Speeds {
    float NormForwardSpeed = 4.0f;
    float NormBackwardSpeed = 3.0f;
    float NormLateralSpeed = 3.0f;
    float RunForwardSpeed = 8.0f;
    float RunBackwardSpeed = 6.0f;
    float RunLateralSpeed = 6.0f;
    float CrouchForwardSpeed = 2.0f;
    float CrouchBackwardSpeed = 1.5f;
    float CrouchLateralSpeed = 1.5f;
    float JumpSpeed = 50.0f;  ///< how fast the jump rises. [Limit: 10 to 100]
    float JumpHeight = 2.0f;  ///< [Units: m] [Limit: 1 to 20]

    static void Describe(auto& f) {
        f.Field("NormForwardSpeed", &Speeds::NormForwardSpeed)
            .AtLeast(0)
            .Field("NormBackwardSpeed", &Speeds::NormBackwardSpeed)
            .AtLeast(0)
            .Field("NormLateralSpeed", &Speeds::NormLateralSpeed)
            .AtLeast(0)
            .Field("RunForwardSpeed", &Speeds::RunForwardSpeed)
            .AtLeast(0)
            .Field("RunBackwardSpeed", &Speeds::RunBackwardSpeed)
            .AtLeast(0)
            .Field("RunLateralSpeed", &Speeds::RunLateralSpeed)
            .AtLeast(0)
            .Field("CrouchForwardSpeed", &Speeds::CrouchForwardSpeed)
            .AtLeast(0)
            .Field("CrouchBackwardSpeed", &Speeds::CrouchBackwardSpeed)
            .AtLeast(0)
            .Field("CrouchLateralSpeed", &Speeds::CrouchLateralSpeed)
            .AtLeast(0)
            .Field("JumpSpeed", &Speeds::JumpSpeed)
            .Range(10, 100)
            .Field("JumpHeight", &Speeds::JumpHeight)
            .Range(1, 20);
    }
};

/// Head bobbing of the aiming view.
struct BobbingValues {
    bool useCommonParameters = true;
    Helper::RotationAxes bobbingRotationAxis = Helper::RotationAxes::Z;
    float bobbingAmplitude = 0.7f;  ///< [Limit: 0 to 2]
    float bobbingDuration = 1.3f;   ///< [Units: s] [Limit: 0 to 5]

    static void Describe(auto& f) {
        f.Field("useCommonParameters", &BobbingValues::useCommonParameters)
            .Field("bobbingRotationAxis", &BobbingValues::bobbingRotationAxis)
            .Field("bobbingAmplitude", &BobbingValues::bobbingAmplitude)
            .Range(0, 2)
            .Field("bobbingDuration", &BobbingValues::bobbingDuration)
            .Range(0, 5);
    }
};

/// Look, aim and view settings of the character. Sensitivities: [Limit: 1 to 20]. Pitch limits: min
/// [Limit: -90 to 0], max [Limit: 0 to 90].
struct CameraParameters {
    float tpAimDepth = 40.0f;  ///< field of view while aiming deeply, third person. [Limit: 10 to 60]
    float fpAimDepth = 40.0f;  ///< the same in first person. [Limit: 10 to 60]
    float tpXMouseSensitivity = 10.0f;
    float tpYMouseSensitivity = 10.0f;
    float tpAimXMouseSensitivity = 5.0f;
    float tpAimYMouseSensitivity = 5.0f;
    float tpXLimitMin = -40.0f;
    float tpXLimitMax = 80.0f;
    float tpSmoothX = 0.05f;  ///< smoothing time. [Units: s] [Limit: 0.01 to 0.5]
    float tpSmoothY = 0.1f;   ///< [Units: s] [Limit: 0.01 to 0.5]
    float tdSmoothX = 0.1f;   ///< [Units: s] [Limit: 0.01 to 0.5]
    float fpAimXMouseSensitivity = 5.0f;
    float fpAimYMouseSensitivity = 5.0f;
    float fpXMouseSensitivity = 10.0f;
    float fpYMouseSensitivity = 10.0f;
    float fpXSmooth = 3.0f;  ///< [Limit: 0.1 to 5]
    float fpYSmooth = 3.0f;  ///< [Limit: 0.1 to 5]
    float fpXLimitMin = -80.0f;
    float fpXLimitMax = 80.0f;
    float tdXLimitMin = -30.0f;
    float tdXLimitMax = 40.0f;
    float tdXMouseSensitivity = 10.0f;
    float shootingAngleCorrection = 0.0f;  ///< correction of the aim angle. [Limit: -20 to 20]
    float switchCameraSpeed = 10.0f;       ///< speed of the change between views
    bool activeFP = true;                  ///< the character may use first person
    bool activeTP = true;                  ///< ... third person
    bool activeTD = true;                  ///< ... top-down
    bool lockCamera = false;               ///< top-down camera fixed above the character
    bool lookAtCursor = false;             ///< with a fixed top-down camera, the character turns to the cursor
    bool alwaysTDAim = true;               ///< top-down view always in aiming pose
    bool alwaysTPAimMode = false;          ///< third-person view always in aiming pose
    std::shared_ptr<const platform::Sprite> CursorImage;  ///< cursor picture of the top-down view
    BobbingValues bobbingValues;

    static void Describe(auto& f) {
        f.Field("tpAimDepth", &CameraParameters::tpAimDepth)
            .Range(10, 60)
            .Field("fpAimDepth", &CameraParameters::fpAimDepth)
            .Range(10, 60)
            .Field("tpXMouseSensitivity", &CameraParameters::tpXMouseSensitivity)
            .Field("tpYMouseSensitivity", &CameraParameters::tpYMouseSensitivity)
            .Field("tpAimXMouseSensitivity", &CameraParameters::tpAimXMouseSensitivity)
            .Field("tpAimYMouseSensitivity", &CameraParameters::tpAimYMouseSensitivity)
            .Field("tpXLimitMin", &CameraParameters::tpXLimitMin)
            .Field("tpXLimitMax", &CameraParameters::tpXLimitMax)
            .Field("tpSmoothX", &CameraParameters::tpSmoothX)
            .Range(0.01, 0.5)
            .Field("tpSmoothY", &CameraParameters::tpSmoothY)
            .Range(0.01, 0.5)
            .Field("tdSmoothX", &CameraParameters::tdSmoothX)
            .Range(0.01, 0.5)
            .Field("fpAimXMouseSensitivity", &CameraParameters::fpAimXMouseSensitivity)
            .Field("fpAimYMouseSensitivity", &CameraParameters::fpAimYMouseSensitivity)
            .Field("fpXMouseSensitivity", &CameraParameters::fpXMouseSensitivity)
            .Field("fpYMouseSensitivity", &CameraParameters::fpYMouseSensitivity)
            .Field("fpXSmooth", &CameraParameters::fpXSmooth)
            .Range(0.1, 5)
            .Field("fpYSmooth", &CameraParameters::fpYSmooth)
            .Range(0.1, 5)
            .Field("fpXLimitMin", &CameraParameters::fpXLimitMin)
            .Field("fpXLimitMax", &CameraParameters::fpXLimitMax)
            .Field("tdXLimitMin", &CameraParameters::tdXLimitMin)
            .Field("tdXLimitMax", &CameraParameters::tdXLimitMax)
            .Field("tdXMouseSensitivity", &CameraParameters::tdXMouseSensitivity)
            .Field("shootingAngleCorrection", &CameraParameters::shootingAngleCorrection)
            .Range(-20, 20)
            .Field("switchCameraSpeed", &CameraParameters::switchCameraSpeed)
            .AtLeast(0)
            .Field("activeFP", &CameraParameters::activeFP)
            .Field("activeTP", &CameraParameters::activeTP)
            .Field("activeTD", &CameraParameters::activeTD)
            .Field("lockCamera", &CameraParameters::lockCamera)
            .Field("lookAtCursor", &CameraParameters::lookAtCursor)
            .Field("alwaysTDAim", &CameraParameters::alwaysTDAim)
            .Field("alwaysTPAimMode", &CameraParameters::alwaysTPAimMode)
            .Field("CursorImage", &CameraParameters::CursorImage)
            .Field("bobbingValues", &CameraParameters::bobbingValues);
    }
};

/// Offsets of the camera rig in each view. [Units: m] for offsets and distances, degrees for angles.
struct CameraOffset {
    float tpCameraOffsetX = 0.0f;  ///< third-person side offset
    float tpCameraOffsetY = 0.0f;  ///< third-person height offset
    float normCameraOffsetX = 0.0f;
    float normCameraOffsetY = 0.0f;
    float normDistance = 0.0f;  ///< third-person distance when not aiming
    float aimCameraOffsetX = 0.0f;
    float aimCameraOffsetY = 0.0f;
    float aimDistance = 0.0f;  ///< third-person distance while aiming
    float tdCameraOffsetX = 0.0f;
    float tdCameraOffsetY = 0.0f;
    float tdLockCameraOffsetX = 0.0f;
    float tdLockCameraOffsetY = 0.0f;
    float tdLockCameraAngle = 90.0f;    ///< pitch of the fixed top-down camera
    platform::Vec3 cameraObjPos{0.0f};  ///< first-person camera position relative to the head
    platform::Vec3 cameraObjRot{0.0f};  ///< first-person camera rotation relative to the head (Euler)
    platform::Vec3 aimCameraObjPos{0.0f};
    platform::Vec3 aimCameraObjRot{0.0f};
    float changeCameraSpeed = 10.0f;  ///< speed of offset and distance changes
    float TDLockCameraDistance = 0.0f;
    float TD_Distance = 0.0f;
    float Distance = 0.0f;       ///< current third-person distance
    float TopDownAngle = 80.0f;  ///< pitch of the free top-down camera

    static void Describe(auto& f) {
        f.Field("tpCameraOffsetX", &CameraOffset::tpCameraOffsetX)
            .Field("tpCameraOffsetY", &CameraOffset::tpCameraOffsetY)
            .Field("normCameraOffsetX", &CameraOffset::normCameraOffsetX)
            .Field("normCameraOffsetY", &CameraOffset::normCameraOffsetY)
            .Field("normDistance", &CameraOffset::normDistance)
            .Field("aimCameraOffsetX", &CameraOffset::aimCameraOffsetX)
            .Field("aimCameraOffsetY", &CameraOffset::aimCameraOffsetY)
            .Field("aimDistance", &CameraOffset::aimDistance)
            .Field("tdCameraOffsetX", &CameraOffset::tdCameraOffsetX)
            .Field("tdCameraOffsetY", &CameraOffset::tdCameraOffsetY)
            .Field("tdLockCameraOffsetX", &CameraOffset::tdLockCameraOffsetX)
            .Field("tdLockCameraOffsetY", &CameraOffset::tdLockCameraOffsetY)
            .Field("tdLockCameraAngle", &CameraOffset::tdLockCameraAngle)
            .Field("cameraObjPos", &CameraOffset::cameraObjPos)
            .Field("cameraObjRot", &CameraOffset::cameraObjRot)
            .Field("aimCameraObjPos", &CameraOffset::aimCameraObjPos)
            .Field("aimCameraObjRot", &CameraOffset::aimCameraObjRot)
            .Field("changeCameraSpeed", &CameraOffset::changeCameraSpeed)
            .AtLeast(0)
            .Field("TDLockCameraDistance", &CameraOffset::TDLockCameraDistance)
            .Field("TD_Distance", &CameraOffset::TD_Distance)
            .Field("Distance", &CameraOffset::Distance)
            .Field("TopDownAngle", &CameraOffset::TopDownAngle);
    }
};

/// Body offsets of the character's skeleton.
struct CharacterOffset {
    platform::Vec3 directionObjRotation{0.0f};       ///< local Euler angles given to the body direction marker
    platform::Vec3 handsDirectionObjRotation{0.0f};  ///< local Euler angles given to the hands direction marker
    float xRotationOffset = 0.0f;                    ///< correction angles of the upper body
    float yRotationOffset = 0.0f;
    float zRotationOffset = 0.0f;
    /// The capsule's centre sits this far from the object's origin, negated. [Units: m]
    float CharacterHeight = -0.51f;
    std::string SaveTime;  ///< when the designer last saved the offsets; no effect in play
    std::string SaveDate;
    bool HasTime = false;

    static void Describe(auto& f) {
        f.Field("directionObjRotation", &CharacterOffset::directionObjRotation)
            .Field("handsDirectionObjRotation", &CharacterOffset::handsDirectionObjRotation)
            .Field("xRotationOffset", &CharacterOffset::xRotationOffset)
            .Field("yRotationOffset", &CharacterOffset::yRotationOffset)
            .Field("zRotationOffset", &CharacterOffset::zRotationOffset)
            .Field("CharacterHeight", &CharacterOffset::CharacterHeight)
            .Field("SaveTime", &CharacterOffset::SaveTime)
            .Field("SaveDate", &CharacterOffset::SaveDate)
            .Field("HasTime", &CharacterOffset::HasTime);
    }
};

/// Bones of the character's skeleton (their objects; the transform is each object's).
struct BodyObjects {
    platform::Handle<platform::SceneObject> RightHand;
    platform::Handle<platform::SceneObject> LeftHand;
    platform::Handle<platform::SceneObject> TopBody;
    platform::Handle<platform::SceneObject> Head;
    platform::Handle<platform::SceneObject> Hips;
    platform::Handle<platform::SceneObject> Chest;

    static void Describe(auto& f) {
        f.Field("RightHand", &BodyObjects::RightHand)
            .Field("LeftHand", &BodyObjects::LeftHand)
            .Field("TopBody", &BodyObjects::TopBody)
            .Field("Head", &BodyObjects::Head)
            .Field("Hips", &BodyObjects::Hips)
            .Field("Chest", &BodyObjects::Chest);
    }
};

/// A health or ammunition kit held in the inventory.
struct Kit {
    int AddedValue = 0;
    std::shared_ptr<const platform::Texture> Image;
    std::string PickUpId;
    std::string ammoType;

    static void Describe(auto& f) {
        f.Field("AddedValue", &Kit::AddedValue)
            .AtLeast(0)
            .Field("Image", &Kit::Image)
            .Field("PickUpId", &Kit::PickUpId)
            .Field("ammoType", &Kit::ammoType);
    }
};

/// A weapon carried in an inventory slot.
struct Weapon {
    platform::Handle<platform::SceneObject> weapon;  ///< the weapon's object; none for bare hands
    bool fistAttack = false;                         ///< the entry stands for bare hands
    std::vector<Kit> WeaponAmmoKits;

    static void Describe(auto& f) {
        f.Field("weapon", &Weapon::weapon)
            .Field("fistAttack", &Weapon::fistAttack)
            .Field("WeaponAmmoKits", &Weapon::WeaponAmmoKits);
    }
};

/// One of the inventory's eight slots.
struct InventorySlot {
    int currentWeaponInSlot = 0;  ///< index of the selected entry
    /// The designer's entries; created with one empty entry.
    std::vector<WeaponsHelper::WeaponSlotInInventory> weaponSlotInInspector{WeaponsHelper::WeaponSlotInInventory{}};
    std::vector<Weapon> weaponSlotInGame;  ///< the carried entries

    static void Describe(auto& f) {
        f.Field("currentWeaponInSlot", &InventorySlot::currentWeaponInSlot)
            .Field("weaponSlotInInspector", &InventorySlot::weaponSlotInInspector)
            .Field("weaponSlotInGame", &InventorySlot::weaponSlotInGame);
    }
};

// ---- Helpers ----

/// The first usable entry of slot from startIndex upward (plus) or downward: bare hands, a weapon whose
/// current attack is not a grenade, or a grenade weapon with grenades left; -1 when there is none (also for
/// a slot or start outside the lists).
int FindWeapon(const std::vector<InventorySlot>& slots, int slot, int startIndex, bool plus);

/// Switches a fist or melee damage volume off; the volumes are switched on only during a strike. The other
/// arguments are kept for the callers' sake and change nothing. A null collider is ignored.
void SetMeleeCollider(platform::Collider* collider, Controller* controller, float damage, int type);

/// The hand a weapon is held in: the character's designer bone (BodyObjects), else its skeleton's hand bone,
/// else the character itself.
platform::Transform& HandOf(Controller& controller, bool right);

/// Wires the inventory buttons of the character's HUD to the inventory and records their normal look.
void SetInventoryUI(Controller& controller, InventoryManager& inventoryManager);

/// The guarded switch every view change goes through.
void SwitchCamera(CameraType curType, CameraType newType, Controller& controller);
/// Applies a view to the character, its animation graph and its camera rig.
void ChangeCameraType(CameraType curType, CameraType newType, Controller& controller);
/// Re-applies a view (the camera rig's parameter reload).
void ResetCameraParameters(CameraType curType, CameraType newType, Controller& controller);
void ResetAnimations(Controller& controller, CameraType cameraType);
/// Steps to the next of the four top-down modes.
void ChangeTDMode(Controller& controller);
/// Sets the animation bool "Movement in All Directions".
void MovementInAllDirectionsStatus(Controller& controller);
/// Leaves first person: the rig's view target is released and the crouch height restored.
void SetFPCamera(Controller& controller);

/// The damage-direction marker on the HUD, pointing from the damaged character towards targetPosition
/// (world space); enemy, when given, sizes the marker.
void CreateHitMarker(Controller& controller, platform::Transform* enemy, const platform::Vec3& targetPosition);

/// A random point of a spawn zone's rectangle, dropped onto whatever is below it.
platform::Vec3 GetRandomPointInRectangleZone(const SpawnZone& spawnZone);

// Ground contact (sphere and ray casts against layerMask; world space).
bool CheckIfGrounded(const platform::Transform& transform, const platform::CapsuleMover& characterController,
                     platform::LayerMask layerMask);
bool CheckIfCeiling(const platform::Transform& transform, const platform::CapsuleMover& characterController,
                    platform::RaycastHit& hitInfo, platform::LayerMask layerMask);
/// The point under the capsule; zero when there is none.
platform::Vec3 GetGroundPoint(const platform::Transform& transform, const platform::CapsuleMover& characterController,
                              platform::LayerMask layerMask);
bool CheckIfGroundedAhead(const platform::Transform& transform, const platform::CapsuleMover& characterController,
                          platform::LayerMask layerMask, platform::RaycastHit& hit);

/// A footstep from the surface's lists on source; type is "character" or "enemy".
void PlayStepSound(const Surface& surface, platform::SoundSource& source, int characterTag, float volume,
                   std::string_view type);
/// True while layer 0 plays one of the crouch movement states.
bool CrouchMovement(const platform::AnimationStateMachine& anim);

}  // namespace CharacterHelper

PLATFORM_ENUM_NAMES(CharacterHelper::CameraType, "ThirdPerson", "FirstPerson", "TopDown")
PLATFORM_ENUM_NAMES(CharacterHelper::MovementType, "Standard", "AllDirections")
