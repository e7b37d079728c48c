#pragma once
// The game's bullet: flies straight ahead at 40 m/s and removes itself after 3 s.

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
};
