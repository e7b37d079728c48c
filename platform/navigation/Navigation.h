#pragma once
// The navigation service: meshes of the enabled surfaces, point sampling, path queries, the agents' crowd,
// carved obstacles and off-mesh links. Created with world.GetSystem<Navigation>().
//
// Each frame, after the components' frame updates: obstacles carve or stop carving, pending destinations
// are searched, the crowd steps, and agents write their objects' positions and rotations.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavTypes.h"

namespace platform {

class NavAgent;
class NavLink;
class NavObstacle;
class NavSurface;
class NavMeshTiles;
struct NavLinkDef;

/// Registers every navigation component type for content loading.
void RegisterNavigationTypes();

class Navigation : public WorldSystem {
public:
    explicit Navigation(World& world);
    ~Navigation() override;

    /// After the gameplay systems that run in the same hook.
    SystemOrder Order() const override { return SystemOrder::Navigation; }
    void OnAfterUpdate(float deltaTime) override;

    // ---- Queries ----
    /// The nearest mesh point within maxDistance metres of point on any enabled surface of agentTypeId,
    /// over polygons whose area is in areaMask. Returns out.hit. Non-finite input gives no hit (logged).
    /// agentTypeId -1 samples the surfaces of every agent type.
    bool SamplePosition(const Vec3& point, float maxDistance, std::uint32_t areaMask, NavHit& out,
                        int agentTypeId = -1);
    /// A path from from to to (both projected onto the mesh) through areas in areaMask. The status is
    /// Invalid when either end is off the mesh, Partial when the end cannot be reached. Returns true when
    /// a path (complete or partial) was found.
    bool CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavPath& out, int agentTypeId = 0);

    // ---- Ids ----
    /// The agent of a still-valid id, or null (stale ids never name a newer agent).
    NavAgent* FindAgent(NavId id) const;
    NavObstacle* FindObstacle(NavId id) const;
    std::size_t AgentCount() const;
    std::size_t SurfaceCount() const { return surfaces_.size(); }

    /// Full path searches made so far (for tests and benchmarks: destinations coalesce and moving targets
    /// adjust the existing path without a search).
    long long PathSearches() const { return pathSearches_; }

    // ---- Registration (called by the components) ----
    void Register(NavSurface& surface);
    void Unregister(NavSurface& surface);
    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    void Register(NavObstacle& obstacle);
    void Unregister(NavObstacle& obstacle);
    void Register(NavLink& link);
    void Unregister(NavLink& link);
    /// A surface's mesh was rebuilt: agents on it recompute their paths, links are re-attached.
    void OnSurfaceRebuilt(NavSurface& surface, bool recreated = false);
    /// The links of every surface of agentTypeId, in world space (used by builds).
    void CollectLinks(int agentTypeId, std::vector<NavLinkDef>& out) const;

private:
    friend class NavAgent;

    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
        bool used = false;
    };
    NavId Acquire(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList, void* target);
    void Release(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList, NavId id);

    // Agent steps (NavigationAgents.cpp)
    bool BindAgent(NavAgent& agent, const Vec3& position);
    void UnbindAgent(NavAgent& agent);
    void ResolveDestination(NavAgent& agent);
    bool SearchPath(NavAgent& agent);
    void SyncAgentParams(NavAgent& agent);
    void SyncExternalMove(NavAgent& agent);
    void BeforeCrowdStep(NavAgent& agent);
    void AfterCrowdStep(NavAgent& agent, float deltaTime);
    /// Two walking agents that hold each other up for a while (each avoiding the other, neither getting by):
    /// the one with the later id backs away a moment, then searches its path again from there.
    void ResolveStandOff(NavAgent& agent, float deltaTime);
    float ComputeRemaining(NavAgent& agent);
    static void ForgetPathShape(NavAgent& agent);
    Vec3 ComputeSteeringTarget(NavAgent& agent);
    bool WarpAgent(NavAgent& agent, const Vec3& p);
    void MoveAgentTo(NavAgent& agent, const Vec3& p);
    void CompleteLink(NavAgent& agent);
    void StopAgentPath(NavAgent& agent);
    void RepathAfterMeshChange(NavSurface& surface, bool onlyBroken = false);
    void RefreshLinks();
    NavSurface* FindSurfaceFor(int agentTypeId, const Vec3& p, float horizontal, float vertical, std::uint64_t* ref,
                               Vec3* nearest) const;

    // Obstacle steps (NavigationObstacles.cpp)
    void UpdateObstacle(NavObstacle& obstacle, float deltaTime);
    void Carve(NavObstacle& obstacle, bool on, const Vec3& center, const Quat& rotation);
    void UpdateProxies(NavObstacle& obstacle, bool wanted, const Vec3& center);
    void DropObstacleRefs(NavSurface& surface, bool meshGone);
    void UpdateTileCaches(float deltaTime);

    std::vector<NavSurface*> surfaces_;
    std::vector<NavAgent*> agents_;
    std::vector<NavObstacle*> obstacles_;
    std::vector<NavLink*> links_;
    std::vector<Slot> agentSlots_, obstacleSlots_;
    std::vector<std::uint32_t> agentFree_, obstacleFree_;
    long long pathSearches_ = 0;
    bool linksDirty_ = false;
};

}  // namespace platform
