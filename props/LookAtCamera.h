#pragma once
// A sign that keeps facing the player's camera: the designer's transform, or else the camera pivot of the
// local player character, found at run time.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

class LookAtCamera final : public platform::Component {
    PLATFORM_COMPONENT(LookAtCamera)
public:
    platform::Handle<platform::SceneObject> characterCamera;  ///< what the sign faces

    static void Describe(auto& f) { f.Field("characterCamera", &LookAtCamera::characterCamera); }

    /// Faces characterCamera; without one, looks for the local character's camera (used from the next
    /// frame on) and keeps looking every frame until one is found.
    void OnUpdate() override;

private:
    bool warned_ = false;
};
