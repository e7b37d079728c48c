// The obstacles' side of the navigation step: carving into the tile caches, and stand-ins in the crowds
// so that agents steer around obstacles that do not carve.
#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavMeshTiles.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/Navigation.h"

namespace platform {
namespace {

// Keeps each obstacle in the navigation step in one of two forms: cut out of the tile caches, or
// stood in for by crowd agents. UpdateObstacle picks the form from movement and rest time, then
// calls Carve and UpdateProxies, in that order because the second depends on whether the first
// succeeded. Handles for both forms sit in the obstacle's meshes_ list, one entry per surface,
// where carveRef 0 and proxy -1 mean none. Carving only queues requests and sets cacheDirty_;
// UpdateTileCaches later acts on that flag. DropObstacleRefs forgets the handles of one surface.
float Positive(float v) { return std::isfinite(v) ? std::max(std::fabs(v), 0.01f) : 0.01f; }

// Finds the surface's entry or appends an empty one. A later append may reallocate the list, so
// use the returned reference before adding another entry.
NavObstacle::MeshRef& EntryFor(std::vector<NavObstacle::MeshRef>& list, NavSurface* s) {
    for (auto& e : list)
        if (e.surface == s) return e;
    list.push_back(NavObstacle::MeshRef{s, 0, -1});
    return list.back();
}

// Horizontal radius and height of the obstacle's shape in world units.
void Extent(const NavObstacle& o, float& radius, float& height) {
    const Vec3 scale = o.GetTransform().LossyScale();
    if (o.shape == NavObstacleShape::Capsule) {
        // The larger horizontal scale wins, so the circle still covers a stretched capsule: radius
        // 0.5 at scale (1, 1, 3) gives 1.5. Positive drops the sign and turns zero or non-finite
        // sizes into 0.01.
        radius = Positive(o.radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
        height = Positive(o.height) * std::fabs(scale.y);
    } else {
        const Vec3 half = 0.5f * Vec3(Positive(o.size.x) * std::fabs(scale.x), Positive(o.size.y) * std::fabs(scale.y),
                                      Positive(o.size.z) * std::fabs(scale.z));
        // Half the footprint's diagonal, so the circle encloses the box at any yaw: 3 by 4 m gives
        // 2.5.
        radius = std::sqrt(half.x * half.x + half.z * half.z);
        height = half.y * 2.0f;
    }
}

}  // namespace

void Navigation::UpdateObstacle(NavObstacle& o, float deltaTime) {
    Transform& t = o.GetTransform();
    const Vec3 c = t.TransformPoint(o.center);
    const Quat r = t.Rotation();
    if (!NavPointValid(c)) return;
    // The first step takes the current position as reference, so appearing in the world does not
    // count as a move.
    if (!o.seen_) {
        o.seen_ = true;
        o.lastPosition_ = c;
        o.stillTime_ = 0.0f;
    }
    const float threshold = std::isfinite(o.moveThreshold) ? std::max(o.moveThreshold, 0.0f) : 0.0f;
    // Measured from the last position that counted as a move, so slow drift adds up: at threshold
    // 0.1, steps of 0.04 register on the third.
    const bool moved = glm::distance(c, o.lastPosition_) > threshold;
    if (moved) {
        o.lastPosition_ = c;
        o.stillTime_ = 0.0f;
    } else {
        o.stillTime_ += deltaTime;
    }
    const bool want = o.carve && (!o.carveOnlyStationary || o.stillTime_ >= o.timeToStationary);
    // Removal comes first because it clears carving_, which lets the next line carve at the new
    // place within the same step.
    if (o.carving_ && (!want || moved)) Carve(o, false, o.carvedAt_, o.carvedRotation_);
    if (want && !o.carving_) Carve(o, true, c, r);
    UpdateProxies(o, !o.carving_, c);
}

// Switching off works from the stored references alone and ignores the position and rotation.
// Switch on only when nothing is carved, as each surface's carveRef is overwritten.
void Navigation::Carve(NavObstacle& o, bool on, const Vec3& c, const Quat& rotation) {
    if (!on) {
        for (auto& e : o.meshes_) {
            if (e.carveRef == 0 || e.surface == nullptr) continue;
            if (dtTileCache* cache = e.surface->mesh_->Cache()) {
                cache->removeObstacle(e.carveRef);
                e.surface->cacheDirty_ = true;
            }
            e.carveRef = 0;
        }
        o.carving_ = false;
        return;
    }
    float radius = 0.0f, height = 0.0f;
    Extent(o, radius, height);
    bool any = false;
    for (NavSurface* s : surfaces_) {
        NavMeshTiles& mesh = *s->mesh_;
        if (!mesh.Ready()) continue;
        // Carve the agent's radius around the shape too, as the mesh itself is shrunk by it at walls.
        const float pad = mesh.Settings().agentRadius;
        dtObstacleRef ref = 0;
        dtStatus st;
        if (o.shape == NavObstacleShape::Capsule) {
            // The tile cache places a cylinder by the centre of its base, hence half the height
            // down.
            const float bottom[3] = {c.x, c.y - height * 0.5f, c.z};
            st = mesh.Cache()->addObstacle(bottom, radius + pad, height, &ref);
        } else {
            const Vec3 scale = o.GetTransform().LossyScale();
            const float half[3] = {0.5f * Positive(o.size.x) * std::fabs(scale.x) + pad,
                                   0.5f * Positive(o.size.y) * std::fabs(scale.y),
                                   0.5f * Positive(o.size.z) * std::fabs(scale.z) + pad};
            const Vec3 f = rotation * kVec3Forward;
            // Box obstacles turn about the vertical axis only, so just the heading of the forward
            // vector is kept; pointing along +x gives a quarter turn.
            const float yaw = std::atan2(f.x, f.z);
            st = mesh.Cache()->addBoxObstacle(&c.x, half, yaw, &ref);
        }
        if (dtStatusFailed(st)) {
            // The request queue is full for this frame: the next step tries again.
            continue;
        }
        EntryFor(o.meshes_, s).carveRef = ref;
        s->cacheDirty_ = true;
        any = true;
    }
    o.carving_ = any;
    o.carvedAt_ = c;
    o.carvedRotation_ = rotation;
}

void Navigation::UpdateProxies(NavObstacle& o, bool wanted, const Vec3& c) {
    for (auto& e : o.meshes_) {
        if (e.proxy < 0 || e.surface == nullptr) continue;
        dtCrowd* crowd = e.surface->mesh_->Crowd();
        const bool keep =
            wanted && crowd != nullptr && std::find(surfaces_.begin(), surfaces_.end(), e.surface) != surfaces_.end();
        if (!keep) {
            if (crowd != nullptr) crowd->removeAgent(e.proxy);
            e.proxy = -1;
        }
    }
    if (!wanted) return;
    float radius = 0.0f, height = 0.0f;
    Extent(o, radius, height);
    for (NavSurface* s : surfaces_) {
        NavMeshTiles& mesh = *s->mesh_;
        if (!mesh.Ready()) continue;
        // Half extents of the search box, with some slack: radius 0.5 and height 2 give (1, 2, 1).
        const float ext[3] = {radius + 0.5f, height * 0.5f + 1.0f, radius + 0.5f};
        dtQueryFilter filter;
        mesh.FillFilter(kAllNavAreas, filter);
        dtPolyRef ref = 0;
        float nearest[3];
        mesh.Query()->findNearestPoly(&c.x, ext, &filter, &ref, nearest);
        NavObstacle::MeshRef* entry = nullptr;
        for (auto& e : o.meshes_)
            if (e.surface == s) entry = &e;
        if (ref == 0) {
            if (entry != nullptr && entry->proxy >= 0) {
                mesh.Crowd()->removeAgent(entry->proxy);
                entry->proxy = -1;
            }
            continue;
        }
        if (entry == nullptr) entry = &EntryFor(o.meshes_, s);
        if (entry->proxy < 0) {
            // A stand-in agent that never moves by itself: the crowd's avoidance steers the others round it.
            dtCrowdAgentParams p{};
            p.radius = radius;
            p.height = height;
            p.collisionQueryRange = radius * 4.0f;
            p.pathOptimizationRange = radius * 4.0f;
            p.updateFlags = 0;
            entry->proxy = mesh.Crowd()->addAgent(nearest, &p);
            // A full crowd returns -1, which leaves the entry empty for another try next step.
            if (entry->proxy < 0) continue;
        }
        dtCrowdAgent* ag = mesh.Crowd()->getEditableAgent(entry->proxy);
        ag->corridor.reset(ref, nearest);
        dtVcopy(ag->npos, nearest);
        dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
        dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
        dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
    }
}

void Navigation::DropObstacleRefs(NavSurface& surface, bool meshGone) {
    for (NavObstacle* o : obstacles_) {
        auto& list = o->meshes_;
        for (auto it = list.begin(); it != list.end();) {
            if (it->surface != &surface) {
                ++it;
                continue;
            }
            // With the mesh gone its handles mean nothing and are just forgotten; otherwise they
            // are released first.
            if (!meshGone) {
                if (it->carveRef != 0 && surface.mesh_->Cache() != nullptr) {
                    surface.mesh_->Cache()->removeObstacle(it->carveRef);
                    surface.cacheDirty_ = true;
                }
                if (it->proxy >= 0 && surface.mesh_->Crowd() != nullptr) surface.mesh_->Crowd()->removeAgent(it->proxy);
            }
            it = list.erase(it);
        }
        // Carve again everywhere at the next step (a rebuilt or new mesh needs the obstacle too).
        if (o->carving_) Carve(*o, false, o->carvedAt_, o->carvedRotation_);
    }
}

void Navigation::UpdateTileCaches(float deltaTime) {
    for (NavSurface* s : surfaces_) {
        if (!s->cacheDirty_) continue;
        // Cleared before the work, so a flag raised during it survives to the next call.
        s->cacheDirty_ = false;
        s->mesh_->UpdateCache(deltaTime);
        RepathAfterMeshChange(*s, true);
    }
}

}  // namespace platform
