// The agents' side of the navigation step: joining a mesh, path searches, the crowd step and writing
// the objects' poses.
#include <DetourPathQueue.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshTiles.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/Navigation.h"

namespace platform {
namespace {

constexpr float kArriveEpsilon = 0.01f;          // m: an agent with no stopping distance stops this close
constexpr float kArriveNoBraking = 0.1f;         // m: without braking the arrival is called a little early
constexpr float kMaxAdjustStep = 1.0f;           // m: a target that moved less is followed by bending the path end
constexpr float kAirborneTargetReach = 2.5f;     // m: how far above the mesh a destination still finds the floor below
constexpr float kMaxDriftBeforeSearch = 3.0f;    // m: after this much bending, search afresh
constexpr float kTeleportDistance = 3.0f;        // m: an outside move this long re-places the agent
constexpr float kSeparationShare = 1.0f / 3.0f;  // of the top speed: the strongest push from neighbours
constexpr float kHeldUpShare = 0.15f;            // of the top speed: below it a walking agent is held up
constexpr float kHeldUpTime = 1.0f;              // s: held up this long next to another held-up agent, one makes way
constexpr float kYieldTime = 1.5f;               // s: how long the agent that makes way backs away
constexpr float kYieldSpeedShare = 0.5f;         // of its top speed: how fast it backs away
constexpr float kStandOffGap = 1.0f;             // m: between the two bodies, at most

Vec3 ToVec3(const float* p) { return Vec3(p[0], p[1], p[2]); }

std::string Describe(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

float Sanitize(float v, float lo) { return std::isfinite(v) ? std::max(v, lo) : lo; }
float Finite0(float v) { return std::isfinite(v) ? v : 0.0f; }

dtCrowdAgentParams MakeParams(const NavAgent& a, int filter, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = Sanitize(a.radius, 0.01f);
    p.height = Sanitize(a.height, 0.01f);
    p.maxAcceleration = Sanitize(a.acceleration, 0.0f);
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    // Neighbours push each other apart by at most a third of the agent's own top speed: a stronger push
    // cancels the walk of two agents meeting head-on in a corridor or at a corner, and both stand for good.
    p.separationWeight = kSeparationShare * maxSpeed;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(filter);
    p.userData = const_cast<NavAgent*>(&a);
    return p;
}

float HeldSpeed(const NavAgent& a, bool hold) { return hold ? 0.0f : Sanitize(a.speed, 0.0f); }

}  // namespace

NavSurface* Navigation::FindSurfaceFor(int agentTypeId, const Vec3& p, float horizontal, float vertical,
                                       std::uint64_t* ref, Vec3* nearest) const {
    NavSurface* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    dtQueryFilter filter;
    const float ext[3] = {horizontal, vertical, horizontal};
    for (NavSurface* s : surfaces_) {
        NavMeshTiles& mesh = *s->mesh_;
        if (!mesh.Ready() || s->agentTypeId != agentTypeId) continue;
        mesh.FillFilter(kAllNavAreas, filter);
        dtPolyRef r = 0;
        float n[3];
        if (dtStatusFailed(mesh.Query()->findNearestPoly(&p.x, ext, &filter, &r, n)) || r == 0) continue;
        const float d = glm::distance(ToVec3(n), p);
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
            *ref = r;
            *nearest = ToVec3(n);
        }
    }
    return best;
}

bool Navigation::BindAgent(NavAgent& a, const Vec3& position) {
    if (!NavPointValid(position)) return false;
    const Vec3 foot = position - Vec3(0.0f, Finite0(a.baseOffset), 0.0f);
    std::uint64_t ref = 0;
    Vec3 nearest(0.0f);
    const float horizontal = Sanitize(a.radius, 0.1f) + 0.5f;
    const float vertical = std::max(Sanitize(a.height, 0.1f) * 0.5f, 1.0f);
    NavSurface* s = FindSurfaceFor(a.agentTypeId, foot, horizontal, vertical, &ref, &nearest);
    if (s == nullptr) {
        a.onMesh_ = false;
        if (!a.loggedOffMesh_) {
            a.loggedOffMesh_ = true;
            Log::Warning("NavAgent", "<color=yellow>Agent is not on a navigation mesh</color> [" + a.Owner().Name() +
                                         " at " + Describe(position) + "]");
        }
        return false;
    }
    NavMeshTiles& mesh = *s->mesh_;
    a.filterIndex_ = mesh.CrowdFilterFor(a.areaMask);
    a.sentMask_ = a.areaMask;
    const bool hold = a.stopped_ || a.arrived_;
    const dtCrowdAgentParams params = MakeParams(a, a.filterIndex_, HeldSpeed(a, hold));
    const int index = mesh.Crowd()->addAgent(&nearest.x, &params);
    if (index < 0) {
        a.onMesh_ = false;
        if (!a.loggedOffMesh_) {
            a.loggedOffMesh_ = true;
            Log::Error("NavAgent",
                       "<color=red>Too many agents on one navigation mesh</color> [" + a.Owner().Name() + "]");
        }
        return false;
    }
    a.crowdIndex_ = index;
    a.surface_ = s;
    a.onMesh_ = true;
    a.loggedOffMesh_ = false;
    a.sentSpeed_ = params.maxSpeed;
    a.sentAccel_ = params.maxAcceleration;
    a.sentRadius_ = params.radius;
    a.sentHeight_ = params.height;
    a.nextPosition_ = nearest + Vec3(0.0f, Finite0(a.baseOffset), 0.0f);
    ForgetPathShape(a);
    if (a.hasDestination_) a.pending_ = true;
    return true;
}

void Navigation::UnbindAgent(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && a.surface_ != nullptr && a.surface_->mesh_->Crowd() != nullptr)
        a.surface_->mesh_->Crowd()->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.surface_ = nullptr;
    a.onMesh_ = false;
    a.waitingOnLink_ = false;
    a.link_ = NavLinkData{};
    a.velocity_ = Vec3(0.0f);
    a.desiredVelocity_ = Vec3(0.0f);
    ForgetPathShape(a);
}

void Navigation::SyncAgentParams(NavAgent& a) {
    if (a.crowdIndex_ < 0) return;
    if (!a.loggedBadField_) {
        for (float v :
             {a.speed, a.acceleration, a.radius, a.height, a.angularSpeed, a.stoppingDistance, a.baseOffset}) {
            if (std::isfinite(v)) continue;
            a.loggedBadField_ = true;
            Log::Error("NavAgent", "<color=red>Setting is not a finite number</color> [" + a.Owner().Name() +
                                       ": using a safe value]");
            break;
        }
    }
    NavMeshTiles& mesh = *a.surface_->mesh_;
    if (a.areaMask != a.sentMask_) {
        a.filterIndex_ = mesh.CrowdFilterFor(a.areaMask);
        a.sentMask_ = a.areaMask;
        a.sentSpeed_ = -1.0f;  // force the update below
        a.pending_ = a.pending_ || a.hasDestination_;
        a.forceSearch_ = true;
    }
    const float speed = HeldSpeed(a, a.stopped_ || a.arrived_);
    const float accel = Sanitize(a.acceleration, 0.0f);
    const float radius = Sanitize(a.radius, 0.01f);
    const float height = Sanitize(a.height, 0.01f);
    if (speed == a.sentSpeed_ && accel == a.sentAccel_ && radius == a.sentRadius_ && height == a.sentHeight_) return;
    const dtCrowdAgentParams params = MakeParams(a, a.filterIndex_, speed);
    mesh.Crowd()->updateAgentParameters(a.crowdIndex_, &params);
    a.sentSpeed_ = speed;
    a.sentAccel_ = accel;
    a.sentRadius_ = radius;
    a.sentHeight_ = height;
}

void Navigation::SyncExternalMove(NavAgent& a) {
    if (!a.updatePosition || !a.updatedPositionLastStep_ || a.waitingOnLink_ || a.crowdIndex_ < 0) return;
    const Vec3 p = a.GetTransform().Position();
    const Vec3 d = p - a.lastWritten_;
    if (glm::dot(d, d) <= 1e-8f) return;
    MoveAgentTo(a, p);
    a.lastWritten_ = p;
}

void Navigation::MoveAgentTo(NavAgent& a, const Vec3& p) {
    if (a.crowdIndex_ < 0) {
        a.nextPosition_ = p;
        return;
    }
    NavMeshTiles& mesh = *a.surface_->mesh_;
    dtCrowd* crowd = mesh.Crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    const Vec3 foot = p - Vec3(0.0f, Finite0(a.baseOffset), 0.0f);
    if (glm::distance(foot, ToVec3(ag->npos)) > kTeleportDistance || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        UnbindAgent(a);
        BindAgent(a, p);  // the destination, if any, is searched again from the new place
        return;
    }
    ag->corridor.movePosition(&foot.x, mesh.Query(), crowd->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.nextPosition_ = ToVec3(ag->npos) + Vec3(0.0f, Finite0(a.baseOffset), 0.0f);
    ForgetPathShape(a);
}

bool Navigation::WarpAgent(NavAgent& a, const Vec3& p) {
    UnbindAgent(a);
    a.hasDestination_ = false;
    a.pending_ = false;
    a.status_ = NavPathStatus::Invalid;
    a.arrived_ = false;
    const bool ok = BindAgent(a, p);
    if (ok && a.updatePosition) {
        a.GetTransform().SetPosition(a.nextPosition_);
        a.lastWritten_ = a.nextPosition_;
        a.updatedPositionLastStep_ = true;
    }
    return ok;
}

void Navigation::ResolveDestination(NavAgent& a) {
    if (!a.pending_ || a.crowdIndex_ < 0) return;  // off the mesh or waiting on a link: searched on return
    NavMeshTiles& mesh = *a.surface_->mesh_;
    dtCrowd* crowd = mesh.Crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) return;  // crossing a link: searched when it lands
    a.pending_ = false;
    ForgetPathShape(a);

    // Project the destination onto the mesh
    dtNavMeshQuery* q = mesh.Query();
    const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
    // The search box reaches a jump's height above the mesh: a chaser sent to a player in the air heads for
    // the floor under it instead of giving up.
    const float horizontal = Sanitize(a.radius, 0.1f) + 1.0f;
    const float ext[3] = {horizontal, std::max(Sanitize(a.height, 0.1f), 1.0f) + kAirborneTargetReach, horizontal};
    float endPos[3];
    const dtPolyRef endRef = mesh.Project(&a.requested_.x, ext, ag->params.queryFilterType, filter, endPos);
    if (endRef == 0) {
        a.status_ = NavPathStatus::Invalid;
        a.arrived_ = false;
        crowd->resetMoveTarget(a.crowdIndex_);
        if (!a.loggedBadTarget_) {
            a.loggedBadTarget_ = true;
            Log::Warning("NavAgent", "<color=yellow>Destination is off the navigation mesh</color> [" +
                                         a.Owner().Name() + " to " + Describe(a.requested_) + "]");
        }
        return;
    }
    a.loggedBadTarget_ = false;

    // A target that moved a little: bend the end of the current path instead of searching anew.
    if (!a.forceSearch_ && a.status_ == NavPathStatus::Complete && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        const Vec3 newTarget = ToVec3(endPos);
        const float step = glm::distance(newTarget, a.target_);
        if (step <= kMaxAdjustStep && a.driftSinceSearch_ + step <= kMaxDriftBeforeSearch) {
            if (step == 0.0f) return;  // the same target again: nothing to do
            if (ag->corridor.moveTargetPosition(endPos, q, filter)) {
                const float* t = ag->corridor.getTarget();
                if (dtVdist2DSqr(t, endPos) < 1e-4f && std::fabs(t[1] - endPos[1]) < 0.5f) {
                    a.target_ = ToVec3(t);
                    ag->targetRef = ag->corridor.getLastPoly();
                    dtVcopy(ag->targetPos, t);
                    a.driftSinceSearch_ += step;
                    a.arrived_ = false;
                    return;
                }
            }
        }
    }

    // Full search from the agent's polygon
    a.forceSearch_ = false;
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    if (startRef == 0 || !mesh.Mesh()->isValidPolyRef(startRef)) {
        float near[3];
        q->findNearestPoly(ag->npos, crowd->getQueryHalfExtents(), filter, &startRef, near);
        if (startRef == 0) {
            a.status_ = NavPathStatus::Invalid;
            return;
        }
        ag->corridor.reset(startRef, near);
        dtVcopy(ag->npos, near);
    }
    int count = 0;
    const dtStatus st =
        q->findPath(startRef, endRef, ag->npos, endPos, filter, mesh.pathBuffer, &count, NavMeshTiles::kMaxPath);
    ++pathSearches_;
    if (dtStatusFailed(st) || count == 0) {
        a.status_ = NavPathStatus::Invalid;
        crowd->resetMoveTarget(a.crowdIndex_);
        return;
    }
    const bool partial = mesh.pathBuffer[count - 1] != endRef;
    float target[3];
    dtVcopy(target, endPos);
    if (partial) q->closestPointOnPoly(mesh.pathBuffer[count - 1], endPos, target, nullptr);

    ag->corridor.setCorridor(target, mesh.pathBuffer, count);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetRef = mesh.pathBuffer[count - 1];
    dtVcopy(ag->targetPos, target);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    ag->targetPathqRef = DT_PATHQ_INVALID;
    a.target_ = ToVec3(target);
    a.status_ = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    a.driftSinceSearch_ = 0.0f;
    a.arrived_ = false;
}

void Navigation::RepathAfterMeshChange(NavSurface& surface, bool onlyBroken) {
    NavMeshTiles& mesh = *surface.mesh_;
    if (!mesh.Ready()) return;
    dtCrowd* crowd = mesh.Crowd();
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavAgent& a = *agents_[i];
        if (a.surface_ != &surface || a.crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
        ForgetPathShape(a);
        if (!mesh.Mesh()->isValidPolyRef(ag->corridor.getFirstPoly())) {
            dtPolyRef ref = 0;
            float near[3];
            mesh.Query()->findNearestPoly(ag->npos, crowd->getQueryHalfExtents(), filter, &ref, near);
            if (ref == 0) {
                UnbindAgent(a);
                continue;
            }
            ag->corridor.reset(ref, near);
            dtVcopy(ag->npos, near);
            ag->boundary.reset();
        } else if (onlyBroken && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                   ag->corridor.isValid(NavMeshTiles::kMaxPath, mesh.Query(), filter)) {
            continue;
        }
        if (a.hasDestination_) {
            a.pending_ = true;
            a.forceSearch_ = true;
        }
    }
}

namespace {

/// The designed points of the link an agent stepped onto, start first in the way it travels. entered is where
/// the agent stood before the step, landing where the crowd put the far end (snapped to the mesh). Falls back
/// to those two points when no link matches (it was removed in the same step).
NavLinkData LinkBeingCrossed(const NavMeshTiles& mesh, const Vec3& entered, const Vec3& landing) {
    NavLinkData data{true, entered, landing};
    float best = std::numeric_limits<float>::infinity();
    for (const NavLinkDef& l : mesh.Links()) {
        const float forward = glm::distance(entered, l.start) + glm::distance(landing, l.end);
        if (forward < best) {
            best = forward;
            data.start = l.start;
            data.end = l.end;
        }
        const float backward = glm::distance(entered, l.end) + glm::distance(landing, l.start);
        if (l.bidirectional && backward < best) {
            best = backward;
            data.start = l.end;
            data.end = l.start;
        }
    }
    return data;
}

}  // namespace

void Navigation::BeforeCrowdStep(NavAgent& a) {
    if (a.crowdIndex_ < 0) return;
    const dtCrowdAgent* ag = a.surface_->mesh_->Crowd()->getAgent(a.crowdIndex_);
    a.preStepPosition_ = ToVec3(ag->npos);
}

void Navigation::AfterCrowdStep(NavAgent& a, float deltaTime) {
    if (a.waitingOnLink_ || a.crowdIndex_ < 0) return;
    NavMeshTiles& mesh = *a.surface_->mesh_;
    dtCrowd* crowd = mesh.Crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        // Lost the mesh under it (a rebuild removed it): rejoin when a mesh is found again.
        UnbindAgent(a);
        return;
    }
    const Vec3 offset(0.0f, Finite0(a.baseOffset), 0.0f);

    // Off-mesh links
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH) {
        if (!a.link_.valid) {
            a.link_ = LinkBeingCrossed(mesh, a.preStepPosition_, ToVec3(ag->corridor.getPos()));
            if (!a.autoTraverseOffMeshLink) {
                // Wait at the start of the link until gameplay completes it.
                crowd->removeAgent(a.crowdIndex_);
                a.crowdIndex_ = -1;
                a.waitingOnLink_ = true;
                a.velocity_ = Vec3(0.0f);
                a.desiredVelocity_ = Vec3(0.0f);
                a.nextPosition_ = a.link_.start + offset;
                if (a.updatePosition) {
                    a.GetTransform().SetPosition(a.nextPosition_);
                    a.lastWritten_ = a.nextPosition_;
                }
                return;
            }
        }
    } else if (a.link_.valid) {
        a.link_ = NavLinkData{};
    }

    a.velocity_ = ToVec3(ag->vel);
    a.desiredVelocity_ = ToVec3(ag->nvel);
    a.nextPosition_ = ToVec3(ag->npos) + offset;
    a.remainingValid_ = false;
    a.crowdCornersFresh_ = true;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && a.hasDestination_ && a.status_ != NavPathStatus::Invalid &&
        !a.pending_) {
        a.status_ = ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    }

    // Near the end the crowd's corners reach it: the remaining distance comes for free.
    if (a.hasDestination_ && !a.pending_ && a.status_ != NavPathStatus::Invalid &&
        ag->state == DT_CROWDAGENT_STATE_WALKING && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        float remaining = -1.0f;
        if (ag->ncorners == 0) {
            remaining = dtVdist(ag->npos, ag->targetPos);
        } else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
            remaining = dtVdist(ag->npos, &ag->cornerVerts[0]);
            for (int i = 1; i < ag->ncorners; ++i)
                remaining += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
        }
        if (remaining >= 0.0f) {
            a.remaining_ = remaining;
            a.remainingValid_ = true;
            const float threshold =
                std::max(Sanitize(a.stoppingDistance, 0.0f), a.autoBraking ? kArriveEpsilon : kArriveNoBraking);
            if (!a.arrived_ && remaining <= threshold) {
                a.arrived_ = true;
                if (a.autoBraking) {
                    dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
                    dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
                    dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
                    a.velocity_ = Vec3(0.0f);
                    a.desiredVelocity_ = Vec3(0.0f);
                }
            } else if (a.arrived_ && remaining > threshold + 0.25f) {
                a.arrived_ = false;  // pushed off the goal: walk back
            }
        }
    }

    ResolveStandOff(a, deltaTime);

    // Pose
    Transform& t = a.GetTransform();
    if (a.updatePosition) {
        t.SetPosition(a.nextPosition_);
        a.lastWritten_ = a.nextPosition_;
    }
    a.updatedPositionLastStep_ = a.updatePosition;
    if (a.updateRotation && deltaTime > 0.0f) {
        Vec3 v = a.velocity_;
        v.y = 0.0f;
        // Below a tenth of the top speed the velocity is mostly avoidance jitter: keep the heading.
        const float minSpeed = std::max(0.1f, 0.1f * Sanitize(a.speed, 0.0f));
        if (glm::dot(v, v) > minSpeed * minSpeed) {
            const Vec3 f = t.Forward();
            const float current = glm::degrees(std::atan2(f.x, f.z));
            const float wanted = glm::degrees(std::atan2(v.x, v.z));
            const float maxStep = Sanitize(a.angularSpeed, 0.0f) * deltaTime;
            const float turn = Clamp(DeltaAngle(current, wanted), -maxStep, maxStep);
            if (turn != 0.0f) t.SetRotation(AngleAxis(turn, kVec3Up) * t.Rotation());
        }
    }
}

void Navigation::ResolveStandOff(NavAgent& a, float deltaTime) {
    if (a.yieldTime_ > 0.0f) {
        a.yieldTime_ -= deltaTime;
        if (a.yieldTime_ <= 0.0f && a.hasDestination_) {
            // Out of the way: on along a path searched from where the agent now stands.
            a.pending_ = true;
            a.forceSearch_ = true;
        }
        return;
    }
    dtCrowd* crowd = a.surface_->mesh_->Crowd();
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    const bool walking = a.hasDestination_ && !a.stopped_ && !a.arrived_ && a.sentSpeed_ > 0.0f &&
                         ag->state == DT_CROWDAGENT_STATE_WALKING && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    if (!walking || dtVlen(ag->vel) > kHeldUpShare * a.sentSpeed_) {
        a.heldUpTime_ = 0.0f;
        return;
    }
    a.heldUpTime_ += deltaTime;
    if (a.heldUpTime_ < kHeldUpTime || ag->nneis == 0) return;
    const dtCrowdAgent* near = crowd->getAgent(ag->neis[0].idx);
    auto* other = static_cast<NavAgent*>(near->params.userData);
    if (other == nullptr || other->heldUpTime_ < kHeldUpTime * 0.5f || other->yieldTime_ > 0.0f) return;
    if (dtVdist2D(ag->npos, near->npos) > ag->params.radius + near->params.radius + kStandOffGap) return;
    // Both stand off: the later one (the same one every run) backs away from the other for a moment.
    NavAgent& yielder = a.id_.index > other->id_.index ? a : *other;
    const dtCrowdAgent* y = crowd->getAgent(yielder.crowdIndex_);
    const dtCrowdAgent* from = y == ag ? near : ag;
    float away[3];
    dtVsub(away, y->npos, from->npos);
    away[1] = 0.0f;
    const float length = dtVlen(away);
    if (length <= 1e-4f) return;
    dtVscale(away, away, kYieldSpeedShare * yielder.sentSpeed_ / length);
    crowd->requestMoveVelocity(yielder.crowdIndex_, away);
    yielder.yieldTime_ = kYieldTime;
    a.heldUpTime_ = other->heldUpTime_ = 0.0f;
}

void Navigation::ForgetPathShape(NavAgent& a) {
    a.remainingValid_ = false;
    a.pathCorners_.clear();
    a.tailLengths_.clear();
    a.cornerHint_ = 0;
    a.crowdCornersFresh_ = false;
}

float Navigation::ComputeRemaining(NavAgent& a) {
    if (!a.hasDestination_ || a.status_ == NavPathStatus::Invalid) return 0.0f;
    if (a.waitingOnLink_) {
        return glm::distance(a.nextPosition_ - Vec3(0.0f, Finite0(a.baseOffset), 0.0f), a.link_.end) +
               glm::distance(a.link_.end, a.target_);
    }
    if (a.crowdIndex_ < 0) return 0.0f;
    if (a.remainingValid_) return a.remaining_;
    NavMeshTiles& mesh = *a.surface_->mesh_;
    const dtCrowdAgent* ag = mesh.Crowd()->getAgent(a.crowdIndex_);

    // The string-pulled path beyond the next few corners does not change while the agent walks it: when
    // one of the crowd's corners is a corner of the last full pull, the rest is known.
    if (a.crowdCornersFresh_ && !a.pathCorners_.empty() && ag->ncorners > 0) {
        float sum = dtVdist(ag->npos, &ag->cornerVerts[0]);
        for (int k = 0; k < ag->ncorners; ++k) {
            if (k > 0) sum += dtVdist(&ag->cornerVerts[(k - 1) * 3], &ag->cornerVerts[k * 3]);
            const Vec3 c = ToVec3(&ag->cornerVerts[k * 3]);
            const std::size_t end = std::min(a.pathCorners_.size(), a.cornerHint_ + 6);
            for (std::size_t j = a.cornerHint_; j < end; ++j) {
                const Vec3 d = a.pathCorners_[j] - c;
                if (glm::dot(d, d) < 1e-6f) {
                    if (k == 0) a.cornerHint_ = j;
                    a.remaining_ = sum + a.tailLengths_[j];
                    a.remainingValid_ = true;
                    return a.remaining_;
                }
            }
        }
    }

    // Full string-pull of the corridor
    int count = 0;
    mesh.Query()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                   ag->corridor.getPathCount(), mesh.straightBuffer, mesh.straightFlags,
                                   mesh.straightRefs, &count, NavMeshTiles::kMaxPath, 0);
    a.pathCorners_.clear();
    a.tailLengths_.clear();
    // Room for any usual path at once (a path of more corners is rare), so a longer path than the agent had
    // before does not allocate in a frame.
    constexpr std::size_t kUsualCorners = 256;
    a.pathCorners_.reserve(kUsualCorners);
    a.tailLengths_.reserve(kUsualCorners);
    a.cornerHint_ = 0;
    float total = 0.0f;
    const float* prev = ag->npos;
    for (int i = 0; i < count; ++i) {
        total += dtVdist(prev, &mesh.straightBuffer[i * 3]);
        prev = &mesh.straightBuffer[i * 3];
    }
    // Corners after the start point, with the length left from each.
    float tail = total;
    prev = ag->npos;
    for (int i = 0; i < count; ++i) {
        tail -= dtVdist(prev, &mesh.straightBuffer[i * 3]);
        prev = &mesh.straightBuffer[i * 3];
        if (i == 0) continue;  // the start point itself
        a.pathCorners_.push_back(ToVec3(prev));
        a.tailLengths_.push_back(std::max(tail, 0.0f));
    }
    a.remaining_ = total;
    a.remainingValid_ = true;
    return total;
}

Vec3 Navigation::ComputeSteeringTarget(NavAgent& a) {
    if (a.waitingOnLink_) return a.link_.end;
    if (a.crowdIndex_ < 0 || !a.hasDestination_ || a.status_ == NavPathStatus::Invalid) return a.nextPosition_;
    NavMeshTiles& mesh = *a.surface_->mesh_;
    dtCrowd* crowd = mesh.Crowd();
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    // Room for more than one corner: the straight path starts at the agent's own position, which the corridor
    // drops, so a single slot would always come back empty and report the path's end.
    constexpr int kCorners = 3;
    float corners[3 * kCorners];
    unsigned char flags[kCorners] = {};
    dtPolyRef polys[kCorners] = {};
    const int n = ag->corridor.findCorners(corners, flags, polys, kCorners, mesh.Query(),
                                           crowd->getFilter(ag->params.queryFilterType));
    return n > 0 ? ToVec3(corners) : ToVec3(ag->corridor.getTarget());
}

void Navigation::StopAgentPath(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && a.surface_ != nullptr) a.surface_->mesh_->Crowd()->resetMoveTarget(a.crowdIndex_);
}

void Navigation::CompleteLink(NavAgent& a) {
    if (!a.waitingOnLink_) return;
    const Vec3 end = a.link_.end;
    a.waitingOnLink_ = false;
    a.link_ = NavLinkData{};
    a.surface_ = nullptr;
    if (BindAgent(a, end + Vec3(0.0f, Finite0(a.baseOffset), 0.0f))) {
        if (a.updatePosition) {
            a.GetTransform().SetPosition(a.nextPosition_);
            a.lastWritten_ = a.nextPosition_;
        }
    }
}

}  // namespace platform
