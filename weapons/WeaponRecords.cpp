// The placement records' copies, the settings-slot choice, weapon placement and the small animation helpers
// of the weapons.

#include <algorithm>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/HandsIK.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "weapons/WeaponController.h"
#include "weapons/WeaponsHelper.h"

using namespace platform;

namespace WeaponsHelper {

namespace {

/// The four vectors of one hand state: right position, left position, right rotation, left rotation.
struct StateVectors {
    // These are pointers to members: they name a field rather than hold a value, so one table
    // serves every WeaponInfo.
    Vec3 WeaponInfo::*rightPosition;
    Vec3 WeaponInfo::*leftPosition;
    Vec3 WeaponInfo::*rightRotation;
    Vec3 WeaponInfo::*leftRotation;
};

// The entries are matched by position, and all four have the same type, so a swapped left and
// right would compile without complaint. Keep the order of the struct in all four tables.
constexpr StateVectors kNorm{&WeaponInfo::RightHandPosition, &WeaponInfo::LeftHandPosition,
                             &WeaponInfo::RightHandRotation, &WeaponInfo::LeftHandRotation};
constexpr StateVectors kCrouch{&WeaponInfo::RightCrouchHandPosition, &WeaponInfo::LeftCrouchHandPosition,
                               &WeaponInfo::RightCrouchHandRotation, &WeaponInfo::LeftCrouchHandRotation};
constexpr StateVectors kAim{&WeaponInfo::RightAimPosition, &WeaponInfo::LeftAimPosition, &WeaponInfo::RightAimRotation,
                            &WeaponInfo::LeftAimRotation};
constexpr StateVectors kWall{&WeaponInfo::RightHandWallPosition, &WeaponInfo::LeftHandWallPosition,
                             &WeaponInfo::RightHandWallRotation, &WeaponInfo::LeftHandWallRotation};

// The match is exact, including case. Any other name gives null, which CloneTo takes as "copy no
// hand vectors".
const StateVectors* StateNamed(std::string_view state) {
    if (state == "Norm") return &kNorm;
    if (state == "Crouch") return &kCrouch;
    if (state == "Aim") return &kAim;
    if (state == "Wall") return &kWall;
    return nullptr;
}

// The two states may differ, which is how one hand pose can seed another.
void CopyState(WeaponInfo& to, const StateVectors& into, const WeaponInfo& from, const StateVectors& source) {
    to.*into.rightPosition = from.*source.rightPosition;
    to.*into.leftPosition = from.*source.leftPosition;
    to.*into.rightRotation = from.*source.rightRotation;
    to.*into.leftRotation = from.*source.leftRotation;
}

// Shared body of the four CloneTo methods. CloneToCrouch with "Norm", for example, writes the
// source's RightHandPosition into RightCrouchHandPosition, and likewise for the other three
// vectors.
void CloneTo(WeaponInfo& to, const StateVectors& into, const WeaponInfo& from, std::string_view state) {
    if (const StateVectors* source = StateNamed(state)) CopyState(to, into, from, *source);
    // A record has a single weapon placement for all hand states, so it is overwritten here
    // whichever state is copied, even when the state name is unknown.
    to.WeaponClone(from);
}

}  // namespace

// Takes the whole record, including the elbows, fingers and IK switches that the partial copies
// leave out.
void WeaponInfo::Clone(const WeaponInfo& from) { *this = from; }

void WeaponInfo::CloneToNorm(const WeaponInfo& from, std::string_view state) {
    CloneTo(*this, kNorm, from, state);
    // The IK switch belongs to the normal state, so it travels only from normal to normal. Copying
    // from another state keeps the target's own switch.
    if (state == "Norm") disableIkInNormalState = from.disableIkInNormalState;
}

void WeaponInfo::CloneToCrouch(const WeaponInfo& from, std::string_view state) {
    CloneTo(*this, kCrouch, from, state);
    // Same rule as in CloneToNorm, for the crouch switch.
    if (state == "Crouch") disableIkInCrouchState = from.disableIkInCrouchState;
}

void WeaponInfo::CloneToAim(const WeaponInfo& from, std::string_view state) { CloneTo(*this, kAim, from, state); }

void WeaponInfo::CloneToWall(const WeaponInfo& from, std::string_view state) { CloneTo(*this, kWall, from, state); }

void WeaponInfo::WeaponClone(const WeaponInfo& from) {
    WeaponSize = from.WeaponSize;
    WeaponPosition = from.WeaponPosition;
    WeaponRotation = from.WeaponRotation;
}

// None of the CloneTo methods copies the elbows or the fingers; a caller that wants them has to
// ask for ElbowsClone and FingersClone as well.
void WeaponInfo::ElbowsClone(const WeaponInfo& from) {
    disableElbowIK = from.disableElbowIK;
    RightElbowPosition = from.RightElbowPosition;
    LeftElbowPosition = from.LeftElbowPosition;
}

void WeaponInfo::FingersClone(const WeaponInfo& from) {
    FingersRightX = from.FingersRightX;
    FingersLeftX = from.FingersLeftX;
    FingersRightY = from.FingersRightY;
    FingersLeftY = from.FingersLeftY;
    FingersRightZ = from.FingersRightZ;
    FingersLeftZ = from.FingersLeftZ;
    ThumbRightX = from.ThumbRightX;
    ThumbLeftX = from.ThumbLeftX;
    ThumbRightY = from.ThumbRightY;
    ThumbLeftY = from.ThumbLeftY;
    ThumbRightZ = from.ThumbRightZ;
    ThumbLeftZ = from.ThumbLeftZ;
}

// Chooses the settings slot for a tag and view. The first slot with the tag wins, and without one
// the first slot of the list stands in. With no slots at all, settingsSlotIndex keeps its value.
void SetHandsSettingsSlot(int& settingsSlotIndex, int tag, CharacterHelper::CameraType cameraType,
                          const WeaponController& weaponController) {
    const auto& slots = weaponController.IkSlots;
    if (slots.empty()) return;
    const auto tagged =
        std::find_if(slots.begin(), slots.end(), [tag](const IKSlot& slot) { return slot.currentTag == tag; });
    const bool found = tagged != slots.end();
    const IKSlot& slot = found ? *tagged : slots.front();
    const ::Controller* carrier = weaponController.Controller.Get();
    const bool emulateTopDown = carrier != nullptr && carrier->emulateTDModeLikeTP;
    switch (cameraType) {
        case CharacterHelper::CameraType::ThirdPerson:
            settingsSlotIndex = found && emulateTopDown ? slot.tdsSettingsSlot : slot.tpsSettingsSlot;
            break;
        case CharacterHelper::CameraType::FirstPerson: settingsSlotIndex = slot.fpsSettingsSlot; break;
        case CharacterHelper::CameraType::TopDown: settingsSlotIndex = slot.tdsSettingsSlot; break;
    }
}

void PlaceWeapon(const WeaponInfo& weaponInfo, Transform& target) {
    // A size of all zeros means "not set" and keeps the current scale, since applying it would
    // shrink the weapon to nothing. Position and rotation have no such marker: zeros there are
    // applied as they are.
    if (weaponInfo.WeaponSize != Vec3{0.0f}) target.SetLocalScale(weaponInfo.WeaponSize);
    target.SetLocalPosition(weaponInfo.WeaponPosition);
    target.SetLocalEulerAngles(weaponInfo.WeaponRotation);
}

// Brings the IK objects and the weapon's own transform in line with the current record. Without a
// record nothing happens, and the scatter is not refreshed either.
void SetWeaponPositions(WeaponController& weaponController, bool placeAll, SceneObject* dirObj) {
    WeaponInfo* info = weaponController.CurrentInfo();
    if (info == nullptr) return;
    WeaponController& w = weaponController;
    IKHelper::CheckIK(w.CanUseElbowIK, w.CanUseIK, w.CanUseAimIK, w.CanUseWallIK, w.CanUseCrouchIK, *info);
    IKHelper::PlaceAllIKObjects(w, *info, placeAll, dirObj);
    PlaceWeapon(*info, weaponController.GetTransform());
    // View and movement changes may have ended the aim directly; the scatter follows the aim state.
    weaponController.UpdateScatter();
}

// A multiplayer weapon may aim whatever the view or pause state. For a local one, top-down view, a
// pause or an occluded camera refuses; a missing camera rig does not.
bool CanAim(bool isMultiplayerWeapon, const Controller& controller) {
    if (isMultiplayerWeapon) return true;
    if (controller.TypeOfCamera == CharacterHelper::CameraType::TopDown || controller.isPause) return false;
    const CameraController* rig = controller.CameraController.Get();
    return rig == nullptr || !rig->cameraOcclusion;
}

// The clip override needs only newController, so it is applied even when there is no state machine
// to take the speeds.
void ReplaceRunAnimation(Controller& controller, const Clip& animation, float speedMultiplier, bool resetAnimationSpeed,
                         float aimAnimationMultiplier) {
    AnimationStateMachine* anim = controller.anim.Get();
    if (controller.newController != nullptr) {
        controller.ClipOverrides.Set("_WeaponRun", animation);
        controller.ClipOverrides.ApplyTo(*controller.newController);
    }
    if (anim == nullptr) return;
    anim->SetFloat("RunAnimationMultiplier", speedMultiplier);
    if (!resetAnimationSpeed) return;
    anim->SetFloat("AimAnimationSpeed", aimAnimationMultiplier);
    // Only an exact zero sends layer 1 to "Idle"; a small multiplier such as 0.01 just sets the
    // speed.
    if (aimAnimationMultiplier == 0.0f) anim->Play("Idle", 1, 0.0f);
}

// Draws an index and remembers it in lastAttackAnimationIndex. An empty list returns -1 and leaves
// the remembered index alone, so callers must check the range before using the result.
int GetRandomIndex(const std::vector<Clip>& animations, int& lastAttackAnimationIndex, Random& random) {
    const int count = static_cast<int>(animations.size());
    if (count == 0) return -1;
    int i = random.Range(0, count);
    // A repeat moves on to the next clip, wrapping at the end: with 3 clips and 2 drawn again, 3
    // is out of range and the result is 0. A single clip wraps to itself and repeats. The clip
    // after the last one played comes up more often, as two draws lead to it.
    if (i == lastAttackAnimationIndex) i = i + 1 < count ? i + 1 : 0;
    lastAttackAnimationIndex = i;
    return i;
}

// A null clip counts as having no event, which makes MeleeAttack open the volume at once.
bool HasAnimationCollidersEvent(const AnimationClip* animationClip) {
    return animationClip != nullptr && animationClip->HasEvent("MeleeColliders");
}

}  // namespace WeaponsHelper
