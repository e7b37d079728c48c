#pragma once
// A line drawn through points (tracers, trajectory arcs), with width and colour along its length.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class LineStrip final : public Component {
    PLATFORM_COMPONENT(LineStrip)

    std::vector<Vec3> positions;
    bool useWorldSpace = true;  ///< positions in world space, else in the object's space
    bool loop = false;          ///< joins the last point to the first
    float startWidth = 0.1f;    ///< metres
    float endWidth = 0.1f;
    float widthMultiplier = 1.0f;
    /// Optional width curve: (fraction of the length, width factor) keys; empty for a straight blend.
    std::vector<Vec2> widthCurve;
    Color startColor;
    Color endColor;
    bool castShadows = false;
    bool receiveShadows = false;

    static void Describe(auto& f) {
        f.Field("positions", &LineStrip::positions)
            .Field("useWorldSpace", &LineStrip::useWorldSpace)
            .Field("loop", &LineStrip::loop)
            .Field("startWidth", &LineStrip::startWidth)
            .AtLeast(0)
            .Field("endWidth", &LineStrip::endWidth)
            .AtLeast(0)
            .Field("widthMultiplier", &LineStrip::widthMultiplier)
            .AtLeast(0)
            .Field("widthCurve", &LineStrip::widthCurve)
            .Field("startColor", &LineStrip::startColor)
            .Field("endColor", &LineStrip::endColor)
            .Field("castShadows", &LineStrip::castShadows)
            .Field("receiveShadows", &LineStrip::receiveShadows);
    }

    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// Resizes the point list (new points at the origin). [Limit: 0 .. 65536]
    void SetPositionCount(int count);
    /// Sets one point; an index out of range or a non-finite point is refused with a log line.
    void SetPosition(int index, const Vec3& position);
    /// The point at index, or the origin out of range.
    Vec3 GetPosition(int index) const;
    /// Width at a fraction t in [0, 1] of the line: the curve (or the start-end blend) times the multiplier.
    float WidthAt(float t) const;
    Color ColorAt(float t) const { return Lerp(startColor, endColor, t); }
};

}  // namespace platform
