#pragma once
// Removes its object destroyTime seconds after its first frame (muzzle flashes, dropped magazines, ragdolls,
// tracers), fading the object's line and trail colours to transparent on the way. A copy that belongs to the
// effect pool is deactivated instead, and starts its time again when the pool activates it.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

class DestroyObject : public platform::Component {
    PLATFORM_COMPONENT(DestroyObject)

    float destroyTime = 0.0f;  ///< seconds until removal; set by whoever adds the component. [Units: s]
    float currentTime = 0.0f;  ///< seconds since the first frame
    bool reduceColor = false;  ///< not read

    static void Describe(auto& f) {
        f.Field("destroyTime", &DestroyObject::destroyTime)
            .AtLeast(0)
            .Field("currentTime", &DestroyObject::currentTime)
            .AtLeast(0)
            .Field("reduceColor", &DestroyObject::reduceColor);
    }

    void OnStart() override;
    /// A pooled copy taken again: its time and its colours start over.
    void OnEnable() override;
    /// The time, the fading, and the removal once destroyTime has passed.
    void OnUpdate() override;
    /// Removes (or, pooled, deactivates) the object once destroyTime has passed; true when it did.
    bool CheckIfAlive();
    /// The colours with their alpha moved from their own towards 0 by currentTime / destroyTime (unclamped).
    void DecreaseColor(platform::Color& startColor, platform::Color& endColor) const;

    /// The object belongs to the effect pool: deactivate it instead of destroying it.
    void ReturnToPool() { pooled_ = true; }

private:
    void SaveColors();
    bool started_ = false;
    bool pooled_ = false;
    bool done_ = false;
    platform::Color lineColors_[2];
    platform::Color trailColors_[2];
};
