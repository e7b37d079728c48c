#pragma once
// Plain records shared by the navigation service and its components: query results, path status, ids.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace platform {

/// Area mask naming every area.
inline constexpr std::uint32_t kAllNavAreas = 0xFFFFFFFFu;

/// The largest coordinate or distance navigation takes in, the game's one limit as physics takes it: Detour's
/// tile arithmetic overflows on values near the float limit. [Units: m]
inline constexpr float kNavLimit = kCoordinateLimit;

/// A point navigation can take: finite and within kNavLimit on every axis (NaN fails the comparisons).
inline bool NavPointValid(const Vec3& v) {
    return v.x >= -kNavLimit && v.x <= kNavLimit && v.y >= -kNavLimit && v.y <= kNavLimit && v.z >= -kNavLimit &&
           v.z <= kNavLimit;
}

/// How far a computed path gets.
enum class NavPathStatus {
    Complete,  ///< the path ends at the destination
    Partial,   ///< the destination cannot be reached; the path ends at the nearest reachable point
    Invalid,   ///< no path: the start or the destination is off the mesh
};

/// The result of a point sample.
struct NavHit {
    bool hit = false;
    Vec3 position{0.0f};     ///< nearest point on the mesh, world space
    float distance = 0.0f;   ///< metres from the sampled point to position
    std::uint32_t mask = 0;  ///< area mask of the polygon under position (1 << area)
    int area = -1;           ///< area number 0-31, -1 when nothing was hit
};

/// The result of a path calculation: the corners from start to end, both included.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
    /// Length of the corner polyline in metres.
    float Length() const;
    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

/// Names an agent or obstacle slot of the navigation service. The generation changes whenever a slot is
/// reused, so a stale id never names a newer agent. Zero is the empty id.
struct NavId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool Empty() const { return generation == 0; }
    bool operator==(const NavId&) const = default;
};

/// Data of the off-mesh link an agent stands on: the link's own points, ordered the way the agent crosses it.
struct NavLinkData {
    bool valid = false;
    Vec3 start{0.0f};  ///< the link's point the agent crosses from (world space)
    Vec3 end{0.0f};    ///< the link's point it lands on (world space)
};

}  // namespace platform
