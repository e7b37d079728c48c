#pragma once
// The navigation-mesh surface: gathers level geometry, builds a tiled navigation mesh from it and registers
// that mesh with the navigation service while enabled. AI zones derive from it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class Navigation;
class NavMeshTiles;

/// One piece of input geometry for a build: world-space triangles under a key that stays the same while
/// the piece lives (a collider's instance id, a triangle soup's id), so unchanged pieces are recognised.
struct NavSourceInput {
    std::uint64_t key = 0;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
};

/// Which objects a surface takes its geometry from.
enum class NavCollect {
    Scene,     ///< every collider of the scene on the surface's layers
    Children,  ///< only colliders on the surface's object and below it (still filtered by layers)
};

}  // namespace platform
PLATFORM_ENUM_NAMES(platform::NavCollect, "Scene", "Children")
namespace platform {

enum class NavBuildStatus {
    NotBuilt,  ///< nothing built yet
    Built,     ///< a mesh with at least one polygon
    Empty,     ///< the build ran but found no walkable surface (no geometry, or all of it too steep or small)
    Failed,    ///< Recast or Detour refused the settings or ran out of memory; see the log
};

/// What the last build did.
struct NavBuildReport {
    NavBuildStatus status = NavBuildStatus::NotBuilt;
    bool full = false;     ///< every tile was rebuilt (first build, changed settings, or most tiles changed)
    int tilesRebuilt = 0;  ///< tiles rasterised again
    int tilesRemoved = 0;  ///< tiles that lost all geometry
    int tilesTotal = 0;    ///< tiles with geometry after the build
    int polygons = 0;      ///< polygons in the whole mesh after the build
    int triangles = 0;     ///< input triangles gathered
};

class NavSurface : public Component {
    PLATFORM_COMPONENT(NavSurface)
public:
    NavSurface();
    ~NavSurface() override;

    // ---- Designer fields ----
    int agentTypeId = 0;  ///< agents of this type walk this mesh. [Limit: >= 0]
    NavCollect collect = NavCollect::Scene;
    LayerMask layers{0xFFFFFFFFu};  ///< layers whose colliders are walkable geometry
    int defaultArea = 0;            ///< area number of every polygon of this mesh. [Limit: 0..31]
    float agentRadius = 0.5f;       ///< [Limit: > 0] [Units: m]
    float agentHeight = 2.0f;       ///< [Limit: > 0] [Units: m]
    float stepHeight = 0.4f;        ///< highest ledge an agent steps up. [Limit: >= 0] [Units: m]
    float maxSlope = 45.0f;         ///< steepest walkable slope. [Limit: 0..89] [Units: degrees]
    float cellSize = 0.1666667f;    ///< horizontal voxel size. [Limit: > 0] [Units: m]
    float cellHeight = 0.1f;        ///< vertical voxel size. [Limit: > 0] [Units: m]
    int tileSize = 32;              ///< tile width in cells. [Limit: 8..200]
    bool buildOnEnable = true;      ///< build when first enabled if no mesh exists yet

    static void Describe(auto& f) {
        f.Field("agentTypeId", &NavSurface::agentTypeId)
            .AtLeast(0)
            .Field("collect", &NavSurface::collect)
            .Field("layers", &NavSurface::layers)
            .Field("defaultArea", &NavSurface::defaultArea)
            .Range(0, 31)
            .Field("agentRadius", &NavSurface::agentRadius)
            .Above(0)
            .Field("agentHeight", &NavSurface::agentHeight)
            .Above(0)
            .Field("stepHeight", &NavSurface::stepHeight)
            .AtLeast(0)
            .Field("maxSlope", &NavSurface::maxSlope)
            .Range(0, 89)
            .Field("cellSize", &NavSurface::cellSize)
            .Above(0)
            .Field("cellHeight", &NavSurface::cellHeight)
            .Above(0)
            .Field("tileSize", &NavSurface::tileSize)
            .Range(8, 200)
            .Field("buildOnEnable", &NavSurface::buildOnEnable);
    }

    /// Registers the mesh with the navigation service (building it first when buildOnEnable and none exists).
    /// Derived components call this from their own OnEnable.
    void OnEnable() override;
    /// Unregisters the mesh: agents on it report off-mesh until it is enabled again. The mesh is kept.
    void OnDisable() override;
    void OnDestroy() override;

    /// Rebuilds the mesh now from the current geometry, rasterising only the tiles whose geometry changed
    /// when that is cheaper than a full build. Agents on the mesh get their paths recomputed. Works while
    /// disabled too (the mesh is then registered on the next enable).
    const NavBuildReport& BuildNow();
    /// Drops the mesh and all tiles; the next BuildNow is a full build.
    void Clear();
    const NavBuildReport& LastBuild() const { return report_; }
    NavBuildStatus Status() const { return report_.status; }
    /// True when the surface holds a mesh with polygons.
    bool HasMesh() const;

    // ---- Extra geometry (world space), in addition to the gathered colliders ----
    /// Adds a triangle soup; returns its id. Indices are triples into vertices; bad indices, non-finite
    /// vertices and degenerate input are dropped with a log line.
    int AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
    /// Adds an axis-aligned box (12 triangles) as a triangle soup; returns its id.
    int AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0));
    bool RemoveTriangles(int id);
    void ClearTriangles();

    /// Appends the mesh's walkable polygons as world-space triangles (three points each), for the debug
    /// overlay. Walks every tile, so call it only while the mesh is being drawn. Nothing without a mesh.
    void DebugTriangles(std::vector<Vec3>& out) const;

    /// Tiles rasterised by builds since the surface was created (for tests and tools).
    long long TotalTilesRebuilt() const { return totalTilesRebuilt_; }

    /// The runtime mesh (internal to the navigation service).
    NavMeshTiles* Mesh() const { return mesh_.get(); }

private:
    friend class Navigation;
    struct Soup {
        int id = 0;
        std::vector<Vec3> vertices;
        std::vector<int> indices;
    };
    void GatherColliders(std::vector<NavSourceInput>& out) const;

    std::unique_ptr<NavMeshTiles> mesh_;
    std::vector<Soup> soups_;
    int nextSoupId_ = 1;
    NavBuildReport report_;
    long long totalTilesRebuilt_ = 0;
    bool registered_ = false;
    bool loggedEmpty_ = false;
    bool cacheDirty_ = false;  ///< obstacle requests wait in the tile cache
};

}  // namespace platform
