#include "camera/CameraController.h"

#include "character/Controller.h"

template const platform::TypeInfo& platform::TypeOf<CameraController>();

void RegisterCameraTypes() {
    platform::TypeOf<CameraController>();
}
