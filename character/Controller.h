#pragma once
// The player character: one scene object with this component (movement, state, health), an inventory, a
// child camera rig, an animation state machine, a capsule mover and a ragdoll skeleton.
//
// The class keeps its whole field set here; its behaviour lives in source files by topic:
// ControllerSetup.cpp (creation, first frame, re-enabling, InitializeParameters), ControllerLocomotion.cpp
// (the frame, input, turning, motion, footsteps), ControllerJump.cpp (sprint, crouch, jump, ground contact,
// feet IK weights), ControllerAim.cpp (upper-body aim), ControllerHealth.cpp (damage entries, health display
// and death). Designer fields are public and keep their content names; runtime state that nothing outside
// reads is private with a trailing underscore.
//
// Until a camera rig drives the character, the camera's facing is the scene's main camera (or the character
// itself without one), and the upper body aims along the character's own facing.
//
// Everything that hurts the character comes through Damage, TakingDamage or TakingDamageFromColliders;
// nothing else lowers `health`. A character is alive while health > 0; the hit that brings it to 0 or below
// runs the death once, and from then on damage is ignored.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character/CharacterHelper.h"
#include "common/Helper.h"
#include "common/IKHelper.h"
#include "common/MultiplayerHelper.h"
#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Signal.h"
#include "platform/display/Texture.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/UIGraphic.h"

class CameraController;
class GameManager;
class HitMarker;
class InventoryManager;
class ProjectSettings;
class UIManager;

class Controller : public platform::Component {
    PLATFORM_COMPONENT(Controller)

    /// The direction class of the movement input.
    enum class Direction {
        Forward = 0,
        Backward = 1,
        Left = 2,
        Right = 3,
        Stationary = 4,
        ForwardLeft = 5,
        ForwardRight = 6,
        BackwardLeft = 7,
        BackwardRight = 8,
    };

    // ======== Set-up and views ========

    platform::Handle<platform::CapsuleMover> CharacterController;  ///< added at set-up when missing
    platform::Handle<::InventoryManager> inventoryManager;         ///< taken from the object on creation
    platform::Handle<::UIManager> UIManager;                       ///< the UI root; set at set-up
    platform::Handle<::GameManager> gameManager;                   ///< the scene's game manager, when there is one
    /// The stored settings object "Input"; loaded at set-up.
    std::shared_ptr<const ProjectSettings> projectSettings;

    CharacterHelper::CameraType TypeOfCamera = CharacterHelper::CameraType::ThirdPerson;  ///< current view
    CharacterHelper::CameraType PreviousTypeOfCamera = CharacterHelper::CameraType::ThirdPerson;
    CharacterHelper::CameraParameters CameraParameters;
    CharacterHelper::MovementType movementType = CharacterHelper::MovementType::Standard;
    /// Top-down is played with the third-person camera (the free top-down view).
    bool emulateTDModeLikeTP = false;
    /// Third person is in its always-aiming mode.
    bool isAlwaysTpAimEnabled = false;

    platform::Handle<platform::AnimationStateMachine> anim;  ///< taken at set-up
    /// The character's animation graph.
    std::shared_ptr<const platform::AnimationGraph> characterAnimatorController;
    /// A per-character copy of the graph whose clips weapons replace; built at set-up.
    std::shared_ptr<platform::AnimationOverrides> newController;
    Helper::AnimationClipOverrides ClipOverrides;  ///< the override list of newController

    CharacterHelper::CharacterOffset CharacterOffset;
    CharacterHelper::BodyObjects BodyObjects;
    platform::Handle<platform::SceneObject> DirectionObject;      ///< marker giving the body's facing
    platform::Handle<platform::SceneObject> handDirectionObject;  ///< marker giving the hands' facing
    platform::Handle<platform::SceneObject> thisCamera;           ///< the camera rig's object
    platform::Handle<::CameraController> CameraController;        ///< the camera rig
    /// The trigger whose radius is the noise the character makes for AI hearing; created at set-up when
    /// missing.
    platform::Handle<platform::SphereCollider> noiseCollider;
    /// Object "ColliderToCheckObjects" under TopBody; created on the first frame.
    platform::Handle<platform::SceneObject> ColliderToObjectsDetection;
    /// First-person hands swing after the camera's turns.
    bool smoothHandsMovement = true;
    /// Sway strength: 1 is the normal swing, larger values swing further for the same turn. [Limit: 0 to 10]
    float smoothHandsMovementValue = 1.0f;

    float middleAngleX = 0.0f;      ///< added to the first-person pitch limits. [Units: degrees]
    float defaultGravity = -9.81f;  ///< vertical gravity; the physics gravity's y at set-up. [Units: m/s]
    float currentGravity = -9.81f;
    float defaultCharacterCenter = 0.51f;  ///< the capsule centre's height; -CharacterHeight at set-up. [Units: m]
    /// How far the capsule centre is raised when crouching in first person. [Units: m] [Limit: 0.1 to 10]
    float CrouchHeight = 0.5f;
    bool ActiveCharacter = false;          ///< under control; set by the game manager, true without one
    bool isRemoteCharacter = false;        ///< driven from elsewhere
    bool isCharacterInLobby = false;       ///< only stands as a model in a lobby: updates do nothing
    bool AdjustmentScene = false;          ///< the scene is the designers' adjustment scene
    bool firstSceneStart = true;           ///< set-up has not run yet
    float changeCameraTypeTimeout = 0.0f;  ///< seconds since the last view change
    bool isPause = false;
    /// Live damage-direction markers; only the markers add and remove themselves.
    std::vector<platform::Handle<HitMarker>> hitMarkers;
    int currentAnimatorLayer = 0;  ///< the animation layer of the current view's upper body (1 or 2)

    // ======== Locomotion ========

    CharacterHelper::Speeds FPSpeed;
    CharacterHelper::Speeds TPSpeed;
    CharacterHelper::Speeds TDSpeed;

    Direction MoveDirection = Direction::Forward;
    platform::Vec3 directionVector{0.0f};  ///< raw input this frame; x right, z forward, character frame
    platform::Vec3 MoveVector{0.0f};       ///< the motion of this frame. [Units: m/s once scaled]
    float CurrentSpeed = 0.0f;             ///< [Units: m/s]
    float speedDivider = 1.0f;             ///< divides every speed and the root motion. [Limit: > 0]
    float TPspeedOffset = 1.0f;            ///< multiplies the third-person root motion. [Limit: 0.1 to 2]
    bool hasMoveButtonPressed = false;
    bool clickMoveButton = false;
    /// Noise radii by state. [Units: m] [Limit: 0 to 50]
    float IdleNoise = 0.0f;
    float MovementNoise = 0.0f;
    float SprintMovementNoise = 0.0f;
    float CrouchIdleNoise = 0.0f;
    float CrouchMovementNoise = 0.0f;
    float noiseRadius = 0.0f;  ///< current radius of the noise trigger. [Units: m]
    bool inGrass = false;      ///< set by grass zones; halves the movement noise
    int currentGrassID = -1;   ///< instance id of the grass zone the character is in; -1 for none
    bool SmoothCameraWhenMoving = true;
    int touchId = -1;  ///< finger followed by the touch movement stick
    bool onNavMesh = false;
    int currentNavMeshArea = -1;  ///< area mask under the character; -1 off the mesh
    float currentCharacterControllerCenter = 0.0f;
    platform::Quat CurrentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    platform::Handle<platform::SoundSource> FeetAudioSource;          ///< plays footsteps
    int characterTag = 0;                                             ///< index into the surfaces' footstep lists
    std::shared_ptr<const platform::Texture> blipMainTexture;         ///< the minimap blip's picture
    std::shared_ptr<const platform::Texture> blipMultiplayerTexture;  ///< the same for a remote character

    // ======== Health, damage and death ========

    float health = 100.0f;         ///< current health; no upper bound in play. [Limit: 1 to 1000 at start]
    float healthPercent = 100.0f;  ///< the health that fills the bar; copied from health at set-up
    bool oneShotOneKill = false;   ///< every hit is lethal
    std::vector<std::shared_ptr<const platform::SoundClip>> damageSounds;  ///< played when hurt
    /// Hits (or seconds of burning) between two damage sounds. [Limit: 0 to 100]
    int playDamageSoundsDelay = 0;
    /// Plays the damage sounds; set-up adds one when damageSounds is not empty and the object has none.
    platform::Handle<platform::SoundSource> audioSource;
    /// The ragdoll bones in a fixed order: 0-1 body (0 the hips), 2 head, 3-6 legs, 7-10 hands.
    std::vector<platform::Handle<platform::SceneObject>> BodyParts =
        std::vector<platform::Handle<platform::SceneObject>>(11);
    float headMultiplier = 1.0f;  ///< damage factors handed to the body-part colliders
    float bodyMultiplier = 1.0f;
    float handsMultiplier = 1.0f;
    float legsMultiplier = 1.0f;
    /// Melee attackers currently touching the body, one record each.
    std::vector<Helper::Attacker> colliderAttackers;
    /// Blood decals weapons place on the body; created with one empty entry.
    std::vector<std::shared_ptr<const platform::Texture>> BloodHoles{nullptr};
    std::vector<platform::Handle<platform::SceneObject>> additionalHitEffects;  ///< effects spawned at a hit
    platform::Handle<platform::UIRawImage> blipRawImage;                        ///< the character's minimap blip
    std::shared_ptr<const platform::Texture> blipDeathTexture;                  ///< what the blip shows after death

    // ======== Jump, crouch, sprint ========

    bool isSprint = false;
    bool isCrouch = false;
    bool isJump = false;
    bool activeJump = true;                 ///< the character may jump
    float changeSprintStateTimeout = 0.0f;  ///< seconds since the sprint state last changed by stick
    float JumpPosition = 0.0f;              ///< world height the rising jump aims at. [Units: m]
    float defaultHeight = -1.0f;            ///< hips to ground when standing; -1 until measured. [Units: m]
    float headHeight = -1.0f;               ///< head to ground when standing; -1 until measured. [Units: m]
    float SmoothIKSwitch = 1.0f;            ///< weight of the feet IK. [Limit: 0 to 1]
    IKHelper::FeetIKVariables IKVariables;

    // ======== Upper-body aim ========

    float bodyRotationUpLimit_y = 0.0f;  ///< current yaw and pitch limits of the upper body. [Units: degrees]
    float bodyRotationDownLimit_y = 0.0f;
    float bodyRotationUpLimit_x = 0.0f;
    float bodyRotationDownLimit_x = 0.0f;
    bool bodyLimit = false;  ///< the pitch was clamped this frame
    /// The upper body's turn toward the aim after the last animation pass (world space); the hand IK lays the
    /// barrel on the view through it.
    platform::Quat upperBodyTurn{1.0f, 0.0f, 0.0f, 0.0f};
    platform::Vec3 BodyLocalEulerAngles{0.0f};             ///< TopBody's local angles, x and y folded into -180..180
    platform::Quat RotationAngle{1.0f, 0.0f, 0.0f, 0.0f};  ///< the rotation first-person turning aims at
    bool DebugMode = false;                                ///< turns the body turning off

    // ======== Teams ========

    MultiplayerHelper::Teams multiplayerTeam = MultiplayerHelper::Teams::Null;
    MultiplayerHelper::CanKillOthers canKillOthers = MultiplayerHelper::CanKillOthers::Everyone;

    static void Describe(auto& f) {
        f.Field("CharacterController", &Controller::CharacterController)
            .Field("TypeOfCamera", &Controller::TypeOfCamera)
            .Field("CameraParameters", &Controller::CameraParameters)
            .Field("movementType", &Controller::movementType)
            .Field("characterAnimatorController", &Controller::characterAnimatorController)
            .Field("CharacterOffset", &Controller::CharacterOffset)
            .Field("BodyObjects", &Controller::BodyObjects)
            .Field("DirectionObject", &Controller::DirectionObject)
            .Field("handDirectionObject", &Controller::handDirectionObject)
            .Field("thisCamera", &Controller::thisCamera)
            .Field("CameraController", &Controller::CameraController)
            .Field("noiseCollider", &Controller::noiseCollider)
            .Field("CrouchHeight", &Controller::CrouchHeight)
            .Range(0.1, 10)
            .Field("smoothHandsMovement", &Controller::smoothHandsMovement)
            .Field("smoothHandsMovementValue", &Controller::smoothHandsMovementValue)
            .Range(0, 10)
            .Field("isCharacterInLobby", &Controller::isCharacterInLobby)
            .Field("FPSpeed", &Controller::FPSpeed)
            .Field("TPSpeed", &Controller::TPSpeed)
            .Field("TDSpeed", &Controller::TDSpeed)
            .Field("speedDivider", &Controller::speedDivider)
            .Above(0)
            .Field("TPspeedOffset", &Controller::TPspeedOffset)
            .Range(0.1, 2)
            .Field("IdleNoise", &Controller::IdleNoise)
            .Range(0, 50)
            .Field("MovementNoise", &Controller::MovementNoise)
            .AtLeast(0)
            .Field("SprintMovementNoise", &Controller::SprintMovementNoise)
            .AtLeast(0)
            .Field("CrouchIdleNoise", &Controller::CrouchIdleNoise)
            .AtLeast(0)
            .Field("CrouchMovementNoise", &Controller::CrouchMovementNoise)
            .AtLeast(0)
            .Field("SmoothCameraWhenMoving", &Controller::SmoothCameraWhenMoving)
            .Field("FeetAudioSource", &Controller::FeetAudioSource)
            .Field("characterTag", &Controller::characterTag)
            .Field("blipMainTexture", &Controller::blipMainTexture)
            .Field("blipMultiplayerTexture", &Controller::blipMultiplayerTexture)
            .Field("health", &Controller::health)
            .Range(1, 1000)
            .Field("oneShotOneKill", &Controller::oneShotOneKill)
            .Field("damageSounds", &Controller::damageSounds)
            .Field("playDamageSoundsDelay", &Controller::playDamageSoundsDelay)
            .Range(0, 100)
            .Field("audioSource", &Controller::audioSource)
            .Field("BodyParts", &Controller::BodyParts)
            .Field("headMultiplier", &Controller::headMultiplier)
            .AtLeast(0)
            .Field("bodyMultiplier", &Controller::bodyMultiplier)
            .AtLeast(0)
            .Field("handsMultiplier", &Controller::handsMultiplier)
            .AtLeast(0)
            .Field("legsMultiplier", &Controller::legsMultiplier)
            .AtLeast(0)
            .Field("BloodHoles", &Controller::BloodHoles)
            .Field("additionalHitEffects", &Controller::additionalHitEffects)
            .Field("blipDeathTexture", &Controller::blipDeathTexture)
            .Field("activeJump", &Controller::activeJump)
            .Field("IKVariables", &Controller::IKVariables)
            .Field("DebugMode", &Controller::DebugMode)
            .Field("multiplayerTeam", &Controller::multiplayerTeam)
            .Field("canKillOthers", &Controller::canKillOthers)
            .Method("PlayStepSound", &Controller::PlayStepSound)
            .template Requires<platform::AnimationStateMachine>();
    }

    // ---- Health, damage and death ----

    /// A hit of an unnamed enemy (the level's time-out, a chaser's strike): TakingDamage(damage, "enemy").
    void Damage(float damage);
    /// A hit of the given kind ("bullet", "headshot", "explosion", "fire", ...) by an attacker, when known.
    void Damage(float damage, std::string_view attackType, const std::optional<Helper::ActorID>& attackerActorNumber);
    /// The damage step: ignored once dead; a lethal hit with oneShotOneKill; the damage sound at its cadence
    /// (hits, or seconds of burning for "fire"); health lowered by damage (not clamped); then ControlHealth.
    /// syncInMultiplayer has no effect. A non-finite damage is refused with a log line.
    void TakingDamage(float damage, std::string_view attackType, bool syncInMultiplayer,
                      const std::optional<Helper::ActorID>& attackerActorID);
    /// Damage from a melee or flame volume whose root object is attacker, after the team rule: a soldier's
    /// first attack, a character's current weapon attack or its fist damage. Flame and fire attacks are per
    /// second and scaled by the frame time (the fixed step inside physics callbacks). type is "melee" or
    /// "fire".
    void TakingDamageFromColliders(platform::SceneObject* attacker, std::string_view type);
    /// Refreshes the health text, bar and blood splatter, and starts the death when health is gone.
    /// Pickups call it with an empty attackType after adding health.
    void ControlHealth(std::string_view attackType, const std::optional<Helper::ActorID>& attackerActorID);
    /// The health part of the set-up: healthPercent = health, and the damage-sound counter primed with
    /// playDamageSoundsDelay so that the first hit sounds. Called by the set-up on every enabling.
    void InitializeHealth();
    // ---- Set-up (ControllerSetup.cpp) ----

    /// Takes the object's inventory and gives it this character; turns off the mouse emulated by touches.
    void OnCreate() override;
    /// The first frame: the body-part set-up, the "ColliderToCheckObjects" object under TopBody, the AI
    /// zone registration, the one-time InitializeParameters, and the health display.
    void OnStart() override;
    /// Re-enabling after the first frame (not in a lobby): the routines stop and InitializeParameters
    /// repeats its every-time steps.
    void OnEnable() override;
    /// The set-up that turns a spawned character into a playable one. The first run (firstSceneStart set)
    /// also loads the settings, picks the starting view and adds what is missing (capsule mover, navigation
    /// obstacle, noise trigger, audio source); every run resets the movement states, gives the animation
    /// machine its own copy of the graph, applies the view, reads the bindings and tags the object
    /// "Player". Never adds a second device subscription.
    void InitializeParameters();

    // ---- Views (CharacterViews.cpp) ----

    /// The view binding's cycle through the views the character may use. Refused (nothing changes, not even
    /// the wait between presses) while paused, jumping, in the graph's "Pause", while the weapon reloads or
    /// its hands are still moving to aim, during a deep aim, and within 1 s of the last change.
    void ChangeCameraType();
    /// Switches straight to type (deep aim); only refused while paused.
    void ChangeCameraType(CharacterHelper::CameraType type);
    /// The movement binding: in top-down the next of the four top-down modes; in third person Standard ->
    /// AllDirections -> always aiming -> Standard; nothing in first person.
    void ChangeMovementType();
    /// Switches to type once the weapon's hands have settled from its aim (or it has left the hand); ends
    /// without a switch when the character dies first.
    platform::Routine ChangeCameraTimeout(CharacterHelper::CameraType type);

    // ---- Frame (ControllerLocomotion.cpp) ----

    /// The frame order of the character: view timer, sprint timer and noise radius, then (for the active
    /// character) bindings, ground contact, input, turning, motion, jump and the navigation-mesh test.
    void OnUpdate() override;
    /// Root motion of the third-person walk and run (not in first person or a lobby).
    void OnRootMotion() override;
    /// The feet IK weights (the IK itself comes with the feet solver).
    void OnIK(int layerIndex) override;
    /// The feet's ground rays and goals with their weights, right foot then left, in the base layer's IK pass
    /// (ControllerFeetIK.cpp).
    void FeetIK();
    /// Without a camera rig, the character aims its upper body along its own facing after the animation
    /// pass; a rig calls the upper-body operations itself.
    void OnLateUpdate() override;

    // ---- Locomotion (ControllerLocomotion.cpp) ----

    /// Reads the movement input (touch stick, gamepad stick or keyboard) into directionVector, the noise
    /// target and the damped blend parameters; classifies the direction.
    void GetLocomotionInput();
    /// Turns the character along the input while walking or running, or towards the camera's yaw.
    void SnapAlignCharacterWithCamera();
    /// Moves the capsule by the input (first person, top-down, third person while jumping or aiming) with
    /// the obstacle test ahead, and by gravity every frame.
    void ProcessMotion();
    /// Classifies directionVector and sets the matching direction bool of the animation graph.
    void CurrentMoveDirection();
    /// Clears the eight direction bools.
    void NullDirectionAnimations();
    /// The ground speed of the direction class from a view's speeds, divided by speedDivider. [Units: m/s]
    float MoveSpeed(const CharacterHelper::Speeds& speeds) const;
    /// run when sprinting, else crouch when crouching, else norm.
    float ChoiceSpeed(float norm, float run, float crouch) const;
    /// A footstep on the surface under the character (the walk and run clips' events call it).
    void PlayStepSound(float volume);
    /// Makes the minimap cursor ("Character Cursor", the character's blip picture) once there is a map frame.
    void CreateNewBlip();
    /// The direction class of an input (x right, z forward). With lockedTopDown the class comes from the
    /// signed angle from the character's forward to the input in degrees (angleToInput); otherwise from the
    /// signs of x and z.
    static Direction ClassifyDirection(const platform::Vec3& input, bool lockedTopDown, float angleToInput);

    // ---- Jump, crouch, sprint and ground contact (ControllerJump.cpp) ----

    /// type "press": active tells whether the button is held; "click": toggles. Ignored while paused or
    /// jumping.
    void Sprint(bool active, std::string_view type);
    /// The same for crouching; also ignored in top-down and in third person while a weapon is being taken.
    void Crouch(bool active, std::string_view type);
    void ActivateSprint();
    void DeactivateSprint();
    void ActivateCrouch();
    /// Stands up unless the room above is less than 1.5 × headHeight.
    void DeactivateCrouch();
    /// Starts a jump when the character stands on the floor and may jump.
    void Jump();
    /// The jump's target height, lowered by a ceiling anywhere over the rise; no rise when the ceiling is too
    /// low.
    void CalculateJumpParameters();
    /// The rise towards JumpPosition, ending at the target or when something above stops the capsule; then
    /// gravity fading back in.
    void JumpProcess();
    /// Ground contact ("OnFloor"), landing, and the ground ahead ("OnFloorForward", "FallingHeight").
    void HeightDetection();
    /// True while the rise of a jump goes on.
    bool IsRising() const { return flyingUp_; }
    /// The last ground check found the floor under the capsule ("OnFloor").
    bool IsOnFloor() const { return onFloor_; }
    /// The last frame's input moved the character ("Move").
    bool IsMoving() const { return move_; }
    /// The crouch binding may be used again.
    bool CrouchBindingReady() const { return crouchTimeOut_; }

    // ---- Upper-body aim (ControllerAim.cpp) ----

    /// Turns TopBody about DirectionObject towards bodyLookAt (world space), within limits that open while
    /// aiming with a weapon and close otherwise. Called after the animation pass.
    void BodyLookAt(const platform::Vec3& bodyLookAt);
    /// The upper-body correction angles of CharacterOffset applied to TopBody.
    void TopBodyOffset();
    /// Folds TopBody's angles, turns the legs after the view in first person beyond 50 degrees of twist,
    /// and keeps the pitch difference in middleAngleX.
    void CharacterRotation();

    /// True once the death has run.
    bool IsDead() const { return dead_; }

private:
    /// The death: ragdoll, HUD hidden, components disabled, view stored, weapon destroyed, AI zones told.
    /// Runs once; the arguments are not used.
    void Death(std::string_view attackType, const std::optional<Helper::ActorID>& killerActor);

    // ---- Set-up helpers ----
    void ChooseStartingView();
    void SetUpAnimationGraph();
    void SubscribeToDevices();

    // ---- Frame helpers ----
    /// The camera's facing on the ground plane (unit, world space): the rig's pivot, else the scene's main
    /// camera, else the character's own forward.
    platform::Vec3 CameraForward() const;
    /// The rotation about the vertical that turns the character's frame into the camera's.
    platform::Quat CameraYawRotation() const;
    void SprintAndCrouchBindings();
    void StartCrouching(std::string_view type);
    void CheckOnNavMesh();
    void UpdateFeetIKWeight();
    /// A bone of the character: the designer's object, else the skeleton's bone; null when neither exists.
    platform::Transform* BoneOf(const platform::Handle<platform::SceneObject>& designer,
                                platform::HumanBone bone) const;
    bool ThirdPersonPlaysTopDown() const;
    const CharacterHelper::Speeds& ViewSpeeds() const;
    bool IsMobileInput() const;

    // ---- Routines ----
    platform::Routine CrouchTimeout();
    platform::Routine ChangeBodyHeight();
    platform::Routine SetDefaultHeight();

    // ---- Locomotion state ----
    platform::Vec3 CheckCollisionVector_{0.0f};  ///< input direction of the obstacle test
    bool CanMove_ = false;                       ///< the capsule was moved by input this frame
    bool isObstacle_ = false;                    ///< something blocks the way ahead
    float angleBetweenCharacterAndCamera_ = 0.0f;
    platform::Vec2 MobileTouchjPointA_{0.0f};
    platform::Vec2 MobileTouchjPointB_{0.0f};
    platform::Vec2 MobileMoveStickDirection_{0.0f};
    float checkOnNavMeshTimer_ = 0.0f;
    bool move_ = false;                                  ///< mirrors the animation bool "Move"
    bool onFloor_ = false;                               ///< mirrors the animation bool "OnFloor"
    float appliedNoiseRadius_ = -1.0f;                   ///< the radius last given to the noise trigger
    platform::Handle<platform::SceneObject> joysticks_;  ///< the on-screen movement stick's object
    /// The character's facing at set-up: the camera's facing when there is no camera at all.
    platform::Vec3 referenceForward_{0.0f, 0.0f, 1.0f};

    // ---- Damage state ----
    float currentDamageSoundsDelay_ = 0.0f;  ///< hits (or seconds of burning) since the last damage sound
    bool dead_ = false;
    platform::Subscription deviceChanges_;  ///< re-reads the gamepad bindings when a device arrives

    // ---- Jump and crouch state ----
    bool flyingUp_ = false;       ///< the jump is still rising
    bool crouchTimeOut_ = true;   ///< the crouch binding may be used again
    float newJumpHeight_ = 0.0f;  ///< jump height allowed by a ceiling
    platform::RoutineHandle crouchTimeoutRoutine_;
    platform::RoutineHandle bodyHeightRoutine_;
    bool onFloorForward_ = false;  ///< mirrors the animation bool "OnFloorForward"

    // ---- Upper-body state ----
    float hipsAngleX_ = 0.0f;
    float spineAngleX_ = 0.0f;
};

PLATFORM_ENUM_NAMES(Controller::Direction, "Forward", "Backward", "Left", "Right", "Stationary", "ForwardLeft",
                    "ForwardRight", "BackwardLeft", "BackwardRight")

// The description names the camera rig, so it is built only in CharacterTypes.cpp, which sees both types.
extern template const platform::TypeInfo& platform::TypeOf<Controller>();

/// Registers the character's component types by name (content files name them).
void RegisterCharacterTypes();
