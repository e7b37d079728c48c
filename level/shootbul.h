#pragma once
// The game's bullet: flies straight ahead at 40 m/s and removes itself after 3 s. A chaser it would step over
// between two frames is entered, and the bullet waits there for the next physics step before flying on.

#include "platform/core/World.h"

class shootbul final : public platform::Component {
    PLATFORM_COMPONENT(shootbul)
public:
    platform::Handle<platform::SceneObject> cm;  ///< not used
    static constexpr float kSpeed = 40.0f;       ///< metres per second along the object's forward
    static constexpr float kLifetime = 3.0f;     ///< seconds after the first frame
    int strikes = 0;                             ///< chasers it has struck on its way (not content)
    static void Describe(auto& f) { f.Field("cm", &shootbul::cm); }
    void OnStart() override;
    void OnUpdate() override;

private:
    double heldSince_ = -1.0;  ///< the last physics step's time when it stopped inside a chaser; -1 in flight
};
