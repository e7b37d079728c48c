/*
 * Collects level geometry as keyed triangle pieces and turns it into a navigation mesh held by the
 * surface. Triangle soups added by callers are stored here and reach the mesh only at the next
 * BuildNow, which clamps the settings, joins colliders, soups and links, and hands them to
 * NavMeshTiles. The resulting report drives later decisions, such as whether enabling needs a
 * build. After a build or a clear, Navigation is told whether the runtime objects it may hold
 * indices into were replaced.
 */
#include "platform/navigation/NavSurface.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshTiles.h"
#include "platform/navigation/Navigation.h"

namespace platform {
namespace {

// A designer value outside its limits is clamped, with one line naming the field.
float Limit(float value, float lo, float hi, const char* field, const std::string& owner) {
    // NaN and both infinities become lo, since clamping a NaN would give back NaN; 120 with limits
    // 0 to 89 becomes 89.
    if (std::isfinite(value) && value >= lo && value <= hi) return value;
    const float fixed = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
    Log::Warning("NavSurface", "<color=yellow>Setting out of range</color> [" + owner + "." + field + " = " +
                                   std::to_string(value) + ", using " + std::to_string(fixed) + "]");
    return fixed;
}

}  // namespace

NavSurface::NavSurface() : mesh_(std::make_unique<NavMeshTiles>()) {}
// Defaulted here because the header only forward-declares NavMeshTiles, and unique_ptr needs the
// complete type to delete it.
NavSurface::~NavSurface() = default;

void NavSurface::OnEnable() {
    // Only NotBuilt triggers a build, so a surface whose last build ended Empty or Failed isn't
    // retried on each enable.
    if (buildOnEnable && report_.status == NavBuildStatus::NotBuilt) BuildNow();
    GetWorld().GetSystem<Navigation>().Register(*this);
    registered_ = true;
}

void NavSurface::OnDisable() {
    // OnDestroy also comes through here, so the flag makes the second call a no-op.
    if (!registered_) return;
    registered_ = false;
    if (Navigation* nav = GetWorld().FindSystem<Navigation>()) nav->Unregister(*this);
}

void NavSurface::OnDestroy() { OnDisable(); }

bool NavSurface::HasMesh() const { return mesh_->Ready() && report_.polygons > 0; }

void NavSurface::DebugTriangles(std::vector<Vec3>& out) const { mesh_->DebugTriangles(out); }

int NavSurface::AddTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
    Soup soup;
    soup.id = nextSoupId_++;
    // All vertices are kept, even unusable ones, so that the caller's indices stay valid without
    // renumbering.
    soup.vertices.assign(vertices.begin(), vertices.end());
    int dropped = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        bool good = true;
        for (int k = 0; k < 3; ++k) {
            const int i = indices[t + static_cast<std::size_t>(k)];
            if (i < 0 || static_cast<std::size_t>(i) >= vertices.size() ||
                !NavPointValid(vertices[static_cast<std::size_t>(i)]))
                good = false;
        }
        if (good) {
            const Vec3& a = vertices[static_cast<std::size_t>(indices[t])];
            const Vec3& b = vertices[static_cast<std::size_t>(indices[t + 1])];
            const Vec3& c = vertices[static_cast<std::size_t>(indices[t + 2])];
            // The cross product's length is twice the triangle's area, so this rejects repeated
            // corners and corners in a line.
            if (glm::length(glm::cross(b - a, c - a)) <= 1e-12f) good = false;
        }
        if (!good) {
            ++dropped;
            continue;
        }
        soup.indices.insert(soup.indices.end(), indices.begin() + static_cast<std::ptrdiff_t>(t),
                            indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    // Eight indices give two triangles and two stray indices. The soup is stored even if nothing
    // survived, so the returned id can still be removed.
    if (indices.size() % 3 != 0 || dropped > 0) {
        Log::Warning("NavSurface", "<color=yellow>Bad triangles dropped</color> [" + Owner().Name() + ": " +
                                       std::to_string(dropped) + " triangles, " + std::to_string(indices.size() % 3) +
                                       " stray indices]");
    }
    soups_.push_back(std::move(soup));
    return soups_.back().id;
}

int NavSurface::AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
    Vec3 v[8];
    // Bits 0, 1 and 2 of i pick the positive side in x, y and z: corner 5 is (+x, -y, +z). The
    // face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                          (i & 4) ? halfExtents.z : -halfExtents.z);
        v[i] = center + rotation * corner;
    }
    // Two triangles per face (the build faces every triangle up itself).
    static constexpr int kIdx[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return AddTriangles(std::span<const Vec3>(v, 8), std::span<const int>(kIdx, 36));
}

bool NavSurface::RemoveTriangles(int id) {
    auto it = std::find_if(soups_.begin(), soups_.end(), [id](const Soup& s) { return s.id == id; });
    if (it == soups_.end()) return false;
    soups_.erase(it);
    return true;
}

void NavSurface::ClearTriangles() { soups_.clear(); }

void NavSurface::Clear() {
    Navigation& nav = GetWorld().GetSystem<Navigation>();
    mesh_->Clear();
    report_ = NavBuildReport{};
    nav.OnSurfaceRebuilt(*this, true);
}

const NavBuildReport& NavSurface::BuildNow() {
    const std::string& name = Owner().Name();
    NavBuildSettings s;
    s.cellSize = Limit(cellSize, 0.01f, 10.0f, "cellSize", name);
    s.cellHeight = Limit(cellHeight, 0.01f, 10.0f, "cellHeight", name);
    s.agentRadius = Limit(agentRadius, 0.0f, 50.0f, "agentRadius", name);
    // The lower limit is the already clamped cell height, so cellHeight has to be handled first.
    s.agentHeight = Limit(agentHeight, s.cellHeight, 100.0f, "agentHeight", name);
    s.stepHeight = Limit(stepHeight, 0.0f, 100.0f, "stepHeight", name);
    s.maxSlope = Limit(maxSlope, 0.0f, 89.0f, "maxSlope", name);
    s.tileSize = static_cast<int>(Limit(static_cast<float>(tileSize), 8.0f, 200.0f, "tileSize", name));
    s.area = static_cast<int>(Limit(static_cast<float>(defaultArea), 0.0f, 31.0f, "defaultArea", name));
    // Tile layers hold at most 255 cells a side, border included.
    const int border = static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3;
    if (s.tileSize + 2 * border > 255) {
        s.tileSize = std::max(8, 255 - 2 * border);
        Log::Warning("NavSurface", "<color=yellow>Tile too large for the agent radius</color> [" + name +
                                       ".tileSize, using " + std::to_string(s.tileSize) + "]");
    }

    // Gather
    std::vector<NavSourceInput> sources;
    GatherColliders(sources);
    for (const Soup& soup : soups_) {
        NavSourceInput in;
        // Bit 40 lies above any int id, so soup 3 gets key 2^40 + 3 in every build and can be
        // recognised as unchanged.
        in.key = (1ull << 40) | static_cast<std::uint64_t>(soup.id);
        in.vertices = soup.vertices;
        in.indices = soup.indices;
        sources.push_back(std::move(in));
    }

    Navigation& nav = GetWorld().GetSystem<Navigation>();
    std::vector<NavLinkDef> links;
    nav.CollectLinks(agentTypeId, links);
    const bool hadRuntime = mesh_->Ready();
    // Read before Build, which may create the Detour objects anew; a different number afterwards
    // means old crowd indices and obstacle refs are void.
    const int generation = mesh_->RuntimeGeneration();
    report_ = mesh_->Build(s, sources, links, false);
    totalTilesRebuilt_ += report_.tilesRebuilt;
    const bool recreated = !hadRuntime || mesh_->RuntimeGeneration() != generation;

    if (report_.status == NavBuildStatus::Empty || report_.status == NavBuildStatus::Failed) {
        // Warns once per run of unsuccessful builds; a successful one arms the warning again.
        if (!loggedEmpty_) {
            loggedEmpty_ = true;
            Log::Warning("NavSurface", std::string("<color=yellow>") +
                                           (report_.triangles == 0 ? "No geometry to build from"
                                                                   : "No walkable surface in the geometry") +
                                           "</color> [" + name + "]");
        }
    } else {
        loggedEmpty_ = false;
    }
    nav.OnSurfaceRebuilt(*this, recreated);
    return report_;
}

}  // namespace platform
