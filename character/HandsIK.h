#pragma once
// Hands on the held weapon. Each weapon carries ten marker objects (WeaponsHelper::IKObjects): the two live
// hand targets, the aim, crouch and wall pose markers of the adjustment scene, and the two elbow hints. The
// weapon's placement record (WeaponInfo) gives four hand poses local to the upper body (TopBody): normal,
// crouch, aim and wall. The weapon's frame update moves the live targets from pose to pose, one transition
// at a time (ManageHandsPositions); the inventory's IK pass hands them to the animation system as hand goals
// (HandsIK) and bends the fingers afterwards (FingersRotate).
//
// A transition that has nowhere to go (the hands follow the animation for the current stance, or the
// top-down view has no pose for the moment) ends at once without moving the targets, so it never holds up the
// transitions after it. Which poses a record has (CheckIK) and the start of a transition (ConvertIKPosition)
// are the weapon's (weapons/WeaponsHelper.h).

#include <cstdint>
#include <string_view>

#include "common/HelperGeometry.h"
#include "platform/animation/HumanBone.h"
#include "platform/math/Math.h"
#include "weapons/WeaponsHelper.h"

class Controller;
class InventoryManager;
class WeaponController;
namespace platform {
class AnimationStateMachine;
class SceneObject;
class Transform;
}  // namespace platform

namespace IKHelper {

/// Puts a hand target under parent (the upper body): at pos with Euler angles rot, or, when both are zero,
/// on the hand bone parent2 turned by the character's hand correction (negated for side "left").
void PlaceIKObject(const Controller& controller, platform::Transform* obj, const platform::Vec3& pos,
                   const platform::Vec3& rot, platform::Transform* parent, const platform::Transform* parent2,
                   std::string_view side);
/// Puts an elbow hint under parent at local position pos, or at the world point fallback when pos is zero.
void PlaceIKObject(platform::Transform* obj, const platform::Vec3& pos, const platform::Vec3& fallback,
                   platform::Transform* parent);

/// Puts the hand targets on the pose of the current stance (aim; else wall while pulled back from a wall;
/// else crouch while the crouch hands are on outside first person; else normal, or aim when always aiming,
/// an aim without aim poses being ended first) and the elbow hints in place. In the adjustment scene it
/// places the markers of the weapon's DebugMode instead, or all of them with placeAll. dirObj is not used.
void PlaceAllIKObjects(WeaponController& script, const WeaponsHelper::WeaponInfo& weaponInfo, bool placeAll,
                       platform::SceneObject* dirObj);

/// One frame of the transition in progress: aim first, then wall, then crouch, each only while the other
/// two are finished.
void ManageHandsPositions(WeaponController& weaponController);
/// The aim transition: to the aim pose while aimed, else to the crouch or normal pose; instant in third
/// person when IK is off for the stance.
void SetAimPosition(WeaponController& weaponController);
/// The wall transition: to the wall pose while pulled back, else back to the pose of the stance.
void SetWallPosition(WeaponController& weaponController);
/// The crouch transition: to the crouch pose while the crouch hands are on, else back to the normal (or aim)
/// pose.
void SetCrouchPosition(WeaponController& weaponController);

}  // namespace IKHelper

namespace Helper {

/// Makes the ten marker objects under parent (the weapon), hidden in the hierarchy, on the "Character"
/// layer, scaled to size / 100. The markers carry no mesh: the debug overlay draws them, so adjusment, hide
/// and mode change nothing in play.
void CreateObjects(WeaponsHelper::IKObjects& IkObjects, platform::Transform& parent, bool adjusment, bool hide,
                   float size, CubeSolid mode);

/// The hand IK of one pass: elbow hints (unless the record disables them), the targets re-parented onto the
/// hands once every transition has finished and the weight is full (the left target onto the right one for
/// a two-handed weapon with pinObj, except during a shotgun's attack), and the hand goals at weight value.
void HandsIK(Controller& controller, WeaponController& weaponController, InventoryManager& weaponManager,
             platform::Transform* LeftIKObject, platform::Transform* RightIKObject, platform::Transform* leftParent,
             platform::Transform* rightParent, float value, bool pinObj);

/// Bends the fingers after the hands: "Weapon" with the record's angles, "Null" holds them at their animated
/// rotation, "Grenade" bends the left hand only; any other type does nothing. A null record does nothing
/// for "Weapon" and "Grenade".
void FingersRotate(const WeaponsHelper::WeaponInfo* weaponInfo, platform::AnimationStateMachine& anim,
                   std::string_view type);
/// One axis pass ("X", "Y" or "Z"): every bone of the four fingers by the finger angle and the thumb's by the
/// thumb angle, right hand then left ("Grenade": left only). Missing bones are skipped.
void RotateFingersByAxis(std::string_view axis, float leftAngle, float rightAngle, float leftThumbAngle,
                         float rightThumbAngle, platform::AnimationStateMachine& anim, std::string_view type);
/// The bone's local rotation turned by angle degrees about the local axis, written to the bone and as its
/// override of this pass. Nothing for a bone the skeleton lacks.
void FingersRotation(platform::AnimationStateMachine& anim, platform::HumanBone bone, const platform::Vec3& axis,
                     float angle);

/// Hides (value true: deactivated) or shows a marker and sets its hide flags.
void HideIKObjects(bool value, std::uint32_t flag, platform::SceneObject* obj);
/// Hides all ten markers.
void HideAllObjects(WeaponsHelper::IKObjects& IkObjects);

}  // namespace Helper
