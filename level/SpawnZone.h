#pragma once
// A box-shaped area where characters appear. The object's position is the centre, the x and z of its local
// scale are the width and depth, and its yaw is the facing given to whoever spawns there.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

class SpawnZone final : public platform::Component {
    PLATFORM_COMPONENT(SpawnZone)
public:
    /// Colour of the zone's outline in editing views; play ignores it.
    platform::Color color{0.0f, 1.0f, 0.0f, 0.3f};

    static void Describe(auto& f) { f.Field("color", &SpawnZone::color); }

    /// The facing of a character spawned here: the zone's world yaw alone. [Units: degrees, 0 to 360]
    float Yaw() const;
};
