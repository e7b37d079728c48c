#pragma once
// The physics service: simulation of rigid bodies and joints, trigger and collision events, and the world's
// queries (rays, casts, overlaps).
//
//   auto& physics = world.GetSystem<PhysicsWorld>();
//   RaycastHit hit;
//   if (physics.Raycast(eye, forward, hit, 50.0f, GetWorld().GetLayers().GetMask({"Default"}))) ...
//
// Every query takes a layer mask and a trigger option (triggers are hit unless told not to). A ray or cast
// that starts inside a collider does not report it; mesh colliders are hit from their front side only.
// Multi-hit results are sorted nearest first, one hit per collider; a caller's buffer keeps the nearest hits
// that fit. Directions need not be unit length; a zero direction or a negative length gives no hit.
// Non-finite positions, directions or sizes, and positions or sizes beyond kPhysicsLimit, are refused with a
// log line and give no hit. Transforms and shape fields written by gameplay are seen by the next query (no
// ShapeChanged() needed).
//
// Colliders and bodies whose world shape, pose or velocity lie beyond kPhysicsLimit (or are not finite) are
// left out of queries, events and the simulation, with one log line, until they are back in range: a body
// comes back when its transform is written.
//
// Events, once per physics step after the simulation: trigger enter / stay / exit for every pair in which at
// least one collider is a trigger and at least one side is moving (a rigid body, kinematic included, a capsule
// mover, or an object marked with SetMovingObject); the entry step gives enter only, stay follows on every later
// step. A pair that ends because a collider is disabled, destroyed or deactivated gets its exit at once: on the
// side that stays, and, when the collider was only switched off, also on the enabled components of its side
// (a destroyed or deactivated side hears nothing more). Pairs are visited in the order their colliders were
// enabled.
// Collision enter goes to both sides of a new contact between solid colliders when one body is dynamic; a capsule
// mover collides with dynamic bodies as a kinematic capsule would (never with bodies of its own hierarchy, such as
// its character's ragdoll). Events go to the components of the collider's object and, when different, of its
// body's object.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Bounds.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class CapsuleMover;
class Collider;
class RagdollJoint;
class RigidBody;

/// The largest coordinate, size or speed physics takes in: the game's one limit. [Units: m, m/s]
inline constexpr float kPhysicsLimit = kCoordinateLimit;

class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // ---- Rays ----
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kUnlimited,
                 LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    /// Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kUnlimited,
                                       LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    /// The nearest results.size() hits, nearest first; returns how many were written.
    int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                        float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);
    /// The nearest hit on the segment from start to end.
    bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Hit);
    /// Many rays in one call: hits[i] gets the nearest hit of rays[i] (empty for a miss), exactly as Raycast
    /// gives it. Returns the number of rays that hit. hits must be at least as long as rays.
    int RaycastBatch(std::span<const RayQuery> rays, std::span<RaycastHit> hits, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Hit);
    /// Many rays, only whether each hits anything: hitFlags[i] = 1 or 0. Returns the number that hit.
    int RaycastBatchAny(std::span<const RayQuery> rays, std::span<std::uint8_t> hitFlags, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);

    // ---- Casts (distance is the travel of the shape) ----
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                          float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Hit);
    int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction, std::span<RaycastHit> results,
                           float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Hit);
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                 const Quat& orientation = kQuatIdentity, float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<RaycastHit> BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                       const Quat& orientation = kQuatIdentity, float maxDistance = kUnlimited,
                                       LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    /// The nearest results.size() hits, nearest first; returns how many were written.
    int BoxCastNonAlloc(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                        std::span<RaycastHit> results, const Quat& orientation = kQuatIdentity,
                        float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Hit);
    /// A capsule given by the centres of its end spheres.
    bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, RaycastHit& hit,
                     float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<RaycastHit> CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                           float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Hit);
    int CapsuleCastNonAlloc(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                            std::span<RaycastHit> results, float maxDistance = kUnlimited, LayerMask mask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::Hit);

    // ---- Overlaps (colliders in the order they were enabled) ----
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Hit);
    int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                              LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& orientation = kQuatIdentity, LayerMask mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Hit);
    int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                           const Quat& orientation = kQuatIdentity, LayerMask mask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Hit);
    std::vector<Collider*> OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                          LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    int OverlapCapsuleNonAlloc(const Vec3& point1, const Vec3& point2, float radius, std::span<Collider*> results,
                               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit);
    /// True when any collider overlaps the sphere.
    bool CheckSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Hit);

    // ---- Settings ----
    Vec3 Gravity() const;
    /// Non-finite gravity, or gravity beyond kPhysicsLimit, is refused with a log line.
    void SetGravity(const Vec3& gravity);
    /// Whether colliders on the two layers collide and trigger each other (all pairs do by default); capsule
    /// movers sweep only against the layers theirs collides with. Queries are not affected.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    /// Marks an object whose colliders count as moving for trigger pairs without a body (navigation agents).
    void SetMovingObject(SceneObject& object, bool moving);

    // ---- Debug recording of rays ----
    /// While on, every ray of Raycast, RaycastAll, RaycastNonAlloc, Linecast and the batches is kept (up to
    /// kMaxDebugRays until cleared) for the debug overlay to draw. Off by default, and then it costs a
    /// test per query. Turning it off drops what was kept.
    void SetRayRecording(bool on);
    bool RayRecording() const { return recordRays_; }
    /// The rays cast since the last ClearDebugRays, in the order they were cast.
    const std::vector<DebugRay>& DebugRays() const { return debugRays_; }
    void ClearDebugRays() { debugRays_.clear(); }
    static constexpr std::size_t kMaxDebugRays = 1u << 16;

    /// Every enabled collider on an active object, in the order they were enabled.
    const std::vector<Collider*>& Colliders() const { return colliders_; }
    /// Physics steps simulated so far.
    long long StepCount() const { return steps_; }

    // ---- World hooks ----
    SystemOrder Order() const override { return SystemOrder::Physics; }
    void OnPhysicsStep(float fixedDelta) override;
    void OnObjectMoved(SceneObject& object) override;

    // ---- Registration (called by the components) ----
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddJoint(RagdollJoint& joint);
    void RemoveJoint(RagdollJoint& joint);

    struct Impl;
    Impl& Internals() { return *impl_; }

private:
    void RecordRay(const Vec3& origin, const Vec3& unitDirection, float maxDistance, const RaycastHit* nearest,
                   bool hit);

    std::unique_ptr<Impl> impl_;
    std::vector<Collider*> colliders_;
    std::vector<DebugRay> debugRays_;
    bool recordRays_ = false;
    long long steps_ = 0;
};

}  // namespace platform
