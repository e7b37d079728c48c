/*
 * Voxelises source triangles tile by tile with Recast, keeps the layers in a Detour tile cache and
 * builds the walkable mesh from them. Build hashes the geometry of each tile and hands the changed
 * ones to BuildTile; the cache then calls NavMeshProcess, which puts areas, flags and links on the
 * mesh tile. SetLinks and UpdateCache rebuild mesh tiles from the cached layers without voxelising
 * again. InitRuntime must succeed before tiles can be built, and DestroyRuntime drops mesh, cache,
 * query and crowd together. version_ rises with these changes, which tells Project when its stored
 * answer is out of date.
 */
#include "platform/navigation/NavMeshTiles.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr int kMaxMeshTiles = 2048;  // 11 tile bits and 11 polygon bits of a 32-bit polygon reference
constexpr int kMaxTilePolys = 2048;
constexpr int kMaxCacheTiles = 8192;  // compressed layers: several per tile where floors overlap
constexpr int kMaxObstacles = 512;
constexpr int kMaxLayersPerTile = 32;
constexpr int kQueryNodes = 8192;

// The layers stay small (one tile each), so they are kept as they are.
struct PassThroughCompressor final : dtTileCacheCompressor {
    // A plain copy never grows, so the input size is already the upper bound the cache needs for
    // its buffer.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Folds v into h so that the order of calls matters: the same values mixed in another order give a
// different hash in practice.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Covers the key, the vertices and the indices in their given order, so reordering a source counts
// as a change just as moving it does.
std::uint64_t HashSource(const NavSourceInput& s) {
    std::uint64_t h = Mix(0xCBF29CE484222325ull, s.key);
    for (const Vec3& v : s.vertices) {
        std::uint32_t bits[3];
        // Copies the raw bits of x, y and z in one go, which relies on Vec3 being three adjacent
        // floats. Comparing bits means that even the smallest movement changes the hash.
        std::memcpy(bits, &v.x, sizeof(bits));
        h = Mix(h, (static_cast<std::uint64_t>(bits[0]) << 32) | bits[1]);
        h = Mix(h, bits[2]);
    }
    for (int i : s.indices) h = Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)));
    return h;
}

}  // namespace

// Called by the tile cache for each mesh tile just before Detour creates its data. It replaces the
// area codes left by voxelising with the surface's own area and adds the links. It reads links_
// and settings_ from the owner at that moment, so both must be up to date before a tile is built.
struct NavMeshProcess final : dtTileCacheMeshProcess {
    NavMeshTiles* owner = nullptr;
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        const int area = owner->settings_.area;
        const unsigned short flag = owner->FlagFor(area);
        for (int i = 0; i < params->polyCount; ++i) {
            polyAreas[i] = static_cast<unsigned char>(area);
            polyFlags[i] = flag;
        }
        // Every link goes to every tile; Detour keeps those whose start lies in the tile.
        auto& o = *owner;
        const std::size_t n = o.links_.size();
        // These arrays belong to the owner because params only keeps pointers to them and Detour
        // reads them after process has returned; local vectors would be gone by then. Each link
        // takes six floats in conVerts_, so link 2 starts at index 12.
        o.conVerts_.resize(n * 6);
        o.conRad_.resize(n);
        o.conDir_.resize(n);
        o.conAreas_.resize(n);
        o.conFlags_.resize(n);
        o.conIds_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const NavLinkDef& l = o.links_[i];
            float* v = &o.conVerts_[i * 6];
            v[0] = l.start.x, v[1] = l.start.y, v[2] = l.start.z;
            v[3] = l.end.x, v[4] = l.end.y, v[5] = l.end.z;
            o.conRad_[i] = l.radius;
            o.conDir_[i] = l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
            o.conAreas_[i] = static_cast<unsigned char>(l.area);
            o.conFlags_[i] = o.FlagFor(l.area);
            o.conIds_[i] = l.userId;
        }
        params->offMeshConCount = static_cast<int>(n);
        params->offMeshConVerts = n ? o.conVerts_.data() : nullptr;
        params->offMeshConRad = n ? o.conRad_.data() : nullptr;
        params->offMeshConDir = n ? o.conDir_.data() : nullptr;
        params->offMeshConAreas = n ? o.conAreas_.data() : nullptr;
        params->offMeshConFlags = n ? o.conFlags_.data() : nullptr;
        params->offMeshConUserID = n ? o.conIds_.data() : nullptr;
    }
};

NavMeshTiles::NavMeshTiles() { std::fill(std::begin(areaBits_), std::end(areaBits_), -1); }

// The tile cache holds raw pointers to alloc_, compressor_ and process_, so it has to be freed
// here, before those members are destroyed.
NavMeshTiles::~NavMeshTiles() { DestroyRuntime(); }

// Finds the polygon nearest to p within the half extents ext, and remembers the last answer so
// that asking again for the same point costs no search. The stored answer holds only while
// version_, the filter index, the point and the extents all match exactly. It returns 0 when no
// polygon is in reach, and that result is stored too.
dtPolyRef NavMeshTiles::Project(const float* p, const float* ext, int filterIndex, const dtQueryFilter* filter,
                                float* nearest) {
    Projection& c = lastProjection_;
    if (c.version == version_ && c.filter == filterIndex && std::memcmp(c.point, p, sizeof(c.point)) == 0 &&
        std::memcmp(c.ext, ext, sizeof(c.ext)) == 0) {
        dtVcopy(nearest, c.nearest);
        return c.ref;
    }
    dtPolyRef ref = 0;
    query_->findNearestPoly(p, ext, filter, &ref, nearest);
    c.version = version_;
    c.filter = filterIndex;
    std::memcpy(c.point, p, sizeof(c.point));
    std::memcpy(c.ext, ext, sizeof(c.ext));
    dtVcopy(c.nearest, ref != 0 ? nearest : p);
    c.ref = ref;
    return ref;
}

// Frees the crowd, query and cache before the mesh they work on. Detour's free functions accept
// null, so this also cleans up after an InitRuntime that stopped halfway. runtimeGeneration_ rises
// only if a mesh existed, while version_ rises on every call.
void NavMeshTiles::DestroyRuntime() {
    ++version_;
    if (navMesh_ != nullptr) ++runtimeGeneration_;
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeTileCache(tileCache_);
    dtFreeNavMesh(navMesh_);
    crowd_ = nullptr;
    query_ = nullptr;
    tileCache_ = nullptr;
    navMesh_ = nullptr;
    // The hashes describe tiles of the mesh just freed; if they stayed, the next Build would take
    // unchanged geometry for tiles that are already built.
    tileHashes_.clear();
    crowdFilterMasks_.clear();
    std::fill(std::begin(areaBits_), std::end(areaBits_), -1);
    nextAreaBit_ = 0;
}

void NavMeshTiles::Clear() { DestroyRuntime(); }

// Creates mesh, cache, query and crowd in that order, since the later ones need the mesh. A
// failing step destroys everything made so far, leaving navMesh_ null, so the next Build tries
// again even with equal settings.
bool NavMeshTiles::InitRuntime(const NavBuildSettings& s) {
    DestroyRuntime();
    settings_ = s;
    const float tileWidth = static_cast<float>(s.tileSize) * s.cellSize;

    dtNavMeshParams mp{};
    mp.orig[0] = mp.orig[1] = mp.orig[2] = 0.0f;
    // World size of a tile's side: 64 cells of 0.2 m give 12.8 m. Detour's tileHeight is the
    // extent along z, not the vertical one, so both sides get the same value.
    mp.tileWidth = tileWidth;
    mp.tileHeight = tileWidth;
    mp.maxTiles = kMaxMeshTiles;
    mp.maxPolys = kMaxTilePolys;
    navMesh_ = dtAllocNavMesh();
    if (navMesh_ == nullptr || dtStatusFailed(navMesh_->init(&mp))) {
        Log::Error("Navigation", "<color=red>Could not create the navigation mesh</color>");
        DestroyRuntime();
        return false;
    }

    // The three helpers are made once and reused by later runtimes. process_ keeps a raw pointer
    // to this object, so the object must stay at its address.
    if (!alloc_) alloc_ = std::make_unique<dtTileCacheAlloc>();
    if (!compressor_) compressor_ = std::make_unique<PassThroughCompressor>();
    if (!process_) {
        auto p = std::make_unique<NavMeshProcess>();
        p->owner = this;
        process_ = std::move(p);
    }
    dtTileCacheParams tp{};
    tp.orig[0] = tp.orig[1] = tp.orig[2] = 0.0f;
    tp.cs = s.cellSize;
    tp.ch = s.cellHeight;
    tp.width = s.tileSize;
    tp.height = s.tileSize;
    tp.walkableHeight = s.agentHeight;
    tp.walkableRadius = s.agentRadius;
    tp.walkableClimb = s.stepHeight;
    tp.maxSimplificationError = 1.3f;
    tp.maxTiles = kMaxCacheTiles;
    tp.maxObstacles = kMaxObstacles;
    tileCache_ = dtAllocTileCache();
    if (tileCache_ == nullptr ||
        dtStatusFailed(tileCache_->init(&tp, alloc_.get(), compressor_.get(), process_.get()))) {
        Log::Error("Navigation", "<color=red>Could not create the tile cache</color>");
        DestroyRuntime();
        return false;
    }

    query_ = dtAllocNavMeshQuery();
    if (query_ == nullptr || dtStatusFailed(query_->init(navMesh_, kQueryNodes))) {
        Log::Error("Navigation", "<color=red>Could not create the mesh query</color>");
        DestroyRuntime();
        return false;
    }

    crowd_ = dtAllocCrowd();
    // The second argument is the largest agent radius the crowd allows for, at least 1 m: an agent
    // radius of 0.4 gives 1.0, a radius of 0.8 gives 1.6.
    if (crowd_ == nullptr || !crowd_->init(kMaxCrowdAgents, std::max(s.agentRadius * 2.0f, 1.0f), navMesh_)) {
        Log::Error("Navigation", "<color=red>Could not create the crowd</color>");
        DestroyRuntime();
        return false;
    }
    // Medium-quality adaptive sampling for local avoidance.
    dtObstacleAvoidanceParams ap = *crowd_->getObstacleAvoidanceParams(0);
    ap.velBias = 0.5f;
    ap.adaptiveDivs = 5;
    ap.adaptiveRings = 2;
    ap.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &ap);
    return true;
}

// Gives out the 16 polygon flag bits of Detour in the order in which areas first appear, because
// 32 areas do not fit into them. If area 5 comes first and area 2 next, area 5 gets bit 0 (flag 1)
// and area 2 gets bit 1 (flag 2). Once the bits have run out, further areas share bit 15 and
// filters cannot tell them apart.
unsigned short NavMeshTiles::FlagFor(int area) {
    area = std::clamp(area, 0, 31);
    if (areaBits_[area] < 0) {
        if (nextAreaBit_ >= 16) {
            Log::Warning("Navigation", "<color=yellow>More than 16 areas on one mesh</color> [area " +
                                           std::to_string(area) + " shares a flag]");
            areaBits_[area] = 15;
        } else {
            areaBits_[area] = nextAreaBit_++;
        }
        // A new area may fall into masks already handed to the crowd.
        if (crowd_ != nullptr) {
            for (std::size_t i = 0; i < crowdFilterMasks_.size(); ++i)
                FillFilter(crowdFilterMasks_[i], *crowd_->getEditableFilter(static_cast<int>(i)));
        }
    }
    return static_cast<unsigned short>(1u << areaBits_[area]);
}

// Translates a mask over 32 areas into the mesh's own flag bits. With area 5 on bit 0 and area 2
// on bit 1, a mask of 0x24 (areas 2 and 5) becomes include flags 3. Areas without a bit yet are
// left out; FlagFor refills the crowd's filters once they get one.
void NavMeshTiles::FillFilter(std::uint32_t areaMask, dtQueryFilter& filter) const {
    unsigned short include = 0;
    for (int a = 0; a < 32; ++a) {
        if (((areaMask >> a) & 1u) && areaBits_[a] >= 0) include |= static_cast<unsigned short>(1u << areaBits_[a]);
    }
    filter.setIncludeFlags(include);
    filter.setExcludeFlags(0);
}

// Agents with the same mask share one crowd filter. The position in crowdFilterMasks_ is also the
// filter's index in the crowd, so entries must not be reordered or removed while the crowd lives.
// DestroyRuntime empties the list, which makes indices handed out earlier invalid.
int NavMeshTiles::CrowdFilterFor(std::uint32_t areaMask) {
    if (crowd_ == nullptr) return 0;
    for (std::size_t i = 0; i < crowdFilterMasks_.size(); ++i)
        if (crowdFilterMasks_[i] == areaMask) return static_cast<int>(i);
    if (crowdFilterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("Navigation",
                     "<color=yellow>Too many different agent area masks on one mesh</color> "
                     "[the agent walks all areas]");
        return 0;
    }
    crowdFilterMasks_.push_back(areaMask);
    const int index = static_cast<int>(crowdFilterMasks_.size() - 1);
    FillFilter(areaMask, *crowd_->getEditableFilter(index));
    return index;
}

int NavMeshTiles::AreaOf(dtPolyRef ref) const {
    if (navMesh_ == nullptr || ref == 0) return -1;
    unsigned char area = 0;
    // Fails for a reference whose tile has since been removed or replaced, so an outdated
    // reference gives -1 rather than another polygon's area.
    if (dtStatusFailed(navMesh_->getPolyArea(ref, &area))) return -1;
    return area;
}

int NavMeshTiles::PolygonCount() const {
    if (navMesh_ == nullptr) return 0;
    // Reading through a const pointer selects Detour's public getTile; its non-const overload is
    // private. The same holds in DebugTriangles.
    const dtNavMesh* nav = navMesh_;
    int count = 0;
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav->getTile(i);
        // Unused tile slots have no header. The header's count includes off-mesh connection
        // polygons, so links add to the total.
        if (tile != nullptr && tile->header != nullptr) count += tile->header->polyCount;
    }
    return count;
}

// Appends three points per triangle to out and does not clear it first. Links are skipped, as they
// have no surface to draw.
void NavMeshTiles::DebugTriangles(std::vector<Vec3>& out) const {
    if (navMesh_ == nullptr) return;
    const dtNavMesh* nav = navMesh_;
    for (int i = 0; i < nav->getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav->getTile(i);
        if (tile == nullptr || tile->header == nullptr) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || tile->detailMeshes == nullptr) continue;
            // The detail triangles follow the ground more closely than the polygon itself.
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (unsigned t = 0; t < detail.triCount; ++t) {
                // Each detail triangle takes four bytes: three vertex indices and one byte of edge
                // flags.
                const unsigned char* tri = &tile->detailTris[(detail.triBase + t) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount mean the polygon's own corners, the rest count on
                    // into the tile's extra detail vertices. With vertCount 5, index 3 is the
                    // fourth corner and index 6 is detail vertex vertBase + 1.
                    const float* v = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    out.emplace_back(v[0], v[1], v[2]);
                }
            }
        }
    }
}

bool NavMeshTiles::UpdateCache(float deltaTime) {
    if (tileCache_ == nullptr) return false;
    // Raised even if no obstacle changed, so a stored projection does not outlive this call.
    ++version_;
    // Apply every queued obstacle change now, so carving shows in the frame it was asked for.
    for (int i = 0; i < 64; ++i) {
        bool upToDate = false;
        tileCache_->update(deltaTime, navMesh_, &upToDate);
        if (upToDate) break;
    }
    return true;
}

// Clears both the cached layers and the mesh tiles at this place. Removing only the mesh tiles
// would let a later rebuild from the cache bring the old ground back.
void NavMeshTiles::RemoveTile(int tx, int ty) {
    dtCompressedTileRef refs[kMaxLayersPerTile];
    const int n = tileCache_->getTilesAt(tx, ty, refs, kMaxLayersPerTile);
    for (int i = 0; i < n; ++i) tileCache_->removeTile(refs[i], nullptr, nullptr);
    for (int layer = 0; layer < kMaxLayersPerTile; ++layer) {
        const dtTileRef r = navMesh_->getTileRefAt(tx, ty, layer);
        if (r != 0) navMesh_->removeTile(r, nullptr, nullptr);
    }
}

// Voxelises one tile and adds its layers to the cache, then builds the mesh tiles from them.
// candidates holds indices into sources, and ymin and ymax bound the voxel column. The caller must
// have removed the old tile first, since the cache refuses a layer at an occupied place. False
// means that at least one step failed, though some layers may still have been added.
bool NavMeshTiles::BuildTile(int tx, int ty, const std::vector<NavSourceInput>& sources,
                             const std::vector<int>& candidates, float ymin, float ymax) {
    const NavBuildSettings& s = settings_;
    rcContext ctx(false);
    // Rounding goes against the agent, so the mesh never promises more than it can do: with cells
    // 0.3 m wide and high, a height of 2.0 becomes 7 cells, a step of 0.4 becomes 1 and a radius
    // of 0.5 becomes 2.
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.stepHeight / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // The extra rim lets erosion and filtering see walls and ledges just outside the tile, so
    // neighbouring tiles agree at their seam. With a radius of 3 cells the border is 6, and a tile
    // of 64 cells is voxelised 76 wide.
    const int border = walkableRadius + 3;
    const int width = s.tileSize + border * 2;
    const float tileWidth = static_cast<float>(s.tileSize) * s.cellSize;

    float bmin[3] = {static_cast<float>(tx) * tileWidth - static_cast<float>(border) * s.cellSize, ymin,
                     static_cast<float>(ty) * tileWidth - static_cast<float>(border) * s.cellSize};
    float bmax[3] = {static_cast<float>(tx + 1) * tileWidth + static_cast<float>(border) * s.cellSize, ymax,
                     static_cast<float>(ty + 1) * tileWidth + static_cast<float>(border) * s.cellSize};

    rcHeightfield* solid = rcAllocHeightfield();
    if (solid == nullptr || !rcCreateHeightfield(&ctx, *solid, width, width, bmin, bmax, s.cellSize, s.cellHeight)) {
        rcFreeHeightField(solid);
        return false;
    }

    // Rasterise the triangles that touch the tile (with its border)
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    for (int si : candidates) {
        const NavSourceInput& src = sources[static_cast<std::size_t>(si)];
        tris.clear();
        // An incomplete group at the end is ignored: 7 indices give two triangles.
        for (std::size_t t = 0; t + 2 < src.indices.size(); t += 3) {
            const Vec3& a = src.vertices[static_cast<std::size_t>(src.indices[t])];
            const Vec3& b = src.vertices[static_cast<std::size_t>(src.indices[t + 1])];
            const Vec3& c = src.vertices[static_cast<std::size_t>(src.indices[t + 2])];
            const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
            const float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
            if (maxX < bmin[0] || minX > bmax[0] || maxZ < bmin[2] || minZ > bmax[2]) continue;
            // Colliders come with either winding: face every triangle up, so floors are walkable whichever
            // way they were wound (a face turned down merges into the solid below its upper side).
            const Vec3 n = glm::cross(b - a, c - a);
            const bool down = n.y < 0.0f;
            tris.push_back(src.indices[t]);
            tris.push_back(src.indices[t + (down ? 2 : 1)]);
            tris.push_back(src.indices[t + (down ? 1 : 2)]);
        }
        if (tris.empty()) continue;
        const int nt = static_cast<int>(tris.size() / 3);
        // Zero marks a triangle as not walkable. rcMarkWalkableTriangles changes only those flat
        // enough for maxSlope; the steep ones are still rasterised, so they stand as obstacles.
        areas.assign(static_cast<std::size_t>(nt), 0);
        // Recast reads the vertices as one flat float array, so Vec3 must hold exactly three
        // floats without padding.
        const float* verts = &src.vertices[0].x;
        const int nv = static_cast<int>(src.vertices.size());
        rcMarkWalkableTriangles(&ctx, s.maxSlope, verts, nv, tris.data(), nt, areas.data());
        rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid, walkableClimb);
    }

    // Filter, erode by the agent radius, split into layers
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    // These filters run on the solid field because the compact field built next takes over their
    // result.
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    const bool compacted =
        chf != nullptr && rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    if (!compacted) {
        rcFreeCompactHeightfield(chf);
        return false;
    }
    // Pulls the walkable area back from walls and edges by the agent's radius, so that paths can
    // treat the agent as a point.
    rcErodeWalkableArea(&ctx, walkableRadius, *chf);
    rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
    const bool layered = lset != nullptr && rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *lset);
    rcFreeCompactHeightfield(chf);
    if (!layered) {
        rcFreeHeightfieldLayerSet(lset);
        return false;
    }

    bool ok = true;
    for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        // The header stores these sizes in single bytes, so a layer's side must not exceed 255
        // cells.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int dataSize = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(compressor_.get(), &header, layer.heights, layer.areas, layer.cons,
                                                 &data, &dataSize))) {
            ok = false;
            continue;
        }
        // With this flag the cache owns data once addTile succeeds; after a failure it is still
        // ours and is freed here.
        if (dtStatusFailed(tileCache_->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            ok = false;
        }
    }
    rcFreeHeightfieldLayerSet(lset);
    if (dtStatusFailed(tileCache_->buildNavMeshTilesAt(tx, ty, navMesh_))) ok = false;
    return ok;
}

NavBuildReport NavMeshTiles::Build(const NavBuildSettings& settings, const std::vector<NavSourceInput>& sources,
                                   const std::vector<NavLinkDef>& links, bool forceFull) {
    NavBuildReport report;
    // Must be worked out before InitRuntime runs, which sets navMesh_ and settings_ and would make
    // both tests come out false.
    bool full = forceFull || navMesh_ == nullptr || !(settings == settings_);
    if (navMesh_ == nullptr || !(settings == settings_)) {
        if (!InitRuntime(settings)) {
            report.status = NavBuildStatus::Failed;
            return report;
        }
    }
    links_ = links;
    ++version_;

    // Bounds and hash of every source
    const float tileWidth = static_cast<float>(settings.tileSize) * settings.cellSize;
    const int walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / settings.cellSize));
    // Must match the border in BuildTile, otherwise a source could reach into a tile's rim without
    // being listed for that tile.
    const float border = static_cast<float>(walkableRadius + 3) * settings.cellSize;
    std::vector<std::array<float, 6>> bounds(sources.size());
    std::vector<std::uint64_t> hashes(sources.size());
    std::map<TileKey, std::vector<int>> buckets;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const NavSourceInput& src = sources[i];
        std::array<float, 6> b = {std::numeric_limits<float>::max(),  std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::max(),  -std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
        for (int idx : src.indices) {
            const Vec3& v = src.vertices[static_cast<std::size_t>(idx)];
            for (int k = 0; k < 3; ++k) {
                b[static_cast<std::size_t>(k)] = std::min(b[static_cast<std::size_t>(k)], v[k]);
                b[static_cast<std::size_t>(k + 3)] = std::max(b[static_cast<std::size_t>(k + 3)], v[k]);
            }
        }
        bounds[i] = b;
        // An empty source keeps its inverted start bounds, which must not reach the tile
        // calculation below.
        if (src.indices.empty()) continue;
        report.triangles += static_cast<int>(src.indices.size() / 3);
        hashes[i] = HashSource(src);
        // The range is widened by the border. With tiles of 12.8 m and a border of 1.2 m, a source
        // from x 13 to 14 lies in tile 1, but floor(11.8 / 12.8) = 0 lists it for tile 0 as well.
        const int x0 = static_cast<int>(std::floor((b[0] - border) / tileWidth));
        const int x1 = static_cast<int>(std::floor((b[3] + border) / tileWidth));
        const int z0 = static_cast<int>(std::floor((b[2] - border) / tileWidth));
        const int z1 = static_cast<int>(std::floor((b[5] + border) / tileWidth));
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) buckets[TileKey{x, z}].push_back(static_cast<int>(i));
    }

    // Which tiles changed
    std::map<TileKey, std::uint64_t> newHashes;
    for (const auto& [key, list] : buckets) {
        std::uint64_t h = 0x84222325CBF29CE4ull;
        // Lists are filled in source order, so a tile's hash changes when a source enters, leaves
        // or changes, and also when the sources arrive in another order.
        for (int i : list) h = Mix(h, hashes[static_cast<std::size_t>(i)]);
        newHashes[key] = h;
    }
    std::vector<TileKey> changed, removed;
    for (const auto& [key, h] : newHashes) {
        auto it = tileHashes_.find(key);
        if (full || it == tileHashes_.end() || it->second != h) changed.push_back(key);
    }
    for (const auto& [key, h] : tileHashes_)
        if (newHashes.find(key) == newHashes.end()) removed.push_back(key);
    // Past half the tiles, building everything again is as cheap and drops stale state.
    if (!full && changed.size() * 2 > newHashes.size() && newHashes.size() > 4) full = true;
    if (full) {
        // Goes through the old keys, so tiles without geometry now are cleared as well. removed is
        // emptied afterwards, and a full build therefore reports no removed tiles.
        for (const auto& [key, h] : tileHashes_) RemoveTile(key.x, key.y);
        changed.clear();
        removed.clear();
        for (const auto& [key, h] : newHashes) changed.push_back(key);
    }

    for (const TileKey& key : removed) RemoveTile(key.x, key.y);
    bool ok = true;
    for (const TileKey& key : changed) {
        const std::vector<int>& list = buckets[key];
        float ymin = std::numeric_limits<float>::max(), ymax = -std::numeric_limits<float>::max();
        for (int i : list) {
            ymin = std::min(ymin, bounds[static_cast<std::size_t>(i)][1]);
            ymax = std::max(ymax, bounds[static_cast<std::size_t>(i)][4]);
        }
        ymax += settings.agentHeight;
        // Start the voxel column on a whole cell just under the geometry, nudged up by a hair so that a
        // floor lying on a cell boundary is not rounded up a whole cell.
        const float base =
            (std::floor(ymin / settings.cellHeight) - 1.0f) * settings.cellHeight + settings.cellHeight * 1e-3f;
        RemoveTile(key.x, key.y);
        if (!BuildTile(key.x, key.y, sources, list, base, ymax)) ok = false;
    }
    tileHashes_ = std::move(newHashes);

    report.full = full;
    report.tilesRebuilt = static_cast<int>(changed.size());
    report.tilesRemoved = static_cast<int>(removed.size());
    report.tilesTotal = static_cast<int>(tileHashes_.size());
    report.polygons = PolygonCount();
    // Failed is reported only if nothing walkable is left; when some tiles fail and others hold
    // polygons, the status is still Built.
    if (!ok && report.polygons == 0)
        report.status = NavBuildStatus::Failed;
    else
        report.status = report.polygons > 0 ? NavBuildStatus::Built : NavBuildStatus::Empty;
    return report;
}

void NavMeshTiles::RebuildNavTilesAt(const Vec3& p) {
    const float tileWidth = static_cast<float>(settings_.tileSize) * settings_.cellSize;
    // floor rather than a plain cast keeps negative positions right: x = -1 with tiles of 12.8 m
    // lies in tile -1, while a cast would give 0.
    const int tx = static_cast<int>(std::floor(p.x / tileWidth));
    const int ty = static_cast<int>(std::floor(p.z / tileWidth));
    if (tileHashes_.count(TileKey{tx, ty}) != 0) tileCache_->buildNavMeshTilesAt(tx, ty, navMesh_);
}

void NavMeshTiles::SetLinks(const std::vector<NavLinkDef>& links) {
    ++version_;
    if (navMesh_ == nullptr) {
        links_ = links;
        return;
    }
    // Collects the places of the old links as well as the new ones: a tile that only loses a link
    // must be rebuilt too, or the link would stay in the mesh.
    std::vector<Vec3> starts;
    for (const NavLinkDef& l : links_) {
        starts.push_back(l.start);
        if (l.bidirectional) starts.push_back(l.end);
    }
    // Has to happen before any rebuild, because NavMeshProcess reads links_ while the tiles are
    // being built.
    links_ = links;
    for (const NavLinkDef& l : links_) {
        starts.push_back(l.start);
        if (l.bidirectional) starts.push_back(l.end);
    }
    // Rebuild each touched tile once (from the cached layers: no rasterising).
    const float tileWidth = static_cast<float>(settings_.tileSize) * settings_.cellSize;
    std::vector<TileKey> done;
    for (const Vec3& p : starts) {
        TileKey k{static_cast<int>(std::floor(p.x / tileWidth)), static_cast<int>(std::floor(p.z / tileWidth))};
        if (std::find_if(done.begin(), done.end(), [&](const TileKey& d) { return d.x == k.x && d.y == k.y; }) !=
            done.end())
            continue;
        done.push_back(k);
        RebuildNavTilesAt(p);
    }
}

}  // namespace platform
