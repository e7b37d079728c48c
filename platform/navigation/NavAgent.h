#pragma once
// A navigation agent: walks its object along paths on the navigation mesh of its agent type, avoiding other
// agents. One per object.
//
//   agent->SetDestination(target);            // path computed at once; several calls per frame cost one search
//   if (agent->RemainingDistance() <= agent->stoppingDistance) ...
//
// Agents move in the navigation service's after-update step, so a destination set in a frame update is
// followed in the same frame.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"
#include "platform/navigation/NavTypes.h"

namespace platform {

class Navigation;
class NavSurface;

class NavAgent : public Component {
    PLATFORM_COMPONENT(NavAgent)
public:
    // ---- Designer fields (read every frame; changes take effect in the next navigation step) ----
    int agentTypeId = 0;                    ///< walks surfaces of this agent type. [Limit: >= 0]
    float radius = 0.5f;                    ///< [Limit: > 0] [Units: m]
    float height = 2.0f;                    ///< [Limit: > 0] [Units: m]
    float baseOffset = 0.0f;                ///< height of the object's origin above the mesh. [Units: m]
    float speed = 3.5f;                     ///< top speed. [Limit: >= 0] [Units: m/s]
    float angularSpeed = 120.0f;            ///< turning rate when updateRotation. [Limit: >= 0] [Units: degrees/s]
    float acceleration = 8.0f;              ///< [Limit: >= 0] [Units: m/s²]
    float stoppingDistance = 0.0f;          ///< the agent stops this close to the destination. [Limit: >= 0] [Units: m]
    bool autoBraking = true;                ///< slow down on the approach so the agent stops at the destination
    bool autoTraverseOffMeshLink = true;    ///< cross links alone; when false the agent waits on the link
    bool updatePosition = true;             ///< the agent moves its object; when false it simulates alone
    bool updateRotation = true;             ///< the agent turns its object towards its motion
    std::uint32_t areaMask = kAllNavAreas;  ///< areas the agent may walk

    static void Describe(auto& f) {
        f.Field("agentTypeId", &NavAgent::agentTypeId)
            .AtLeast(0)
            .Field("radius", &NavAgent::radius)
            .Above(0)
            .Field("height", &NavAgent::height)
            .Above(0)
            .Field("baseOffset", &NavAgent::baseOffset)
            .Field("speed", &NavAgent::speed)
            .AtLeast(0)
            .Field("angularSpeed", &NavAgent::angularSpeed)
            .AtLeast(0)
            .Field("acceleration", &NavAgent::acceleration)
            .AtLeast(0)
            .Field("stoppingDistance", &NavAgent::stoppingDistance)
            .AtLeast(0)
            .Field("autoBraking", &NavAgent::autoBraking)
            .Field("autoTraverseOffMeshLink", &NavAgent::autoTraverseOffMeshLink)
            .Field("updatePosition", &NavAgent::updatePosition)
            .Field("updateRotation", &NavAgent::updateRotation)
            .Field("areaMask", &NavAgent::areaMask)
            .SingleInstance();
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- Destination and path ----
    /// Sets the destination, projected onto the mesh. The path is searched once, when something reads the
    /// path (remaining distance, status, steering) or at the navigation step, whichever comes first; the
    /// last request of a frame wins. Returns false (the agent is left as it was) when the agent is off the
    /// mesh or the target is not finite.
    bool SetDestination(const Vec3& target);
    /// The requested destination (world space), or the agent's position when none was set.
    Vec3 Destination() const;
    /// Drops the path; the agent slows to a stop.
    void ResetPath();
    bool HasPath();
    NavPathStatus PathStatus();
    /// Metres along the path from the agent to its end; 0 without a path. Exact in the frame the
    /// destination is set.
    float RemainingDistance();
    /// The next corner of the path the agent steers to (world space); the agent's position without a path.
    Vec3 SteeringTarget();

    // ---- Motion ----
    bool IsStopped() const { return stopped_; }
    /// Holds the agent in place (it keeps its path) or releases it. No effect while off the mesh.
    void SetStopped(bool stopped);
    /// Actual velocity in m/s, world space.
    Vec3 Velocity() const { return velocity_; }
    /// The velocity the agent wants this step, after avoidance.
    Vec3 DesiredVelocity() const { return desiredVelocity_; }
    /// The simulated position (with baseOffset); equals the object's position while updatePosition is on.
    Vec3 NextPosition() const { return nextPosition_; }
    /// Moves the simulated position towards p along the mesh surface (used to resync the agent to a body
    /// moved by animation). Non-finite input is refused with a log line.
    void SetNextPosition(const Vec3& p);
    /// Teleports the agent to the nearest mesh point to p, dropping its path. False when p is off the mesh.
    bool Warp(const Vec3& p);
    bool IsOnNavMesh() const { return onMesh_; }

    // ---- Off-mesh links ----
    bool IsOnOffMeshLink() const { return link_.valid; }
    const NavLinkData& CurrentOffMeshLink() const { return link_; }
    /// Ends the link the agent waits on: the agent is placed at the link's end and goes on along its path.
    void CompleteOffMeshLink();

    /// The agent's id in the navigation service (empty while not registered).
    NavId Id() const { return id_; }
    /// The surface the agent walks, or null while off the mesh.
    NavSurface* Surface() const { return surface_; }

private:
    friend class Navigation;
    void ResolvePending();

    Navigation* nav_ = nullptr;
    NavId id_;
    NavSurface* surface_ = nullptr;  ///< cleared by the service before the surface goes away
    int crowdIndex_ = -1;
    bool onMesh_ = false;
    bool stopped_ = false;

    // Destination
    bool hasDestination_ = false;
    bool pending_ = false;
    Vec3 requested_{0.0f};  ///< the last requested destination (as given)
    Vec3 target_{0.0f};     ///< projected onto the mesh
    NavPathStatus status_ = NavPathStatus::Invalid;
    bool arrived_ = false;
    bool forceSearch_ = false;       ///< the mesh changed: search anew instead of adjusting the path end
    float driftSinceSearch_ = 0.0f;  ///< how far the target moved since the last full search (m)

    // Remaining distance cache
    float remaining_ = 0.0f;
    bool remainingValid_ = false;     ///< remaining_ holds for this step
    std::vector<Vec3> pathCorners_;   ///< corners of the last full string-pull of the path
    std::vector<float> tailLengths_;  ///< length from each of those corners to the end (m)
    std::size_t cornerHint_ = 0;      ///< first of pathCorners_ not yet passed
    bool crowdCornersFresh_ = false;  ///< the crowd's corners were found on the current path

    // Simulation results
    Vec3 velocity_{0.0f};
    Vec3 desiredVelocity_{0.0f};
    Vec3 nextPosition_{0.0f};
    Vec3 lastWritten_{0.0f};
    bool updatedPositionLastStep_ = false;

    // Links
    NavLinkData link_;
    bool waitingOnLink_ = false;  ///< manual traversal: out of the crowd until CompleteOffMeshLink
    Vec3 preStepPosition_{0.0f};

    // Stand-offs: two agents holding each other up in a narrow place
    float heldUpTime_ = 0.0f;  ///< how long the agent has walked at almost no speed (s)
    float yieldTime_ = 0.0f;   ///< while above 0 the agent backs away from the other (s)

    // Params last sent to the crowd
    float sentSpeed_ = -1.0f, sentAccel_ = -1.0f, sentRadius_ = -1.0f, sentHeight_ = -1.0f;
    std::uint32_t sentMask_ = 0;
    int filterIndex_ = 0;

    // Logged faults (each once until the state clears)
    bool loggedOffMesh_ = false;
    bool loggedBadTarget_ = false;
    bool loggedBadField_ = false;
};

}  // namespace platform
