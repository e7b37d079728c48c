#pragma once
// A spent cartridge case thrown out of a weapon: it flies as a trigger, and on its first touch of a
// collider with a Surface turns solid, sounds the surface's shell drop, freezes after 0.5 s and is removed
// 10 s after the touch. A case that never touches a surface stays.

#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

class ShellControll : public platform::Component {
    PLATFORM_COMPONENT(ShellControll)

    platform::Handle<platform::SoundSource> _audio;
    platform::Handle<platform::RigidBody> _rigidbody;
    float ShellSpeed = 0.0f;                             ///< not read
    platform::Handle<platform::SceneObject> ShellPoint;  ///< the weapon's ejection point

    static void Describe(auto& f) {
        f.Field("_audio", &ShellControll::_audio)
            .Field("_rigidbody", &ShellControll::_rigidbody)
            .Field("ShellSpeed", &ShellControll::ShellSpeed)
            .Field("ShellPoint", &ShellControll::ShellPoint);
    }

    /// Rigid body, sound source and trigger box; detached; thrown along the ejection point's forward.
    void OnStart() override;
    void OnTriggerEnter(platform::Collider& other) override;
    /// Timed routine: 0.5 s, then the case freezes where it lies.
    platform::Routine RigidbodyTimeout();

    /// The case has landed on a surface.
    bool Landed() const { return landed_; }

private:
    platform::Handle<platform::BoxCollider> sensor_;  ///< the trigger box that senses the first surface
    bool landed_ = false;
};
