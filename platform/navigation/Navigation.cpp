/*
 * Keeps the world's lists of navigation surfaces, agents, obstacles and links, answers point and
 * path queries against the surfaces' meshes, and runs the navigation step after the frame update.
 * Components register here. Agents and obstacles get slot ids that can be checked later, while
 * link changes only raise a flag that the next step acts on. The step's order matters: links and
 * carving alter the meshes, agents then settle their paths on them, the crowds advance, and only
 * then are results read back.
 */
#include "platform/navigation/Navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavLink.h"
#include "platform/navigation/NavMeshTiles.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"

namespace platform {
namespace {

std::string Describe(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

// Counting from 1 gives 0 for an empty path or a single corner. Corners (0,0,0), (3,0,0), (3,0,4)
// give 3 + 4 = 7.
float NavPath::Length() const {
    float total = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
    return total;
}

void RegisterNavigationTypes() {
    TypeOf<NavSurface>();
    TypeOf<NavAgent>();
    TypeOf<NavObstacle>();
    TypeOf<NavLink>();
}

Navigation::Navigation(World& world) : WorldSystem(world) {
    agentSlots_.push_back(Slot{});  // index 0 is never handed out
    obstacleSlots_.push_back(Slot{});
}

Navigation::~Navigation() {
    // Components may outlive the service during world teardown: cut their back-pointers.
    for (NavAgent* a : agents_) {
        a->nav_ = nullptr;
        a->crowdIndex_ = -1;
    }
    for (NavObstacle* o : obstacles_) {
        o->nav_ = nullptr;
        o->meshes_.clear();
    }
    for (NavLink* l : links_) l->nav_ = nullptr;
}

// ---- Slots ----

NavId Navigation::Acquire(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList, void* target) {
    // The slot freed last is reused first, and the table grows only when none is free. The
    // generation is not touched here because Release has already advanced it: slot 3 freed at
    // generation 1 comes back as {3, 2}, so an old {3, 1} no longer matches.
    std::uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back(Slot{});
    }
    // Taken after push_back, which may move the whole table and leave an earlier reference
    // dangling.
    Slot& s = slots[index];
    s.target = target;
    s.used = true;
    return NavId{index, s.generation};
}

void Navigation::Release(std::vector<Slot>& slots, std::vector<std::uint32_t>& freeList, NavId id) {
    if (id.Empty() || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    // A second release of the same id stops here. Otherwise its index would enter the free list
    // twice and two components would later share one slot.
    if (!s.used || s.generation != id.generation) return;
    s.used = false;
    s.target = nullptr;
    if (++s.generation == 0) s.generation = 1;  // zero stays the empty id
    freeList.push_back(id.index);
}

// The cast back from void* holds because Register(NavAgent&) is what fills this table. Obstacles
// have a table of their own, so an agent id and an obstacle id may hold equal numbers and must go
// to the matching lookup.
NavAgent* Navigation::FindAgent(NavId id) const {
    if (id.Empty() || id.index >= agentSlots_.size()) return nullptr;
    const Slot& s = agentSlots_[id.index];
    return s.used && s.generation == id.generation ? static_cast<NavAgent*>(s.target) : nullptr;
}

NavObstacle* Navigation::FindObstacle(NavId id) const {
    if (id.Empty() || id.index >= obstacleSlots_.size()) return nullptr;
    const Slot& s = obstacleSlots_[id.index];
    return s.used && s.generation == id.generation ? static_cast<NavObstacle*>(s.target) : nullptr;
}

std::size_t Navigation::AgentCount() const { return agents_.size(); }

// ---- Registration ----

void Navigation::Register(NavSurface& surface) {
    if (std::find(surfaces_.begin(), surfaces_.end(), &surface) != surfaces_.end()) return;
    surfaces_.push_back(&surface);
    linksDirty_ = true;
    // Agents left without a mesh get another try. One waiting on a link also has index -1, but on
    // purpose: CompleteLink binds it at the far end.
    for (NavAgent* a : agents_)
        if (a->crowdIndex_ < 0 && !a->waitingOnLink_) BindAgent(*a, a->GetTransform().Position());
}

void Navigation::Unregister(NavSurface& surface) {
    auto it = std::find(surfaces_.begin(), surfaces_.end(), &surface);
    if (it == surfaces_.end()) return;
    // Matched by surface rather than crowd index, so an agent waiting on one of this surface's
    // links is released too. Its destination survives, and later steps try to bind it again where
    // it stands.
    for (NavAgent* a : agents_)
        if (a->surface_ == &surface) UnbindAgent(*a);
    DropObstacleRefs(surface, false);
    surfaces_.erase(it);
}

void Navigation::Register(NavAgent& agent) {
    if (!agent.id_.Empty()) return;
    agent.nav_ = this;
    agent.id_ = Acquire(agentSlots_, agentFree_, &agent);
    agents_.push_back(&agent);
    // Both positions start at the object's own place. A stale lastWritten_ would look to
    // SyncExternalMove like a move from outside in the first step.
    agent.nextPosition_ = agent.GetTransform().Position();
    agent.lastWritten_ = agent.nextPosition_;
    agent.updatedPositionLastStep_ = agent.updatePosition;
    BindAgent(agent, agent.GetTransform().Position());
}

void Navigation::Unregister(NavAgent& agent) {
    if (agent.id_.Empty()) return;
    // Leaves the crowd before the id goes: the crowd entry carries a pointer to this agent, which
    // ResolveStandOff follows from its neighbours.
    UnbindAgent(agent);
    Release(agentSlots_, agentFree_, agent.id_);
    agent.id_ = NavId{};
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

void Navigation::Register(NavObstacle& obstacle) {
    if (!obstacle.id_.Empty()) return;
    obstacle.nav_ = this;
    obstacle.id_ = Acquire(obstacleSlots_, obstacleFree_, &obstacle);
    obstacle.seen_ = false;
    obstacle.carving_ = false;
    obstacles_.push_back(&obstacle);
}

void Navigation::Unregister(NavObstacle& obstacle) {
    if (obstacle.id_.Empty()) return;
    // Uses the pose stored for the carving, not the current transform, which may have changed
    // since.
    if (obstacle.carving_) Carve(obstacle, false, obstacle.carvedAt_, obstacle.carvedRotation_);
    UpdateProxies(obstacle, false, Vec3(0.0f));
    obstacle.meshes_.clear();
    Release(obstacleSlots_, obstacleFree_, obstacle.id_);
    obstacle.id_ = NavId{};
    obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &obstacle), obstacles_.end());
}

void Navigation::Register(NavLink& link) {
    link.nav_ = this;
    if (std::find(links_.begin(), links_.end(), &link) == links_.end()) links_.push_back(&link);
    // Only marks the change, so many links registered in one frame cost a single refresh.
    linksDirty_ = true;
}

void Navigation::Unregister(NavLink& link) {
    links_.erase(std::remove(links_.begin(), links_.end(), &link), links_.end());
    linksDirty_ = true;
}

void Navigation::CollectLinks(int agentTypeId, std::vector<NavLinkDef>& out) const {
    out.clear();
    for (const NavLink* l : links_) {
        if (l->agentTypeId != agentTypeId) continue;
        const Vec3 a = l->WorldStart(), b = l->WorldEnd();
        if (!NavPointValid(a) || !NavPointValid(b)) continue;
        NavLinkDef d;
        d.start = a;
        d.end = b;
        // Half the width, but at least 0.1: a width of 1.5 gives 0.75, while 0.1, a negative or a
        // NaN width gives 0.1.
        d.radius = std::max(0.1f, std::isfinite(l->width) ? l->width * 0.5f : 0.0f);
        d.bidirectional = l->bidirectional;
        // Area masks have 32 bits, so the number must stay within 0 to 31; 40 becomes 31.
        d.area = std::clamp(l->area, 0, 31);
        d.userId = static_cast<unsigned>(l->InstanceId());
        out.push_back(d);
    }
}

void Navigation::RefreshLinks() {
    linksDirty_ = false;
    std::vector<NavLinkDef> links;
    for (NavSurface* s : surfaces_) {
        if (!s->mesh_->Ready()) continue;
        CollectLinks(s->agentTypeId, links);
        s->mesh_->SetLinks(links);
        // Every agent on the surface that has a destination searches again, not just those with a
        // broken path, since a new link may open a shorter way.
        RepathAfterMeshChange(*s);
    }
}

void Navigation::OnSurfaceRebuilt(NavSurface& surface, bool recreated) {
    if (recreated) {
        // The old crowd and tile cache are gone: forget indices into them, then join the new mesh.
        for (NavAgent* a : agents_) {
            if (a->surface_ != &surface) continue;
            // Cleared by hand instead of through UnbindAgent, which would pass the old index to
            // the new crowd and could remove another agent there.
            a->crowdIndex_ = -1;
            a->surface_ = nullptr;
            a->onMesh_ = false;
            a->waitingOnLink_ = false;
            a->link_ = NavLinkData{};
            a->pending_ = a->hasDestination_;
        }
        DropObstacleRefs(surface, true);
        // An unregistered surface may be rebuilt too; agents must not join it. The others rejoin
        // from nextPosition_, the agent's own simulated place, which can differ from the object's
        // when updatePosition is off.
        if (std::find(surfaces_.begin(), surfaces_.end(), &surface) != surfaces_.end()) {
            for (NavAgent* a : agents_)
                if (a->crowdIndex_ < 0 && !a->waitingOnLink_) BindAgent(*a, a->nextPosition_);
        }
        return;
    }
    // Rebuilt tiles lose what was carved into them: obstacles carve again at the next step.
    DropObstacleRefs(surface, false);
    RepathAfterMeshChange(surface);
}

// ---- Queries ----

bool Navigation::SamplePosition(const Vec3& point, float maxDistance, std::uint32_t areaMask, NavHit& out,
                                int agentTypeId) {
    out = NavHit{};
    // The distance test is written as a negated range so that NaN, which fails both comparisons,
    // is refused as well.
    if (!NavPointValid(point) || !(maxDistance >= 0.0f && maxDistance <= kNavLimit)) {
        Log::Error("Navigation", "<color=red>Bad sample request</color> [point " + Describe(point) + ", distance " +
                                     std::to_string(maxDistance) + "]");
        return false;
    }
    float best = std::numeric_limits<float>::max();
    dtQueryFilter filter;
    for (NavSurface* s : surfaces_) {
        NavMeshTiles& mesh = *s->mesh_;
        if (!mesh.Ready() || (agentTypeId >= 0 && s->agentTypeId != agentTypeId)) continue;
        mesh.FillFilter(areaMask, filter);
        const float ext[3] = {maxDistance, maxDistance, maxDistance};
        dtPolyRef ref = 0;
        float nearest[3];
        if (dtStatusFailed(mesh.Query()->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || ref == 0) continue;
        const Vec3 p(nearest[0], nearest[1], nearest[2]);
        const float d = glm::distance(p, point);
        // The search box is a cube and reaches beyond the radius at its corners. With maxDistance
        // 2, a point offset by (1.5, 0, 1.5) is inside the box but 2.12 away, so it is dropped. On
        // equal distances the surface registered first wins.
        if (d > maxDistance || d >= best) continue;
        best = d;
        out.hit = true;
        out.position = p;
        out.distance = d;
        out.area = mesh.AreaOf(ref);
        // A negative area must not reach the shift, which would be undefined.
        out.mask = out.area >= 0 ? (1u << out.area) : 0u;
    }
    return out.hit;
}

bool Navigation::CalculatePath(const Vec3& from, const Vec3& to, std::uint32_t areaMask, NavPath& out,
                               int agentTypeId) {
    out.status = NavPathStatus::Invalid;
    out.corners.clear();
    if (!NavPointValid(from) || !NavPointValid(to)) {
        Log::Error("Navigation",
                   "<color=red>Bad path request</color> [" + Describe(from) + " to " + Describe(to) + "]");
        return false;
    }
    static constexpr float kExt[3] = {1.0f, 2.0f, 1.0f};
    dtQueryFilter filter;
    for (NavSurface* s : surfaces_) {
        NavMeshTiles& mesh = *s->mesh_;
        // The type must match exactly; unlike in SamplePosition, -1 does not stand for all types.
        if (!mesh.Ready() || s->agentTypeId != agentTypeId) continue;
        mesh.FillFilter(areaMask, filter);
        dtNavMeshQuery* q = mesh.Query();
        dtPolyRef startRef = 0, endRef = 0;
        float startPos[3], endPos[3];
        q->findNearestPoly(&from.x, kExt, &filter, &startRef, startPos);
        // The first registered surface that has the start within the box decides the result, even
        // if a later one lies closer.
        if (startRef == 0) continue;
        q->findNearestPoly(&to.x, kExt, &filter, &endRef, endPos);
        if (endRef == 0) return false;  // the start's mesh holds the path; the end is off it
        int count = 0;
        const dtStatus st =
            q->findPath(startRef, endRef, startPos, endPos, &filter, mesh.pathBuffer, &count, NavMeshTiles::kMaxPath);
        ++pathSearches_;
        if (dtStatusFailed(st) || count == 0) return false;
        // When the goal is out of reach, Detour returns the way to the nearest polygon it found,
        // so the last polygon differs from the goal's. A path cut off at kMaxPath polygons shows
        // up the same way.
        const bool partial = mesh.pathBuffer[count - 1] != endRef;
        if (partial) q->closestPointOnPoly(mesh.pathBuffer[count - 1], endPos, endPos, nullptr);
        int corners = 0;
        // The straight-path buffers belong to the mesh and are overwritten by later queries,
        // including the agents' own, so the corners are copied out.
        q->findStraightPath(startPos, endPos, mesh.pathBuffer, count, mesh.straightBuffer, mesh.straightFlags,
                            mesh.straightRefs, &corners, NavMeshTiles::kMaxPath, 0);
        out.corners.reserve(static_cast<std::size_t>(corners));
        for (int i = 0; i < corners; ++i)
            out.corners.emplace_back(mesh.straightBuffer[i * 3], mesh.straightBuffer[i * 3 + 1],
                                     mesh.straightBuffer[i * 3 + 2]);
        out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
        return true;
    }
    return false;
}

// ---- The step ----

void Navigation::OnAfterUpdate(float deltaTime) {
    // Comes first because it marks agents for a new search, which ResolveDestination can then run
    // in this same step.
    if (linksDirty_) RefreshLinks();

    // Obstacles first, so this step's paths see this frame's carving.
    for (std::size_t i = 0; i < obstacles_.size(); ++i) {
        NavObstacle& o = *obstacles_[i];
        if (o.IsActiveAndEnabled()) UpdateObstacle(o, deltaTime);
    }
    UpdateTileCaches(deltaTime);

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (!a.IsActiveAndEnabled()) continue;
        if (a.crowdIndex_ < 0 && !a.waitingOnLink_) BindAgent(a, a.GetTransform().Position());
        // An outside move may rebind the agent, and a changed area mask may request a search. Both
        // set pending_, so they must precede ResolveDestination. BeforeCrowdStep comes last to
        // record where the agent stands just before the crowd moves it, which later identifies the
        // link it entered.
        SyncExternalMove(a);
        SyncAgentParams(a);
        ResolveDestination(a);
        BeforeCrowdStep(a);
    }

    // With a zero time step the crowds stand still, but the loop below still runs and writes
    // positions; only turning is skipped there.
    if (deltaTime > 0.0f) {
        for (NavSurface* s : surfaces_) {
            dtCrowd* crowd = s->mesh_->Crowd();
            if (crowd != nullptr) crowd->update(deltaTime, nullptr);
        }
    }

    // A separate pass, because AfterCrowdStep also looks at neighbours and needs every crowd to
    // have finished moving.
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (a.IsActiveAndEnabled()) AfterCrowdStep(a, deltaTime);
    }
}

}  // namespace platform
