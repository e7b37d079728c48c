#pragma once
// A weapon carried in a player character's hand: its attacks (one current), its hand-placement records per
// settings slot, its hand-target objects, and the runtime state its attack, reload, aiming and hands logic
// share.
//
// The class keeps its whole field set here; its behaviour lives in source files by topic:
// WeaponController.cpp (enabling, start, settings slots), WeaponAttack.cpp (the frame, buttons, the attack
// gate and dispatch, bullet shots, fire modes), WeaponReload.cpp (reload and magazines), WeaponMelee.cpp
// (strikes and flame), WeaponAim.cpp (aiming, wall detection, crouch hands, sway, IK preparation) and
// WeaponGrenades.cpp (rockets, grenades, throw velocity and the arc). The shot direction and hit processing are
// WeaponsHelper functions, shared with the AI soldiers.
//
// Designer fields are public and keep their content names. Runtime state that the character, the inventory,
// the camera rig, the HUD and the AI read is public too; it starts as given below.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/CharacterHelper.h"
#include "common/IKHelper.h"
#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"
#include "weapons/WeaponsHelper.h"

class Controller;
class InventoryManager;
class ProjectSettings;

class WeaponController : public platform::Component {
    PLATFORM_COMPONENT(WeaponController)

    // ======== References and designer settings ========

    /// The carrier; set when the inventory activates the weapon.
    platform::Handle<::Controller> Controller;
    /// The carrier's inventory.
    platform::Handle<::InventoryManager> WeaponManager;
    /// The template component this weapon was made from.
    platform::Handle<WeaponController> OriginalScript;
    /// Mesh whose material shows the scope picture when useScope is on.
    platform::Handle<platform::SceneObject> ScopeScreen;
    /// The hand-target objects; created under the weapon on enabling when RightObject is missing.
    WeaponsHelper::IKObjects IkObjects;
    /// The carrier's bones; copied from the character on enabling.
    CharacterHelper::BodyObjects BodyObjects;
    /// The weapon's attacks; created with one attack with its defaults.
    std::vector<WeaponsHelper::Attack> Attacks{WeaponsHelper::Attack{}};
    /// Character tag to settings slot; created with one entry.
    std::vector<WeaponsHelper::IKSlot> IkSlots{WeaponsHelper::IKSlot{}};
    IKHelper::IkDebugMode DebugMode = IKHelper::IkDebugMode::Norm;  ///< the pose the adjustment scene shows
    /// Index of the current attack in Attacks.
    int currentAttack = 0;
    float scopeDepth = 0.0f;           ///< field of view of the scope camera. [Units: degrees]
    float aimTextureDepth = 0.0f;      ///< field of view while the aim texture shows. [Units: degrees]
    float BarrelRotationSpeed = 0.0f;  ///< current minigun barrel spin, 0 to 30. [Units: degrees per frame]
    /// Slows the carrier: speed divider = 1 + 0.03 × weaponWeight. [Limit: 1 to 10]
    int weaponWeight = 5;
    std::shared_ptr<const platform::SoundClip> DropWeaponAudio;
    std::shared_ptr<const platform::SoundClip> PickUpWeaponAudio;
    WeaponsHelper::WeaponAnimation weaponAnimations;
    std::shared_ptr<const platform::Texture> weaponImage;          ///< HUD and kill-feed picture
    std::shared_ptr<const platform::Texture> blipImage;            ///< minimap picture while lying on the ground
    std::shared_ptr<const platform::Texture> aimCrosshairTexture;  ///< full-screen aim texture (sniper sight)
    platform::Color fillColor{0.0f, 0.0f, 0.0f, 1.0f};             ///< the fills beside the aim texture
    /// Designer placement records, one per settings slot; created with one.
    std::vector<WeaponsHelper::WeaponInfo> WeaponInfos{WeaponsHelper::WeaponInfo{}};
    /// Working copies of WeaponInfos, remade on every enabling.
    std::vector<WeaponsHelper::WeaponInfo> CurrentWeaponInfo{WeaponsHelper::WeaponInfo{}};
    bool autoReload = false;        ///< reload starts by itself when the magazine is empty
    bool aimForAttack = true;       ///< in third person, attacking first raises the weapon to aim
    bool switchToFpCamera = false;  ///< aiming switches to the deep first-person aim (set on start with useAimTexture)
    bool useScope = false;
    bool useAimTexture = false;
    bool activeAimMode = true;  ///< the weapon can aim at all
    bool isShotgun = false;     ///< one shot fires several pellets
    int numberOfUsedHands = 2;  ///< 1 or 2 hands hold the weapon
    bool PickUpWeapon = false;  ///< a template placed in the level as a pickup
    /// The weapon of a remote character: input, ammunition checks and camera effects are skipped.
    bool isMultiplayerWeapon = false;

    // Editing-tool state, stored with the weapon. Play reads bulletTypeInspectorTab on enabling, hides
    // inspectorCanvas and clears ActiveDebug outside the adjustment scene.
    int currentTab = 0;
    std::vector<std::string> enumNames{"Slot 1"};
    std::vector<std::string> attacksNames{"Bullet attack"};
    int inspectorTabTop = 0;
    int bulletTypeInspectorTab = 0;  ///< the fire mode the editor shows: 0 single, 1 automatic
    int inspectorTabBottom = 0;
    int settingsSlotIndexInAdjustment = 0;
    int aimInspectorTabIndex = 0;
    int animationsInspectorTabIndex = 0;
    bool ActiveDebug = false;
    platform::Handle<platform::SceneObject> inspectorCanvas;

    // ======== Runtime state ========

    platform::Vec3 attackDirection{0.0f};      ///< the current shot direction (world space, not unit)
    platform::Vec3 lastAttackDirection{0.0f};  ///< the locked top-down aim, character frame
    std::shared_ptr<const ProjectSettings> projectSettings;
    platform::RaycastHit hit;  ///< the last ray hit of a shot; its object may be gone after the frame

    // Reload
    bool isReloadEnabled = false;              ///< the reload animation and transfer are running
    bool canceledReload = false;               ///< the last reload was cancelled
    bool reloadProcessHasBeenStarted = false;  ///< a reload was requested and has not ended
    bool startAutoReloadProcess = false;       ///< an automatic reload is pending
    platform::RoutineHandle reloadRoutine;     ///< the running ammunition transfer
    bool attackAudioPlay = false;              ///< the looped flame sound plays

    // Aim
    bool isAimEnabled = false;
    bool aimIsActivatedByHoldingButton = false;
    bool aimWasSetBeforeAttack = false;  ///< the aim was raised only for attacking
    bool aimWhileJumping = false;
    bool aimTimeout = true;
    float aimingSpeed = 1.0f;  ///< speed of the aim hand transition. [Limit: 0.1 to 5]
    float aimTimer = 0.0f;
    float crouchTimer = 0.0f;

    // Attack
    bool uiButtonAttack = false;  ///< the on-screen attack button is held
    bool canAttack = false;       ///< the take animation has finished
    bool canDrawGrenadesPath = true;

    // Hands
    bool setHandsPositionsAim = true;  ///< the aim hand transition has finished (clearing one starts it)
    bool setHandsPositionsObjectDetection = true;
    bool setHandsPositionsCrouch = true;
    bool setCrouchHandsFirstly = true;
    bool ActiveCrouchHands = false;
    bool enableObjectDetectionMode = true;
    bool DetectObject = false;  ///< the weapon is pulled back from a wall
    bool canEnableAimTexture = false;
    bool wasSetSwitchToFP = false;  ///< switchToFpCamera was cleared by a deep aim back in third person
    bool correctHandsPosition = false;
    bool applyChanges = true;
    bool CanUseIK = false;  ///< which hand poses have adjusted values
    bool CanUseElbowIK = false;
    bool CanUseWallIK = false;
    bool CanUseCrouchIK = false;
    bool CanUseAimIK = false;
    bool hasAimIKChanged = false;
    bool hasWallIKChanged = false;
    bool hasCrouchIKChanged = false;
    bool pinLeftObject = false;
    bool canUseValuesInAdjustment = false;
    bool firstTake = false;
    bool canUseSmoothWeaponRotation = false;
    bool wasEmptyMagSoundPlayed = false;  ///< the empty click played since the attack button went down
    bool resetBobbing = false;
    bool activateMeleeTimer = false;  ///< a strike is running

    float rateOfAttackTimer = 0.0f;           ///< seconds since the last attack started
    float disableAimAfterAttackTimer = 0.0f;  ///< seconds since the last shot
    float rateOfAttackLimit = 0.0f;           ///< length of the running strike. [Units: s]
    platform::Vec2 currentBulletsScatter{0.0f};
    platform::Quat handRotationWhenTransitionStarts{1.0f, 0.0f, 0.0f, 0.0f};
    float changeAnimationSpeedTimeout = 0.0f;
    float placeHandsToStartPositionTimeout = 0.0f;
    IKHelper::HandsPositions RightHandPositions;
    IKHelper::HandsPositions LeftHandPositions;
    CharacterHelper::BobbingValues bobbingValues;
    int animationIndex = 0;
    int crouchAnimationIndex = 0;
    int lastAttackAnimationIndex = -1;
    int lastCrouchAttackAnimationIndex = -1;
    platform::Vec3 lastTrailPoint{0.0f};
    platform::Vec3 lastTrailPosition{0.0f};
    std::string weaponID;
    /// Hidden helper transform of top-down shots; made once per weapon on its first enabling.
    platform::Handle<platform::SceneObject> tempCamera;
    /// Live impact sparks of this weapon; a new impact within 0.13 m of one makes none.
    std::vector<platform::Handle<platform::SceneObject>> bulletHitsDecals;
    int settingsSlotIndex = 0;  ///< the WeaponInfos index in use
    int lastSettingsSlotIndex = 0;

    static void Describe(auto& f) {
        f.Field("ScopeScreen", &WeaponController::ScopeScreen)
            .Field("IkObjects", &WeaponController::IkObjects)
            .Field("Attacks", &WeaponController::Attacks)
            .Field("IkSlots", &WeaponController::IkSlots)
            .Field("DebugMode", &WeaponController::DebugMode)
            .Field("currentAttack", &WeaponController::currentAttack)
            .Field("scopeDepth", &WeaponController::scopeDepth)
            .Range(0, 180)
            .Field("aimTextureDepth", &WeaponController::aimTextureDepth)
            .Range(0, 180)
            .Field("weaponWeight", &WeaponController::weaponWeight)
            .Range(1, 10)
            .Field("DropWeaponAudio", &WeaponController::DropWeaponAudio)
            .Field("PickUpWeaponAudio", &WeaponController::PickUpWeaponAudio)
            .Field("weaponAnimations", &WeaponController::weaponAnimations)
            .Field("weaponImage", &WeaponController::weaponImage)
            .Field("blipImage", &WeaponController::blipImage)
            .Field("aimCrosshairTexture", &WeaponController::aimCrosshairTexture)
            .Field("fillColor", &WeaponController::fillColor)
            .Field("WeaponInfos", &WeaponController::WeaponInfos)
            .Field("autoReload", &WeaponController::autoReload)
            .Field("aimForAttack", &WeaponController::aimForAttack)
            .Field("switchToFpCamera", &WeaponController::switchToFpCamera)
            .Field("useScope", &WeaponController::useScope)
            .Field("useAimTexture", &WeaponController::useAimTexture)
            .Field("activeAimMode", &WeaponController::activeAimMode)
            .Field("isShotgun", &WeaponController::isShotgun)
            .Field("numberOfUsedHands", &WeaponController::numberOfUsedHands)
            .Range(1, 2)
            .Field("PickUpWeapon", &WeaponController::PickUpWeapon)
            .Field("isMultiplayerWeapon", &WeaponController::isMultiplayerWeapon)
            .Field("aimingSpeed", &WeaponController::aimingSpeed)
            .Range(0.1, 5)
            .Field("bobbingValues", &WeaponController::bobbingValues)
            .Field("currentTab", &WeaponController::currentTab)
            .Field("enumNames", &WeaponController::enumNames)
            .Field("attacksNames", &WeaponController::attacksNames)
            .Field("inspectorTabTop", &WeaponController::inspectorTabTop)
            .Field("bulletTypeInspectorTab", &WeaponController::bulletTypeInspectorTab)
            .Range(0, 1)
            .Field("inspectorTabBottom", &WeaponController::inspectorTabBottom)
            .Field("settingsSlotIndexInAdjustment", &WeaponController::settingsSlotIndexInAdjustment)
            .Field("aimInspectorTabIndex", &WeaponController::aimInspectorTabIndex)
            .Field("animationsInspectorTabIndex", &WeaponController::animationsInspectorTabIndex)
            .Field("ActiveDebug", &WeaponController::ActiveDebug)
            .Field("inspectorCanvas", &WeaponController::inspectorCanvas);
    }

    /// The current attack, or null when currentAttack is outside Attacks (a content fault the caller
    /// reports).
    WeaponsHelper::Attack* CurrentAttack() {
        if (currentAttack < 0 || currentAttack >= static_cast<int>(Attacks.size())) return nullptr;
        return &Attacks[static_cast<std::size_t>(currentAttack)];
    }
    const WeaponsHelper::Attack* CurrentAttack() const {
        if (currentAttack < 0 || currentAttack >= static_cast<int>(Attacks.size())) return nullptr;
        return &Attacks[static_cast<std::size_t>(currentAttack)];
    }
    /// CurrentWeaponInfo[settingsSlotIndex], or null when the index is outside the list.
    WeaponsHelper::WeaponInfo* CurrentInfo();

    // ---- Enabling and start (WeaponController.cpp) ----

    /// Enabling (the weapon becomes the active one): settings slot, working copies of the placement records,
    /// placement, trigger colliders, magazines, fire modes, the helper transform, damage volumes off, the
    /// first attack allowed at once, IK preparation.
    void OnEnable() override;
    /// The first frame: aim texture switch, grenade counts, a full magazine.
    void OnStart() override;
    /// Removes the weapon's helper transform with it.
    void OnDestroy() override;

    // ---- The frame and attacks (WeaponAttack.cpp) ----

    /// Placement upkeep, barrel spin, timers, the aim dropped 5 s after an attack raised it, hand
    /// transitions; then, for the local active character: wall detection, automatic reload, CheckButtons.
    void OnUpdate() override;
    /// Reads the aim, change-attack, attack and reload buttons.
    void CheckButtons();
    /// The gate of every attack; type is "Single" (one attack per press) or "Auto" (while held). isAttack
    /// false runs the release path (animation off, strikes and flame ended, barrel spinning down).
    void Attack(bool isAttack, std::string_view type);
    /// Dispatches to the routine of the current attack kind.
    void SwitchAttack(std::string_view type);
    /// Timed routine: waits for the end of the frame, then SwitchAttack(type).
    platform::Routine SetAimBeforeAttackTimeout(std::string type);
    /// One shot of a Bullets or Minigun attack: sound, animation, ammunition, muzzle flash, shell, the shot
    /// and its pellets.
    void BulletAttack();
    /// The next fire mode, or the next attack.
    void ChangeAttack();
    /// Copies the current fire mode's damage, rate, scatter and picture into the attack.
    void ChangeBulletType();
    /// The empty-magazine click.
    void PlayNoAmmoSound();
    /// A spent case of the current attack at its ejection point, when the attack has both; the shot makes it
    /// itself with spawnShellsImmediately, an animation event otherwise.
    void SpawnShell();

    // ---- Reload (WeaponReload.cpp) ----

    /// A reload request; cancels a running manual reload instead.
    void Reload();
    /// Timed routine: waits until the aim hand transition has ended and layer 1 is in "Idle", then starts
    /// the reload.
    platform::Routine ReloadTimeout();
    /// Timed routine: the ammunition transfer at the end of the reload animation less 0.3 s.
    platform::Routine ReloadProcess();
    /// Timed routine: ends the reload animation state after the clip's full length.
    platform::Routine DisableAnimation();
    /// Timed routine: 0.5 s, then "CanWalkWithWeapon".
    platform::Routine WalkWithWeaponTimeout();
    /// Aborts a reload; only rounds already moved stay in the magazine.
    void CancelReload();
    void PlayReloadAudio();
    /// Hides the magazine and shows a fresh copy of it in its place.
    void HideAndCreateNewMagazine();
    /// One round from the reserve into the magazine, while there is one and the magazine has room (the
    /// reload animation's AddBullet event). False when nothing moved.
    bool AddRound();
    /// The reload animation's magazine event: "show", "hide" or "hideAndCreate"; other values, or an attack
    /// without a magazine, do nothing.
    void ChangeMagazineVisibility(std::string_view value);
    /// Lets the magazine copies fall: each is unparented, gets a rigid body and is removed 10 s later.
    void DropMagazine();
    /// Puts the weapon back into the carrier's right hand and eases it to its place there (SetWeaponPosition),
    /// stopping an easing that still runs.
    void ReturnToHand();
    /// Timed routine: moves the weapon to the current placement record's position and rotation, faster after a
    /// cancelled reload, and sets them exactly on arrival.
    platform::Routine SetWeaponPosition();

    // ---- Melee and flame (WeaponMelee.cpp) ----

    void MeleeAttack();
    void MeleeAttackOff();
    /// One frame of flame: particles, fuel, the damage volume, the looped sound.
    void FireAttack();
    void FireAttackOff();

    // ---- Rockets and grenades (WeaponGrenades.cpp) ----

    /// One shot of a Rockets or GrenadeLauncher attack: a loaded rocket (or a fresh copy of the magazine) flies
    /// off as a FlyingProjectile. Refused before the rate of attack has passed and while reloading; a weapon
    /// without its projectile or muzzle logs once and spends nothing.
    void RocketAttack();
    /// Starts a throw of a Grenade attack; fullBody selects the whole-body throw of third person.
    void ThrowGrenade(bool fullBody);
    /// Timed routine "FlyGrenade": waits for the throw animation, then LaunchGrenade.
    platform::Routine FlyGrenade(bool fullBody);
    /// Releases the grenade in the hand: a stripped copy of the weapon flies off as a FlyingProjectile, the
    /// hand's grenade and one of the reserve are spent, and the weapon is hidden until the next is taken.
    void LaunchGrenade();
    /// A throw has started and its grenade has not left the hand yet.
    bool GrenadePending() const;

    // ---- Aim and hands (WeaponAim.cpp) ----

    /// Toggles aiming; only instantly has an effect of the three.
    void Aim(bool instantly, bool notSendToMultiplayer, bool gamepadInput);
    /// Pulls the weapon back from a wall before the muzzle enters it, and returns it when clear.
    void DetectObjects();
    /// Toggles the crouch pose of the hands.
    void CrouchHands();
    /// Prepares the hand targets and the pose flags.
    void SetIK();
    /// Timed routine: 0.5 s, then SetIK (the adjustment scene).
    platform::Routine SetIKTimeout();

    /// The scatter of the current attack for the current aim state: the attack's (mode's) base scatter,
    /// divided by 3 while aiming. Called on every change of aim, fire mode, attack and on enabling.
    void UpdateScatter();

    /// Number of shots fired since the weapon was made (pellets not counted).
    int ShotsFired() const { return shotsFired_; }

private:
    /// The automatic attack at opponents under the crosshair.
    void AutoAttack(const WeaponsHelper::Attack& attack);
    /// The start of a reload (from Reload or ReloadTimeout).
    void StartReload();
    /// The shot of one ray or pellet once its direction is known.
    void FireOne(const platform::RaycastHit& target, bool isHit);
    /// The aim button's three interaction styles.
    void AimButton();
    /// The projectile and muzzle a launcher needs; logs once per weapon when one is missing.
    bool LaunchGear(const WeaponsHelper::Attack& attack, bool needMuzzle);

    int shotsFired_ = 0;
    platform::RoutineHandle reloadTimeoutRoutine_;
    platform::RoutineHandle disableAnimationRoutine_;
    platform::RoutineHandle walkRoutine_;
    platform::RoutineHandle placeRoutine_;
    platform::RoutineHandle flyRoutine_;
    bool loggedUnbuilt_ = false;
};

void RegisterWeaponsTypes();
