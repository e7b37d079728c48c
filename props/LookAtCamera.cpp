/*
 * Turns its object towards a target each frame. While the target handle is empty, it searches the
 * local characters for a camera pivot and stores that as the target.
 */
#include "props/LookAtCamera.h"

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;

void LookAtCamera::OnUpdate() {
    if (const SceneObject* target = characterCamera.Get()) {
        GetTransform().LookAt(target->GetTransform().Position());
        return;
    }
    for (Controller* c : GetWorld().FindAll<Controller>()) {
        if (c->isRemoteCharacter) continue;
        const CameraController* rig = c->CameraController.Get();
        SceneObject* pivot = rig != nullptr ? rig->MainCamera.Get() : nullptr;
        if (pivot == nullptr) {
            // The search repeats every frame, so the warning is given once per sign.
            if (!warned_) {
                warned_ = true;
                Log::Warning("LookAtCamera", "<color=yellow>Missing component</color> [CameraController] on " +
                                                 c->Owner().Name() + ". The sign waits for a camera.");
            }
            continue;
        }
        // The loop goes on, so among several local characters the last with a camera is kept.
        characterCamera = pivot->GetHandle();
    }
}
