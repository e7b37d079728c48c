#pragma once
// The player character's inventory: the carried weapons in eight slots, the one in the hand (or bare hands),
// the wheel that picks a slot, health and ammunition kits, punches, grenades taken after a throw, and the
// inventory's side of picking items up.
//
// The class keeps its whole field set here; its behaviour lives in sources by topic:
// InventorySwitching.cpp (set-up, creating the weapons, finding, activating, taking, dropping, animations,
// crosshair, the frame update and the HUD texts), InventoryWheel.cpp (the wheel, the on-screen button
// handlers, the IK pass), InventoryKits.cpp (kits, punches, grenades, damage volumes) and
// InventoryPickup.cpp (looking at and walking into pick-up items).
//
// A slot may be empty; "the current entry" of an empty slot is no entry at all: not a grenade, not bare
// hands, no kits, nothing to re-activate.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/CharacterHelper.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"

class Controller;
class UIManager;
class WeaponController;

namespace platform {
class AnimationClip;
class BoxCollider;
class LineStrip;
}  // namespace platform

class InventoryManager : public platform::Component {
    PLATFORM_COMPONENT(InventoryManager)

    /// Number of inventory slots.
    static constexpr int kSlots = 8;

    // ======== Designer fields ========

    /// The inventory; slot indices 0 to 7 (created with eight empty slots).
    std::vector<CharacterHelper::InventorySlot> slots = std::vector<CharacterHelper::InventorySlot>(kSlots);
    std::vector<CharacterHelper::Kit> HealthKits;   ///< carried health kits
    std::vector<CharacterHelper::Kit> ReserveAmmo;  ///< ammunition kits that no carried weapon holds

    float RateOfAttack = 0.7f;  ///< seconds between punches. [Limit: 0 to 10]
    float FistDamage = 20.0f;   ///< damage of one punch
    float debugIKValue = 1.0f;  ///< hand IK weight shown in the adjustment scene. [Limit: 0 to 1]

    std::shared_ptr<const platform::Texture> FistIcon;  ///< HUD picture of bare hands
    std::shared_ptr<const platform::AnimationClip> HandsIdle;
    std::shared_ptr<const platform::AnimationClip> HandsWalk;
    std::shared_ptr<const platform::AnimationClip> HandsRun;
    /// Punch clips of the hands (first person and top-down).
    std::vector<std::shared_ptr<const platform::AnimationClip>> fistAttackHandsAnimations;
    /// Whole-body punch clips (third person).
    std::vector<std::shared_ptr<const platform::AnimationClip>> fistAttackFullBodyAnimations;
    std::shared_ptr<const platform::SoundClip> fistAttackAudio;
    /// The punch damage volumes; off except during a punch.
    platform::Handle<platform::BoxCollider> LeftHandCollider;
    platform::Handle<platform::BoxCollider> RightHandCollider;
    /// The character stands in a lobby: no frame update and no IK.
    bool inMultiplayerLobby = false;
    /// Template of the blood mark the weapons put where they hit a body.
    platform::Handle<platform::SceneObject> bloodProjector;

    // ======== Runtime ========

    /// The active weapon's object; none for bare hands.
    platform::Handle<platform::SceneObject> currentWeapon;
    /// The active weapon's component; none for bare hands.
    platform::Handle<::WeaponController> WeaponController;
    /// The character carrying this inventory.
    platform::Handle<::Controller> Controller;

    int currentSlot = 0;
    int previousSlot = 0;          ///< the slot when the wheel was opened
    int previousWeaponInSlot = 0;  ///< that slot's entry when the wheel was opened
    int currentAmmoKit = 0;        ///< the ammunition kit chosen in the wheel (of the current entry)
    int currentHealthKit = 0;      ///< the health kit chosen in the wheel
    int allWeaponsCount = 0;       ///< entries created at start
    float currentIKWeight = 0.0f;  ///< hand IK weight (0 to 2)
    float currentHeadIKWeight = 0.0f;
    float flashTimeout = 0.0f;      ///< seconds since a flash grenade blinded the player
    std::string DropIdMultiplayer;  ///< pick-up id of the last dropped weapon
    std::string currentPickUpId;    ///< pick-up id of the last item taken
    int weaponId = 0;               ///< instance id of the weapon selected in the wheel
    int animationIndex = 0;         ///< the punch clip in use
    int lastAttackAnimationIndex = -1;
    platform::Vec3 DropDirection{0.0f};  ///< velocity given to a dropped weapon. [Units: m/s]

    bool hasWeaponTaken = false;       ///< the take animation of the active weapon has finished
    bool hasAnyWeapon = false;         ///< a weapon (not bare hands) is active
    bool enablePickUpTooltip = false;  ///< a pick-up item can be taken now
    bool pickUpUiButton = false;       ///< the on-screen pick-up button was pressed
    bool hideAllWeapons = false;       ///< a switch to bare hands is pending
    bool hasWeaponChanged = false;     ///< a switch to the selected weapon is pending
    bool inventoryIsOpened = false;
    bool closeInventory = false;
    bool pressedUIInventoryButton = false;  ///< the on-screen inventory button is held
    bool canChangeWeaponInSlot = false;     ///< the wheel's vertical stick returned to rest
    bool canDropWeapon = true;              ///< no drop in the last second
    bool setWeaponLayer = true;
    bool firstLayerSet = false;
    bool uiButtonAttack = false;            ///< the on-screen attack button is held
    bool gamepadInput = false;              ///< a stick drives the wheel
    bool fistInstance = false;              ///< the inventory UI was wired
    bool activeAimByGamepadButton = false;  ///< the bare-hand aim is held by the gamepad button

    /// The picture inside the active weapon's scope; made when a scope weapon with a scope screen is taken.
    std::shared_ptr<platform::RenderTexture> ScopeScreenTexture;
    /// The grenade arc line; created at set-up when missing.
    platform::LineStrip* lineRenderer = nullptr;

    static void Describe(auto& f) {
        f.Field("slots", &InventoryManager::slots)
            .Field("HealthKits", &InventoryManager::HealthKits)
            .Field("ReserveAmmo", &InventoryManager::ReserveAmmo)
            .Field("RateOfAttack", &InventoryManager::RateOfAttack)
            .Range(0, 10)
            .Field("FistDamage", &InventoryManager::FistDamage)
            .AtLeast(0)
            .Field("debugIKValue", &InventoryManager::debugIKValue)
            .Range(0, 1)
            .Field("FistIcon", &InventoryManager::FistIcon)
            .Field("HandsIdle", &InventoryManager::HandsIdle)
            .Field("HandsWalk", &InventoryManager::HandsWalk)
            .Field("HandsRun", &InventoryManager::HandsRun)
            .Field("fistAttackHandsAnimations", &InventoryManager::fistAttackHandsAnimations)
            .Field("fistAttackFullBodyAnimations", &InventoryManager::fistAttackFullBodyAnimations)
            .Field("fistAttackAudio", &InventoryManager::fistAttackAudio)
            .Field("LeftHandCollider", &InventoryManager::LeftHandCollider)
            .Field("RightHandCollider", &InventoryManager::RightHandCollider)
            .Field("inMultiplayerLobby", &InventoryManager::inMultiplayerLobby)
            .Field("bloodProjector", &InventoryManager::bloodProjector)
            .Method("PlayAttackSound", &InventoryManager::PlayAttackSound)
            .Method("TakeNewGreande", &InventoryManager::TakeNewGreande)
            .Method("LaunchGrenade", &InventoryManager::LaunchGrenade)
            .Method("MeleeColliders", &InventoryManager::MeleeColliders)
            .Method("AddBullet", &InventoryManager::AddBullet)
            .Method("ChangeMagazineVisibility", &InventoryManager::ChangeMagazineVisibility)
            .Method("DropMagazine", &InventoryManager::DropMagazine)
            .Method("ChangeParent", &InventoryManager::ChangeParent)
            .Method("SpawnShell", &InventoryManager::SpawnShell);
    }

    /// The active weapon's component when it still exists; null for bare hands.
    ::WeaponController* ActiveWeapon() const;
    /// The current slot's current entry; null when the slot is empty or the indices are out of range.
    CharacterHelper::Weapon* CurrentEntry();
    const CharacterHelper::Weapon* CurrentEntry() const;

    // ---- Set-up and switching (InventorySwitching.cpp) ----

    /// The set-up; the character's first frame calls it with resetWeapons (weapons created, the first usable
    /// one taken), re-enabling without (the current entry taken again).
    void InitializeParameters(bool resetWeapons);
    /// Creates a copy of each designer entry's weapon in the right hand, and the bare-hands entries. Entries
    /// with neither a weapon nor bare hands, or whose weapon has no WeaponController, are skipped.
    void InstantiateWeaponsAtStart();
    /// Moves to the next (plus) or previous usable entry: within the slot first, then slot by slot with
    /// wrapping; bare hands when nothing else is found.
    void FindWeapon(bool plus, bool sendToNetwork);
    /// Carries out the pending switch; an aiming weapon is lowered first (SwitchWeaponTimeOut).
    void GetNewWeapon(bool sendToNetwork);
    void ChooseWeapon(bool sendToNetwork);
    /// Makes the slot's current entry the active weapon. isGrenade: the next grenade of the same weapon.
    void ActivateWeapon(int slot, bool isGrenade, bool sendToNetwork);
    /// Bare hands: every weapon put away.
    void ActivateHandsOnlyMode(bool sendToNetwork);
    /// Hides the weapon object of every entry of every slot.
    void NullWeapons();
    /// Next / previous weapon buttons; refused while reloading, taking, paused, with the wheel open or
    /// during an attack.
    void WeaponUp();
    void WeaponDown();
    /// Throws the active weapon away (it becomes a pick-up item again a second later). getNewWeapon: the next
    /// usable entry is taken, else bare hands.
    void DropWeapon(bool getNewWeapon);
    void SetWeaponAnimations(bool changeAttack, CharacterHelper::CameraType cameraType);
    void SetHandsAnimations();
    void ResetAnimatorParameters();
    void SetCrosshair();
    /// The aim button with bare hands: toggles the camera's aim.
    void Aim();
    /// Animation event: the attack's sound (or the punch's with bare hands), once.
    void PlayAttackSound();

    // ---- Animation events of the weapon in the hand (InventorySwitching.cpp) ----
    // The weapon and hand clips call these on the character; each passes the event to the active weapon and
    // does nothing with bare hands.

    /// One round from the reserve into the magazine (clips that load a round at a time).
    void AddBullet();
    /// "show", "hide" or "hideAndCreate" the magazine; other values do nothing.
    void ChangeMagazineVisibility(std::string value);
    /// The magazine copies fall out of the weapon.
    void DropMagazine();
    /// "left" or "right": the weapon goes into that hand (keeping its place in the world); "rightAndPlace":
    /// back into the right hand, easing to its place there. Other values do nothing.
    void ChangeParent(std::string side);
    /// A spent case from the ejection port (attacks that do not throw one at every shot).
    void SpawnShell();

    // ---- Wheel and on-screen buttons (InventoryWheel.cpp) ----

    void ActivateInventory();
    void DeactivateInventory();
    void CheckInventoryButtons();
    void InventoryGamepadInputs();
    /// Selects slot for the switch that happens when the wheel closes; an empty slot changes nothing.
    void SelectWeaponInInventory(int slot);
    void DeselectAllSlots(int curSlot);
    /// type "weapon", "health" or "ammo": the next or previous entry or kit, wrapping; nothing on an empty
    /// list.
    void UpInventoryValue(std::string_view type);
    void DownInventoryValue(std::string_view type);
    /// The compass slot (0 to 7) a normalised stick direction points at, or -1 between compass points.
    static int CompassSlot(const platform::Vec2& direction);
    void UIAttack();
    void UIEndAttack();
    void UIAim();
    void UIReload();
    void UIChangeAttackType();
    void UIPickUp() { pickUpUiButton = true; }
    void UIInventory();
    void UIActivateInventory() { pressedUIInventoryButton = true; }
    void UIDeactivateInventory() { pressedUIInventoryButton = false; }

    // ---- Kits, punches and grenades (InventoryKits.cpp) ----

    /// type "health" or "ammo": uses the kit chosen in the wheel.
    void UseKit(std::string_view type);
    void Punch();
    void MeleeAttackTimeout();
    void DisablePunchAttack();
    /// Animation event: status "on" switches the damage volumes on, anything else off.
    void MeleeColliders(std::string status);
    /// Animation event and end of a throw: the next grenade in the hand, or the next usable weapon.
    void TakeNewGreande();
    /// Started by the weapon's throw: waits for the throw clip, then TakeNewGreande.
    platform::Routine TakeGrenade(bool fullBody);
    /// Animation event of a throw clip: the grenade leaves the hand at this frame (the weapon's wait for the
    /// clip's end is stopped).
    void LaunchGrenade();
    /// Every frame: a flash's white overlay stays 2 s, then fades; when it is gone the camera's blur goes too.
    void FlashEffect();
    /// Every frame: the active grenade weapon's or launcher's arc while aiming it (or in top-down view).
    void UpdateGrenadeArc();

    // ---- Pick-up (InventoryPickup.cpp) ----

    /// The look-at pick-up test, every frame.
    void CheckPickUp();
    /// The walk-in pick-up.
    void OnTriggerEnter(platform::Collider& other) override;

    // ---- Callbacks ----
    void OnUpdate() override;
    void OnIK(int layerIndex) override;

    /// Seconds since the last punch.
    float PunchTimer() const { return rateOfAttack_; }
    /// A punch is running.
    bool Punching() const { return activateMeleeTimer_; }

private:
    ::UIManager* UI() const;
    bool Paused() const;
    bool CameraPaused() const;
    bool AdjustmentScene() const;
    /// The aim and reload state of the active weapon.
    bool WeaponAiming() const;
    bool WeaponReloading() const;
    /// The entry is a grenade weapon with no grenades left.
    static bool EmptyGrenade(const CharacterHelper::Weapon* entry);
    /// Refreshes one section of the wheel ("weapon", "health", "ammo").
    void ShowImage(std::string_view type);
    /// Gives wheel slot button slot its normal ("norm") or highlighted ("high") look.
    void MarkSlot(int slot, std::string_view type);
    void ManageUIButtons();
    /// Slot by slot from the current one (wrapping), the first usable entry other than the active weapon.
    void SearchSlots(bool plus);
    void PlayTake();
    void UpdateTooltip();
    void WheelInput();
    void UpdateHud();
    void FrameInputs();
    void ApplyOverrides();

    platform::Routine SwitchWeaponTimeOut();
    platform::Routine TakeWeapon(bool isGrenade);
    platform::Routine ShootingTimeout();
    platform::Routine DropTimeOut(platform::Handle<platform::SceneObject> dropped);
    platform::Routine ChangeAnimatorLayers(float value);
    platform::Routine SetAnimParameters();

    platform::RoutineHandle takeRoutine_;
    platform::RoutineHandle layersRoutine_;
    float rateOfAttack_ = 1000.0f;  ///< seconds since the last punch
    bool activateMeleeTimer_ = false;
    bool wheelHeld_ = false;       ///< the held wheel button opened the wheel
    bool verticalPushed_ = false;  ///< the wheel's vertical stick is away from rest
};

namespace WeaponsHelper {

/// Creates a carried copy of a weapon template for slot of manager's character: named like the template,
/// without its pick-up parts, in the right hand, with full ammunition. Returns the copy, or null when the
/// template has no WeaponController.
platform::SceneObject* InstantiateWeapon(const platform::SceneObject& weapon, int slot, InventoryManager& manager,
                                         Controller& controller);

}  // namespace WeaponsHelper

void RegisterInventoryTypes();
