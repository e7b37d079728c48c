#pragma once
// An axis-aligned box in world space, given by its centre and half size.

#include <algorithm>

#include "platform/math/Math.h"

namespace platform {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  ///< half size on each axis. [Limit: >= 0] [Units: m]

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& e) : center(c), extents(e) {}
    static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }

    /// True when p lies inside or on the surface.
    bool Contains(const Vec3& p) const {
        const Vec3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    /// True when the boxes overlap or touch.
    bool Intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(center - o.center), e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    /// Grows the box to take in p.
    void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }
    /// Grows every side by amount (shrinks for a negative amount, never below zero size).
    void Expand(float amount) { extents = glm::max(extents + Vec3(amount), Vec3(0.0f)); }
};

}  // namespace platform
