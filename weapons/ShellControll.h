#pragma once
// A spent cartridge case thrown out of a weapon: it flies with a sensing box five times its size, and on its
// first touch of a collider with a Surface turns solid, sounds the surface's shell drop, freezes 0.5 s later
// and is removed 10 s after the touch. A case that never touches a surface stays. A case from the effect
// pool is deactivated instead of removed, and thrown anew when the pool takes it again.

#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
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

    /// Rigid body, sound source and sensing box; then the throw.
    void OnStart() override;
    /// A pooled case taken again is thrown again on its next frame.
    void OnEnable() override;
    /// The throw of a reused case, and the times after the landing: frozen at 0.5 s, gone at 10 s.
    void OnUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    /// The case belongs to the effect pool.
    void ReturnToPool() { pooled_ = true; }
    /// The case has landed on a surface.
    bool Landed() const { return landed_; }

private:
    /// Detached from its parent and thrown along the ejection point's forward at 1 to 3 m/s, turned a little.
    void Launch();

    platform::Handle<platform::BoxCollider> sensor_;  ///< the trigger box that senses the first surface
    float sinceLanding_ = 0.0f;                       ///< seconds since the touch. [Units: s]
    bool started_ = false;
    bool launchPending_ = false;
    bool landed_ = false;
    bool frozen_ = false;
    bool pooled_ = false;
};
