/*
 * Registers two component types through TypeOf calls and holds the explicit instantiation
 * Controller.h declares extern.
 */
#include "camera/CameraController.h"
#include "character/BodyPartCollider.h"
#include "character/Controller.h"

template const platform::TypeInfo& platform::TypeOf<Controller>();

void RegisterCharacterTypes() {
    platform::TypeOf<Controller>();
    platform::TypeOf<BodyPartCollider>();
}
