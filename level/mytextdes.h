#pragma once
// Removes its object 6 s after its first frame.

#include "platform/core/World.h"

class mytextdes final : public platform::Component {
    PLATFORM_COMPONENT(mytextdes)
public:
    static constexpr float kLifetime = 6.0f;
    void OnStart() override { GetWorld().Destroy(&Owner(), kLifetime); }
};
