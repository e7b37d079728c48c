#pragma once
// Removes its object destroyTime seconds after its first frame (muzzle flashes, dropped magazines, ragdolls),
// fading the object's line and trail colours to transparent on the way.

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

class DestroyObject : public platform::Component {
    PLATFORM_COMPONENT(DestroyObject)

    float destroyTime = 0.0f;  ///< seconds until removal; set by whoever adds the component. [Units: s]
    float currentTime = 0.0f;  ///< seconds since the first frame
    bool reduceColor = false;  ///< not read

    static void Describe(auto& f) {
        f.Field("destroyTime", &DestroyObject::destroyTime)
            .Field("currentTime", &DestroyObject::currentTime)
            .Field("reduceColor", &DestroyObject::reduceColor);
    }

    void OnStart() override;
    void OnUpdate() override;
    /// Timed routine: destroyTime seconds, then the object (and its minimap picture) is removed.
    platform::Routine CheckIfAlive();
    /// The colours with their alpha moved from their own towards 0 by currentTime / destroyTime (unclamped).
    void DecreaseColor(platform::Color& startColor, platform::Color& endColor) const;
};
