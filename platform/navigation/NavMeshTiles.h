#pragma once
// Internal to the navigation service (includes Recast/Detour): one surface's tiled mesh, its tile cache
// for carving, its query object and its crowd.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/navigation/NavSurface.h"

namespace platform {

/// Build settings taken from a surface; a change of any of them forces a full build.
struct NavBuildSettings {
    float cellSize = 0.1666667f;
    float cellHeight = 0.1f;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float stepHeight = 0.4f;
    float maxSlope = 45.0f;
    int tileSize = 32;
    int area = 0;
    bool operator==(const NavBuildSettings&) const = default;
};

/// An off-mesh connection in world space.
struct NavLinkDef {
    Vec3 start{0.0f};
    Vec3 end{0.0f};
    float radius = 0.5f;
    bool bidirectional = true;
    int area = 2;
    unsigned userId = 0;
};

class NavMeshTiles {
public:
    static constexpr int kMaxPath = 1024;
    static constexpr int kMaxCrowdAgents = 256;

    NavMeshTiles();
    ~NavMeshTiles();
    NavMeshTiles(const NavMeshTiles&) = delete;
    NavMeshTiles& operator=(const NavMeshTiles&) = delete;

    /// Builds or updates the mesh from sources. Only tiles whose overlapping geometry changed are
    /// rasterised again, unless forceFull, the settings changed, or most tiles changed anyway.
    NavBuildReport Build(const NavBuildSettings& settings, const std::vector<NavSourceInput>& sources,
                         const std::vector<NavLinkDef>& links, bool forceFull);
    /// Replaces the off-mesh links; rebuilds (from the cached layers, without rasterising) the tiles at
    /// the old and new link starts.
    void SetLinks(const std::vector<NavLinkDef>& links);
    /// The off-mesh links the mesh was given, in world space as designed (Detour snaps its copy to the mesh).
    const std::vector<NavLinkDef>& Links() const { return links_; }
    void Clear();

    bool Ready() const { return navMesh_ != nullptr; }
    /// Changes whenever the Detour objects are created anew (crowd indices and obstacle refs are then void).
    int RuntimeGeneration() const { return runtimeGeneration_; }
    int PolygonCount() const;
    /// Appends the walkable polygons as world-space triangles (three points each), for debug drawing.
    void DebugTriangles(std::vector<Vec3>& out) const;
    const NavBuildSettings& Settings() const { return settings_; }

    dtNavMesh* Mesh() const { return navMesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    dtTileCache* Cache() const { return tileCache_; }
    dtCrowd* Crowd() const { return crowd_; }

    /// Query filter for an area mask (areas map to polygon flag bits of this mesh).
    void FillFilter(std::uint32_t areaMask, dtQueryFilter& filter) const;
    /// Crowd filter slot for an area mask (0-15), set up on first use.
    int CrowdFilterFor(std::uint32_t areaMask);
    /// Area number of a polygon, -1 for an invalid reference.
    int AreaOf(dtPolyRef ref) const;
    /// Polygon flags for an area number.
    unsigned short FlagFor(int area);

    /// Nearest polygon to p within ext for a crowd filter, remembering the last answer (many agents ask
    /// for the same target in a frame). 0 when none.
    dtPolyRef Project(const float* p, const float* ext, int filterIndex, const dtQueryFilter* filter, float* nearest);

    /// Runs the tile cache until every obstacle request is applied (bounded). True when any tile changed.
    bool UpdateCache(float deltaTime);

    // Per-tile bookkeeping for the incremental build
    struct TileKey {
        int x = 0, y = 0;
        bool operator<(const TileKey& o) const { return x != o.x ? x < o.x : y < o.y; }
    };

    // Scratch space for the service's queries on this mesh (single-threaded).
    dtPolyRef pathBuffer[kMaxPath];
    float straightBuffer[kMaxPath * 3];
    unsigned char straightFlags[kMaxPath];
    dtPolyRef straightRefs[kMaxPath];

private:
    friend struct NavMeshProcess;
    bool InitRuntime(const NavBuildSettings& settings);
    void DestroyRuntime();
    bool BuildTile(int tx, int ty, const std::vector<NavSourceInput>& sources, const std::vector<int>& candidates,
                   float ymin, float ymax);
    void RemoveTile(int tx, int ty);
    void RebuildNavTilesAt(const Vec3& p);

    NavBuildSettings settings_;
    dtNavMesh* navMesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtTileCache* tileCache_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    std::unique_ptr<dtTileCacheAlloc> alloc_;
    std::unique_ptr<dtTileCacheCompressor> compressor_;
    std::unique_ptr<dtTileCacheMeshProcess> process_;

    std::map<TileKey, std::uint64_t> tileHashes_;  ///< geometry hash of each tile with geometry
    std::vector<NavLinkDef> links_;
    // Off-mesh connection arrays handed to Detour while a tile is built
    std::vector<float> conVerts_, conRad_;
    std::vector<unsigned char> conDir_, conAreas_;
    std::vector<unsigned short> conFlags_;
    std::vector<unsigned> conIds_;

    int areaBits_[32];  ///< flag bit of each area, -1 when none assigned yet
    int nextAreaBit_ = 0;
    int runtimeGeneration_ = 0;
    unsigned version_ = 0;  ///< bumped on every change of the mesh
    struct Projection {
        unsigned version = ~0u;
        float point[3], ext[3], nearest[3];
        int filter = -1;
        dtPolyRef ref = 0;
    } lastProjection_;
    std::vector<std::uint32_t> crowdFilterMasks_;
};

}  // namespace platform
