#pragma once
// Removes its object when the player character touches its trigger.

#include "platform/core/World.h"

class deleteffect final : public platform::Component {
    PLATFORM_COMPONENT(deleteffect)
public:
    void OnTriggerEnter(platform::Collider& other) override;
};
