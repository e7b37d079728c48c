#pragma once
// The player character's camera rig: the camera that follows the character in each view.
//
// The rig sits on the object holding the character's camera, under a pivot object (`MainCamera`) that it
// places freely in the world each frame. In its late update it reads the look input, places the pivot and
// the camera for the current view (third person behind the shoulder, first person at the eyes, top-down
// from above, free or fixed), keeps walls out of the third-person view, travels between views, places the
// point `BodyLookAt` the upper body aims at, and then lets the character turn.
//
// The rig also owns the aiming view (CameraAim.cpp): the camera moves to its aiming offsets and narrows its
// field of view, a weapon may show its scope picture or a full-screen aim texture, and some weapons switch to
// first person for a deep aim. Every frame it decides the cursor, whether and where the HUD crosshair shows and
// in which colour; in first person it bobs the view (CameraBobbing.cpp).
//
// A rig without a character logs "Disconnect between camera and controller" and switches itself off.

#include <array>
#include <span>

#include "character/CharacterHelper.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/math/Curve.h"
#include "platform/math/Math.h"
#include "platform/physics/RaycastHit.h"

class Controller;
class WeaponController;

namespace platform {
class Collider;
}

class CameraController : public platform::Component {
    PLATFORM_COMPONENT(CameraController)

    platform::Handle<::Controller> Controller;  ///< the character
    CharacterHelper::CameraOffset CameraOffset;
    platform::Handle<platform::Camera> Camera;           ///< the rig's own camera; taken on creation
    platform::Handle<platform::Camera> AimCamera;        ///< scopes and aim textures (optional)
    platform::Handle<platform::Camera> layerCamera;      ///< the extra camera; created at set-up when missing
    platform::Handle<platform::SceneObject> MainCamera;  ///< the pivot; created on creation when missing
    /// The first-person eye point; put under the head bone at set-up.
    platform::Handle<platform::SceneObject> CameraPosition;
    platform::Handle<platform::SceneObject> BodyLookAt;  ///< the point the upper body aims at
    /// Third person: the pivot looks at the head itself instead of the standing head height.
    bool CameraFollowCharacter = false;
    bool cameraDebug = false;  ///< reset the third-person position every frame

    // ---- Runtime ----
    float mouseX = 0.0f;                  ///< yaw of the third-person and top-down view. [Units: degrees]
    float mouseY = 0.0f;                  ///< pitch of the same
    platform::Vec2 _mouseAbsolute{0.0f};  ///< accumulated first-person look angles
    platform::Vec2 _smoothMouse{0.0f};
    platform::Vec2 targetDirection{0.0f};  ///< first-person base angles (pitch, yaw)
    float maxMouseAbsolute = 0.0f;         ///< first-person pitch limits, set by the character
    float minMouseAbsolute = 0.0f;
    float currentSensitivityX = 0.0f;  ///< look sensitivity in use
    float currentSensitivityY = 0.0f;
    platform::Vec2 mouseDelta{0.0f};    ///< first-person look input of this frame
    platform::Vec2 TPmouseDelta{0.0f};  ///< third-person and top-down touch look input of this frame
    platform::Vec3 desiredCameraPosition{0.0f};
    platform::Vec3 desiredBodyLookAtPosition{0.0f};
    float currentDistance = 0.0f;  ///< the third-person camera's local position under the pivot
    float currentOffsetX = 0.0f;
    float currentOffsetY = 0.0f;
    float cameraMovementDistance = 5.0f;     ///< third-person pivot distance behind the character. [Units: m]
    float cameraDistanse = 0.0f;             ///< fixed top-down: camera to ground along the view. [Units: m]
    platform::Vec3 LastMousePosition{0.0f};  ///< fixed top-down: the cursor's point in the world
    bool setCameraType = false;              ///< the camera has arrived in the current view
    bool canViewTarget = false;              ///< set 0.01 s after leaving first person
    bool cameraOcclusion = false;            ///< the ideal third-person spot is blocked
    bool useCameraJoystick = false;          ///< the top-down camera touch stick is pushed
    bool useGamepad = false;                 ///< the last look input came from a gamepad
    bool cameraPause = false;                ///< the camera alone is paused
    bool canUseCursorInPause = false;
    bool isCameraAimEnabled = false;       ///< the view is aiming
    bool isDeepAimEnabled = false;         ///< the view switched to first person for a deep aim
    float enableAimTextureTimeout = 0.0f;  ///< seconds since the aim was last toggled
    float CrosshairOffsetX = 0.0f;         ///< free top-down: the crosshair's screen position. [Units: px]
    float CrosshairOffsetY = 300.0f;
    CharacterHelper::BobbingValues currentBobbingValues;  ///< the bobbing in use; set with the weapon

    static void Describe(auto& f) {
        f.Field("Controller", &CameraController::Controller)
            .Field("CameraOffset", &CameraController::CameraOffset)
            .Field("Camera", &CameraController::Camera)
            .Field("AimCamera", &CameraController::AimCamera)
            .Field("layerCamera", &CameraController::layerCamera)
            .Field("MainCamera", &CameraController::MainCamera)
            .Field("CameraPosition", &CameraController::CameraPosition)
            .Field("BodyLookAt", &CameraController::BodyLookAt)
            .Field("CameraFollowCharacter", &CameraController::CameraFollowCharacter)
            .Field("cameraDebug", &CameraController::cameraDebug)
            .Field("CrosshairOffsetX", &CameraController::CrosshairOffsetX)
            .Field("CrosshairOffsetY", &CameraController::CrosshairOffsetY);
    }

    /// The aiming view's frame: the aim camera, the cursor and crosshair, the aiming offsets and distance, and
    /// the field of view.
    void OnUpdate() override;

    /// Takes the object's camera and creates the pivot "Camera <-> <character>" when there is none.
    void OnCreate() override;
    /// The character check: without one the rig reports it and switches itself off.
    void OnStart() override;
    /// The rig is placed each frame (third person and top-down, or first person).
    void OnLateUpdate() override;

    /// The rig's set-up, called by the character's first frame: the extra camera, the pivot hierarchy, the
    /// look-at point, the first-person eye point, the view's layers and animation flags, the look angles.
    void InitializeParameters();
    /// Sets the view's animation flags and layer weights on the character.
    void SetAnimVariables();
    /// The view's distances, offsets and sensitivities back to their configured values.
    void Reset();
    /// The look sensitivities of the view and the aim state.
    void SetSensitivity();
    /// Re-applies the view after the movement-type cycle: the look angles taken from the character.
    void ReloadParameters();
    /// Third person and top-down: the look input (touch, gamepad camera stick, mouse) into mouseX/mouseY.
    void GetMouseAxis();
    void TPCheckIfCameraOccluded();
    /// Moves the placed third-person camera in to where a wall between it and head first stops it.
    void KeepCameraOnTheCharactersSide(platform::Transform& camera, const platform::Vec3& head);
    /// The camera's distance and side offset move 60 % of the way to their targets.
    void ChangeCurrentPosition();
    void TPCalculateDesiredPosition();
    void TDCalculateDesiredPosition();
    void UpdateCameraPosition();
    void TPCameraUpdate();
    void TDCameraUpdate();
    void FPCameraUpdate();
    /// The travel between views: the camera moves (and turns) towards the target until it is within 0.1 m,
    /// then it arrives (setCameraType).
    void MoveCameraToTargetPosition(const platform::Vec3& position, const platform::Quat& rotation,
                                    bool includeRotation);
    /// Started when leaving first person: canViewTarget 0.01 s later.
    platform::Routine CameraTimeout();
    /// Toggles the aiming view: third person and first person toggle isCameraAimEnabled and the graph's "Aim";
    /// ending a first-person aim during a deep aim goes back to third person. Nothing in top-down.
    void Aim();
    /// Starts the switch into (or out of) the deep aim in the next frame.
    void DeepAim();
    /// Cursor visibility and lock, the crosshair's visibility, spread, colour and place, and the pick-up prompt.
    void ControlCrosshair();
    /// Fades the aim texture out, and drives the aim camera: into the scope screen for a scope weapon, off
    /// otherwise.
    void DisableAimTextures();
    /// The bobbing of the weapon taken (or the character's own for bare hands, no weapon, or a weapon using the
    /// common values); the curves are rebuilt and the idle curve plays.
    void InitializeHeadBobbingValues(const ::WeaponController* weaponController);
    /// Builds the four bobbing curves for amplitude (degrees) and duration (seconds).
    void SetBoobingValues(float amplitude, float duration);
    /// The current bobbing angle. [Units: degrees]
    float BobbingValue() const { return bobbingValue; }
    /// The normal field of view, taken at set-up. [Units: degrees]
    float NormalFieldOfView() const { return normDepth; }
    /// The spread handed to the crosshair layout: 1.5 while attacking, 2 while moving, else 1.
    float CrosshairMultiplier() const { return crosshairMultiplier; }

private:
    /// The character, or null after reporting the disconnect once and switching the rig off.
    ::Controller* Character();
    bool ThirdPersonPlaysTopDown() const;
    bool Paused() const;
    /// The height of the ground under the hips (the character's height when nothing is below).
    float FloorHeight() const;
    platform::Vec3 FloorRayOrigin() const;
    /// A bone of the character: the designer's object, else the skeleton's bone; null when neither exists.
    platform::Transform* Bone(const platform::Handle<platform::SceneObject>& designer, platform::HumanBone bone) const;
    platform::Vec3 HeadPosition() const;
    platform::Transform* CameraTransform() const;
    platform::Transform* Pivot() const;
    /// The three cameras stop (hide) or start drawing a layer.
    void CullLayer(std::string_view layer, bool show);
    void FixedTopDownLookAt(::Controller& c, float floorHeight);
    /// The switch into or out of the deep aim, one frame after DeepAim.
    platform::Routine DeepAimDelay();
    /// Aiming offsets, distance and field of view of the frame.
    void AimingView(::Controller& c);
    void FieldOfView(::Controller& c);
    /// The aim placeholder and scope fills blend their alpha towards target; false without a placeholder.
    bool BlendAimTexture(::Controller& c, float target);
    void CrosshairColor(::Controller& c, const ::WeaponController& weapon);
    /// Advances the bobbing clock (once a frame).
    void AdvanceBobbing(const ::Controller& c);
    /// The bobbing angle of the frame (first person, once the camera has arrived).
    void UpdateBobbing(const ::Controller& c);
    /// The view's pitch and yaw, with the bobbing angle taken off its axis.
    platform::Quat BobbedRotation(const platform::Transform& view) const;

    platform::Handle<platform::SceneObject> preOcclededCamera;  ///< the unobstructed third-person spot
    platform::Handle<platform::SceneObject> body;               ///< the character's TopBody
    platform::Vec2 GamePadAxis{0.0f};
    platform::Vec2 LastGamepadAxis{0.0f};
    platform::Vec3 _position{0.0f};
    platform::Vec3 bodyLookAtPosition{0.0f};
    float velX = 0.0f, velY = 0.0f, velZ = 0.0f;
    float desiredDistance = 0.0f;
    float desiredOffsetX = 0.0f;
    float floorHeight = 0.0f;
    std::array<platform::Collider*, 2> occlusionCollisers{nullptr, nullptr};
    int touchId = -1;
    platform::Vec2 MobileTouchjPointA{0.0f};
    platform::Vec2 MobileTouchjPointB{0.0f};
    platform::Vec2 mobileCameraStickDirection{0.0f};
    // Aiming view
    float normDepth = 60.0f;  ///< the camera's field of view outside aiming
    float crosshairMultiplier = 1.0f;
    std::array<platform::Vec2, 5> currentCrosshairPositions{};  ///< entries 1-4: top, bottom, right, left part
    bool cursorImageHasChanged = false;                         ///< the fixed top-down cursor picture is in use
    std::array<platform::Vec2, 5> crosshairLayout_{};  ///< the parts' places on the HUD, taken at the first frame
    bool crosshairLayoutTaken_ = false;
    bool crosshairPlaced_ = false;  ///< the crosshair sits where the view wants it
    platform::Vec2 crosshairPlace_{0.0f};
    // Bobbing
    platform::FlatCurve fpIdleCurve, fpWalkCurve, fpRunCurve, fpCrouchCurve;
    enum class BobbingCurve { Idle, Walk, Run, Crouch };
    const platform::FlatCurve& CurveOf(BobbingCurve curve) const;
    BobbingCurve currentCurve = BobbingCurve::Idle;  ///< the curve playing
    BobbingCurve newCurve = BobbingCurve::Idle;      ///< the one to change to
    float bobbingTime = 0.0f;
    float bobbingValue = 0.0f;
    bool canUseNewBobbingCurve = false;
    bool bobbingInitialized_ = false;

    platform::LayerMask layerMask_{0xffffffffu};       ///< the rays' mask (Helper::LayerMask), taken at set-up
    platform::LayerMask spotSphereMask_{0xffffffffu};  ///< what can block the unobstructed spot
    platform::Vec3 placedCamera_{0.0f};                ///< third person: the camera's place before the wall check
    bool cameraPlaced_ = false;                        ///< placedCamera_ is last frame's, for the occlusion probe
    bool floorMeasured_ = false;                       ///< floorHeight is this frame's, from the occlusion probe
    bool connected_ = false;                           ///< a character was attached at set-up
    bool disconnectReported_ = false;                  ///< the missing character was reported
    bool ownsPivot_ = false;                           ///< the pivot was created by this rig
    bool initialized_ = false;                         ///< InitializeParameters ran
};

// The description names the character, so it is built only in CameraController.cpp, which sees both types.
extern template const platform::TypeInfo& platform::TypeOf<CameraController>();

void RegisterCameraTypes();

namespace CharacterHelper {

/// Third-person pivot placement: base = (character x, the head's height while jumping or else floorHeight +
/// 2, character z); returns base + Euler(mouseY, mouseX, 0) applied to (0, 0, -distance).
platform::Vec3 CalculatePosition(const Controller& controller, const platform::Vec3& headPosition, float floorHeight,
                                 float mouseX, float mouseY, float distance);
/// Top-down placement. "camera": (character x, floorHeight + 2, character z) + Euler(TopDownAngle - 10,
/// mouseX, 0) applied to (0, 0, -10); "body": the same with pitch 0 and base height 0.
platform::Vec3 CalculatePosition_2(const Controller& controller, std::string_view type, float floorHeight, float mouseX,
                                   float topDownAngle);
/// Lines in the occlusion probe.
constexpr std::size_t kCameraPointLines = 5;
/// The occlusion probe's lines: from `from` to the four near-plane corners of camera placed at `point`, and to
/// `point` moved back by the near distance along the camera's forward.
void CameraPointLines(const platform::Vec3& from, const platform::Vec3& point, const platform::Camera& camera,
                      std::span<platform::RayQuery, kCameraPointLines> lines);
/// The smallest hit distance of the probe's lines, or -1 when none hit.
float NearestCameraPointHit(std::span<const platform::RaycastHit, kCameraPointLines> hits);
/// The occlusion probe: lines from `from` to the four near-plane corners of camera placed at `point`, and to
/// `point` moved back by the near distance along the camera's forward. The smallest hit distance from
/// `from`, or -1 when no line hits. Trigger volumes never block the view.
float CheckCameraPoints(const platform::Vec3& from, const platform::Vec3& point, const platform::Camera& camera,
                        platform::LayerMask mask);

}  // namespace CharacterHelper
