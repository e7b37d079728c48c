#pragma once
// The offline badge: shown while the device has no network at all.

#include "platform/core/World.h"

class checkmyint final : public platform::Component {
    PLATFORM_COMPONENT(checkmyint)
public:
    platform::Handle<platform::SceneObject> g;  ///< the badge: the object's first child
    static void Describe(auto& f) { f.Field("g", &checkmyint::g); }
    void OnStart() override;
    void OnUpdate() override;
};
