#pragma once
// A portal: the player entering its box trigger is moved to the destination's position. A portal rests for
// 3 s after a transfer, and so does every portal whose trigger holds the destination, so a pair of portals
// pointing at each other does not send the player straight back.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace platform {
class BoxCollider;
}

class Portal final : public platform::Component {
    PLATFORM_COMPONENT(Portal)
public:
    platform::Handle<platform::SceneObject> destination;  ///< where the player is moved to

    // ---- Runtime ----
    float portalTimeout = 0.0f;  ///< seconds since the last transfer; 3 when the portal is enabled. [Units: s]

    /// Seconds a portal rests after a transfer.
    static constexpr float kCooldown = 3.0f;

    static void Describe(auto& f) { f.Field("destination", &Portal::destination); }

    void OnEnable() override;
    /// Makes the portal's box collider a trigger (a portal without one never transfers; logged).
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;

    /// The portal is ready to transfer.
    bool Armed() const { return portalTimeout > kCooldown; }
    /// The world point lies inside this portal's box trigger.
    bool TriggerContains(const platform::Vec3& worldPoint) const;
    /// Transfers made so far, and the name of the last traveller.
    int TransferCount() const { return transfers_; }
    const std::string& LastTraveller() const { return lastTraveller_; }

private:
    platform::BoxCollider* Box() const;
    int transfers_ = 0;
    std::string lastTraveller_;
};
