#pragma once
// A trail left behind a moving object: the points it passed in the last `time` seconds.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

struct TrailPoint {
    Vec3 position{0.0f};
    double time = 0.0;  ///< world time when the object passed here
};

class TrailStrip final : public Component {
    PLATFORM_COMPONENT(TrailStrip)

    float time = 1.0f;               ///< seconds a point lasts. [Limit: > 0]
    float minVertexDistance = 0.1f;  ///< metres between recorded points
    bool emitting = true;
    float startWidth = 0.1f;
    float endWidth = 0.0f;
    Color startColor;
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};

    static void Describe(auto& f) {
        f.Field("time", &TrailStrip::time)
            .Above(0)
            .Field("minVertexDistance", &TrailStrip::minVertexDistance)
            .AtLeast(0)
            .Field("emitting", &TrailStrip::emitting)
            .Field("startWidth", &TrailStrip::startWidth)
            .AtLeast(0)
            .Field("endWidth", &TrailStrip::endWidth)
            .AtLeast(0)
            .Field("startColor", &TrailStrip::startColor)
            .Field("endColor", &TrailStrip::endColor);
    }

    /// Points from oldest to newest.
    const std::vector<TrailPoint>& Points() const { return points_; }
    int PointCount() const { return static_cast<int>(points_.size()); }
    void Clear() { points_.clear(); }

    void OnEnable() override;
    void OnDisable() override;

    /// Records the object's position and drops expired points (effects pass).
    void Sample(double now);

private:
    friend class EffectsSystem;
    int effectsSlot_ = -1;  ///< its place in the effects pass's list, -1 when not in it
    std::vector<TrailPoint> points_;
};

}  // namespace platform
