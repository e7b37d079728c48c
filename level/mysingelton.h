#pragma once
// An object that exists once across scene loads: the first instance survives, later ones remove themselves.

#include "platform/core/World.h"

class mysingelton final : public platform::Component {
    PLATFORM_COMPONENT(mysingelton)
public:
    /// The surviving instance, per world.
    static mysingelton* Instance(platform::World& world);
    void OnCreate() override;
    void OnDestroy() override;
};
