#include "camera/CameraController.h"

void RegisterCameraTypes() {
    platform::TypeOf<CameraController>();
}
