#pragma once
// An obstacle that agents avoid. With carve on it cuts a hole into the navigation mesh under it, so paths
// go around it; with carveOnlyStationary it carves only after standing still for timeToStationary, and
// while it moves agents only steer around it.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"
#include "platform/navigation/NavTypes.h"

namespace platform {

class Navigation;
class NavSurface;

enum class NavObstacleShape { Box, Capsule };

}  // namespace platform
PLATFORM_ENUM_NAMES(platform::NavObstacleShape, "Box", "Capsule")
namespace platform {

class NavObstacle : public Component {
    PLATFORM_COMPONENT(NavObstacle)
public:
    NavObstacleShape shape = NavObstacleShape::Capsule;
    Vec3 center{0.0f, 1.0f, 0.0f};    ///< local centre. [Units: m]
    Vec3 size{1.0f, 2.0f, 1.0f};      ///< box: full local size. [Limit: > 0] [Units: m]
    float radius = 0.5f;              ///< capsule radius. [Limit: > 0] [Units: m]
    float height = 2.0f;              ///< capsule height. [Limit: > 0] [Units: m]
    bool carve = false;               ///< cut the obstacle out of the mesh
    bool carveOnlyStationary = true;  ///< carve only while standing still
    float moveThreshold = 0.1f;       ///< a move beyond this counts as moving. [Limit: >= 0] [Units: m]
    float timeToStationary = 0.5f;    ///< still this long before carving. [Limit: >= 0] [Units: s]

    static void Describe(auto& f) {
        f.Field("shape", &NavObstacle::shape)
            .Field("center", &NavObstacle::center)
            .Field("size", &NavObstacle::size)
            .Above(0)
            .Field("radius", &NavObstacle::radius)
            .Above(0)
            .Field("height", &NavObstacle::height)
            .Above(0)
            .Field("carve", &NavObstacle::carve)
            .Field("carveOnlyStationary", &NavObstacle::carveOnlyStationary)
            .Field("moveThreshold", &NavObstacle::moveThreshold)
            .AtLeast(0)
            .Field("timeToStationary", &NavObstacle::timeToStationary)
            .AtLeast(0);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// True while the obstacle is cut into a mesh.
    bool IsCarving() const { return carving_; }
    NavId Id() const { return id_; }

private:
    friend class Navigation;
    Navigation* nav_ = nullptr;
    NavId id_;
    bool carving_ = false;
    Vec3 carvedAt_{0.0f};  ///< world centre when carved (or last seen moving)
    Quat carvedRotation_{1, 0, 0, 0};
    Vec3 lastPosition_{0.0f};
    float stillTime_ = 0.0f;
    bool seen_ = false;

public:
    /// Where the obstacle stands in one surface's tile cache and crowd (internal to the service).
    struct MeshRef {
        NavSurface* surface = nullptr;  ///< cleared by the service before the surface goes away
        unsigned carveRef = 0;          ///< obstacle in the surface's tile cache, 0 for none
        int proxy = -1;                 ///< avoidance stand-in in the surface's crowd, -1 for none
    };

private:
    std::vector<MeshRef> meshes_;
};

}  // namespace platform
