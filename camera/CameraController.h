#pragma once
// The player character's camera rig: the camera that follows the character in each view. The rig's views,
// aiming and bobbing fill this class in with their own work.

#include "character/CharacterHelper.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/math/Math.h"

class Controller;

class CameraController : public platform::Component {
    PLATFORM_COMPONENT(CameraController)

    platform::Handle<::Controller> Controller;  ///< the character
    CharacterHelper::CameraOffset CameraOffset;
    platform::Handle<platform::Camera> Camera;           ///< the rig's own camera
    platform::Handle<platform::Camera> AimCamera;        ///< scopes and aim textures
    platform::Handle<platform::Camera> layerCamera;      ///< the extra camera
    platform::Handle<platform::SceneObject> MainCamera;  ///< the pivot the rig places each frame
    platform::Handle<platform::SceneObject> BodyLookAt;  ///< the point the upper body aims at

    // ---- Runtime ----
    float mouseX = 0.0f;                  ///< yaw of the third-person and top-down view. [Units: degrees]
    float mouseY = 0.0f;                  ///< pitch of the same
    platform::Vec2 _mouseAbsolute{0.0f};  ///< accumulated first-person look angles
    platform::Vec2 _smoothMouse{0.0f};
    platform::Vec2 targetDirection{0.0f};  ///< first-person base angles (pitch, yaw)
    float maxMouseAbsolute = 0.0f;         ///< first-person pitch limits, set by the character
    float minMouseAbsolute = 0.0f;
    float cameraMovementDistance = 5.0f;  ///< third-person pivot distance behind the character. [Units: m]
    bool setCameraType = false;           ///< the camera has arrived in the current view
    bool canUseCursorInPause = false;
    bool isCameraAimEnabled = false;
    bool isDeepAimEnabled = false;
    bool canViewTarget = false;

    static void Describe(auto& f) {
        f.Field("Controller", &CameraController::Controller)
            .Field("CameraOffset", &CameraController::CameraOffset)
            .Field("Camera", &CameraController::Camera)
            .Field("AimCamera", &CameraController::AimCamera)
            .Field("layerCamera", &CameraController::layerCamera)
            .Field("MainCamera", &CameraController::MainCamera)
            .Field("BodyLookAt", &CameraController::BodyLookAt);
    }

    /// Sets the view's animation flags and layer weights on the character.
    void SetAnimVariables() {}
};

// The description names the character, so it is built only in CameraController.cpp, which sees both types.
extern template const platform::TypeInfo& platform::TypeOf<CameraController>();

void RegisterCameraTypes();
