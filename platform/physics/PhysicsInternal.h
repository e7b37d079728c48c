#pragma once
// Private to platform/physics: the records behind PhysicsWorld. Bullet runs the simulation (bodies, contacts,
// joints); queries use our own exact shape tests, walking two Bullet Dbvts (static geometry, everything else)
// for casts, overlaps, triggers and rays at moving shapes, and Embree scenes for rays at static boxes and
// meshes (as triangles).

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeTests.h"
#include "platform/physics/WorldShape.h"

namespace platform {

struct BodyRecord;

/// A collider's designer fields that shape it (centre, size, radius, ...) and its trigger flag, packed so that
/// writes from code can be noticed by comparing.
using FieldKey = std::array<float, 12>;

/// True when every coordinate of the shape is finite and within kPhysicsLimit: what Bullet and Embree can take.
bool ShapeInRange(const WorldShape& s, const Bounds& bounds);
bool InRange(const Vec3& v);

/// One enabled collider as physics sees it.
struct Proxy {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    std::uint64_t order = 0;  ///< enable sequence: the order of overlap results and event pairs
    WorldShape shape;
    Bounds bounds;
    int layer = 0;
    bool trigger = false;
    bool isMover = false;
    BodyRecord* body = nullptr;  ///< the attached body's record, null for static geometry
    int watchLayer = 0;          ///< its list in Impl::fieldWatch: the layer it was last updated on
    int watchIndex = -1;         ///< its entry in that list

    btDbvtNode* leaf = nullptr;
    bool leafStatic = false;  ///< the leaf is in Impl::staticTree (else in movingTree)
    /// Triggers: the static colliders whose bounds touch nearBox, the trigger's bounds grown by a margin. The
    /// list holds while the trigger stays inside that box and the static tree is as it was (nearVersion).
    std::vector<Proxy*> staticNear;
    Bounds nearBox;
    std::uint64_t nearVersion = 0;
    std::unique_ptr<btDbvt> triangleTree;  ///< meshes: one leaf per triangle (data = index)

    // Ray scene
    bool rayStatic = false;  ///< in the static Embree scenes as triangles
    unsigned staticGeometry[3] = {RTC_INVALID_GEOMETRY_ID, RTC_INVALID_GEOMETRY_ID, RTC_INVALID_GEOMETRY_ID};
    int staticLayer = 0;             ///< the layer the static geometries were attached under
    std::vector<Vec3> rayTriangles;  ///< world triangles of the static geometry
    int dynamicIndex = -1;           ///< index in Impl::dynamicList (the colliders of the moving tree)

    // Simulation: static solids and capsule movers (a kinematic capsule) have their own object; body
    // colliders live in their body's compound.
    std::unique_ptr<btCollisionObject> simObject;
    std::unique_ptr<btCollisionShape> simShape;
    std::unique_ptr<btTriangleMesh> simMesh;

    bool dirty = false;
    bool everSynced = false;
    bool markedMoving = false;    ///< on an object marked with SetMovingObject
    bool refusedShape = false;    ///< the fields hold non-finite values (logged once)
    bool outOfRange = false;      ///< the shape lies beyond kPhysicsLimit: left out of everything (logged once)
    bool moverTeleported = true;  ///< movers: the transform was written, not swept; no push velocity
    float simRadius = -1.0f, simHalfHeight = -1.0f;  ///< movers: the capsule the simulation object was built for
    int simLayer = -1;
    long long addedStep = 0;  ///< physics steps done when it was added (or last settled)

    bool Moving() const;
};

/// A collider's fields as physics last applied them. Kept in one tight list, as every query compares them all.
enum class FieldKind : std::uint8_t { Box, Sphere, Capsule, Mover, Mesh, Other };

struct FieldWatch {
    const Collider* collider = nullptr;
    FieldKind kind = FieldKind::Other;
    FieldKey applied{};
    Proxy* proxy = nullptr;
};

struct BodyRecord {
    RigidBody* body = nullptr;
    std::uint64_t order = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> childShapes;
    std::vector<Proxy*> children;  ///< solid colliders, in compound order
    std::vector<Proxy*> members;   ///< every collider attached (triggers included)
    bool shapeDirty = true;
    bool teleport = true;  ///< take the pose from the transform before the next step
    bool hasTargetPosition = false, hasTargetRotation = false;
    Vec3 targetPosition{0.0f};
    Quat targetRotation{1, 0, 0, 0};
    // Applied settings, to notice field writes
    float appliedMass = -1.0f;
    int appliedKinematic = -1;
    int appliedGravity = -1;
    int appliedConstraints = -1;
    bool inWorld = false;
    bool outOfRange = false;     ///< pose or velocity beyond kPhysicsLimit: out of the simulation (logged once)
    Vec3 preStepVelocity{0.0f};  ///< linear velocity before the last step, for contact reports
    // Forces and torques added since the last step, applied to the body as it is built for the step.
    Vec3 pendingForce{0.0f};                ///< N
    Vec3 pendingAcceleration{0.0f};         ///< m/s², mass applied at the step
    Vec3 pendingTorque{0.0f};               ///< N·m
    Vec3 pendingAngularAcceleration{0.0f};  ///< rad/s², inertia applied at the step
};

struct JointRecord {
    RagdollJoint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool dirty = true;
    // The joint frame in each body's space, fixed from the poses when the joint was made, so rebuilding a body
    // (a collider change) keeps the rest pose. Made again only when the joint's anchor, axes or connected body
    // change.
    bool framed = false;
    btTransform frameInA, frameInB;  ///< frameInB is in world space when there is no connected body
    const RigidBody* framedWith = nullptr;
    std::array<float, 9> framedFields{};
    std::array<float, 4> builtLimits{};
    bool loggedOutOfRange = false;
};

/// Extends Embree's context with what the filters need.
struct RayContext {
    RTCIntersectContext base;
    PhysicsWorld::Impl* impl = nullptr;
    std::uint32_t mask = 0;
    bool ignoreTriggers = false;
    const SceneObject* excludeUnder = nullptr;
    /// All-hits mode: every accepted hit is recorded here and traversal goes on.
    std::vector<std::pair<Proxy*, shapes::HitResult>>* all = nullptr;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    World& world;

    // ---- Colliders ----
    std::vector<std::unique_ptr<Proxy>> proxies;
    std::unordered_map<const Collider*, Proxy*> byCollider;
    std::unordered_multimap<const SceneObject*, Proxy*> byObject;
    std::vector<Proxy*> dirtyList;
    std::vector<Proxy*> dirtyWork;  ///< the list being updated by Sync (kept for its capacity)
    /// One entry per proxy, listed by the proxy's layer (in no particular order within a layer), so that a
    /// query compares only the colliders its mask can see. A proxy's layer changes only as it is updated.
    std::array<std::vector<FieldWatch>, 32> fieldWatch;
    /// Per layer, the count of shape-field writes (ShapeFieldWrites) when its watches were last compared: while
    /// no field has been written since, they are as applied. Mesh colliders' vertex lists are not shape fields
    /// and are compared every time (meshWatches counts them per layer).
    std::array<std::uint64_t, 32> fieldsCompared;
    std::array<int, 32> meshWatches{};
    FieldWatch& WatchOf(const Proxy& p) {
        return fieldWatch[static_cast<std::size_t>(p.watchLayer)][static_cast<std::size_t>(p.watchIndex)];
    }
    void AddWatch(Proxy& p, const FieldWatch& w);
    FieldWatch RemoveWatch(Proxy& p);
    std::uint64_t nextOrder = 1;
    bool attachmentsDirty = false;
    bool moverSweeping = false;    ///< a capsule mover is writing its swept position
    bool pairFilterDirty = false;  ///< the layer matrix changed since the simulation's pairs were found
    /// Every collider in range has a leaf in one of two trees. Static boxes and meshes (those in the static ray
    /// scenes) sit in the static tree, which is rebuilt top-down before the next step after it changed; all
    /// others sit in the moving tree, updated as they move.
    btDbvt staticTree;
    btDbvt movingTree;
    bool staticTreeChanged = false;
    std::uint64_t staticTreeVersion = 1;  ///< counts changes of the static tree, for the triggers' lists
    void PlaceLeaf(Proxy& p);
    void RemoveLeaf(Proxy& p);
    std::set<const SceneObject*> movingObjects;

    // ---- Rays (Embree) ----
    // Static triangles live in three scenes. Solid boxes go into a fast one without callbacks (a box's back
    // faces can only be met from inside it) and into a filtered copy for rays that start inside one, for
    // all-hit queries and for queries that exclude objects. Meshes (front faces only) and static triggers go
    // into the third, always filtered.
    enum StaticScene { kFastBoxes = 0, kFilteredBoxes = 1, kFilteredOther = 2 };
    RTCDevice device = nullptr;
    RTCScene staticScenes[3] = {nullptr, nullptr, nullptr};
    std::unordered_map<unsigned, Proxy*> staticByGeometry[3];
    int staticCount[3] = {0, 0, 0};
    /// Static geometries per scene and layer, and the layers present: a ray whose mask shares none of a
    /// scene's layers skips that scene (its traversal would reject every box anyway).
    int staticLayerCount[3][32] = {};
    std::uint32_t staticLayers[3] = {0, 0, 0};
    bool StaticSceneMayHit(int scene, std::uint32_t mask) const {
        return staticCount[scene] > 0 && (staticLayers[scene] & mask) != 0;
    }
    bool staticDirty[3] = {false, false, false};
    /// Everything not in the static ray scenes (moving shapes, spheres, capsules): rays meet them through the
    /// moving tree.
    std::vector<Proxy*> dynamicList;
    /// The moving shapes per layer, in enable order. A ray whose mask matches only a few of them tests those
    /// directly: walking the tree of every moving shape would reject all the others one at a time.
    std::array<std::vector<Proxy*>, 32> dynamicByLayer;
    bool dynamicLayersDirty = false;
    static constexpr std::size_t kDirectShapes = 8;
    /// The moving shapes a ray with this mask can hit when there are at most kDirectShapes of them (true), in
    /// enable order; false when there are more (the moving tree then does the work).
    bool DirectDynamicShapes(std::uint32_t mask, std::vector<Proxy*>& out);

    // ---- Simulation (Bullet) ----
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<std::unique_ptr<JointRecord>> joints;
    std::uint64_t nextBodyOrder = 1;
    struct WriteBackEntry {
        int depth;
        std::size_t index;
        BodyRecord* body;
    };
    std::vector<WriteBackEntry> writeBackOrder;  ///< scratch of WriteBack
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> layerCollides;
    bool writingBack = false;

    // ---- Events ----
    // Pairs are keyed by the enable orders of their two colliders (lower first) and kept sorted by key in flat
    // lists that keep their capacity from step to step.
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct PairInfo {
        Collider* a;
        Collider* b;
    };
    struct TriggerPair {
        PairKey key;
        PairInfo info;
    };
    struct TriggerEvent {
        int kind;  ///< 0 enter, 1 stay, 2 exit
        PairKey key;
        PairInfo pair;
    };
    std::vector<TriggerPair> triggerPairs;
    std::vector<TriggerPair> currentPairs;    ///< scratch of SendTriggerEvents
    std::vector<Proxy*> triggerCandidates;    ///< scratch of SendTriggerEvents
    std::vector<TriggerEvent> triggerEvents;  ///< scratch of SendTriggerEvents
    struct PendingCollision {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        Collision forA, forB;
    };
    std::vector<PendingCollision> pendingCollisions;  ///< scratch of SendCollisionEvents
    std::vector<PairKey> contactPairs;
    std::vector<PairKey> currentContacts;  ///< scratch of SendCollisionEvents
    bool HasTriggerPair(const PairKey& key) const;
    bool HasContactPair(const PairKey& key) const {
        return std::binary_search(contactPairs.begin(), contactPairs.end(), key);
    }
    /// Component lists of the deliveries under way, one per nesting level (a callback may switch a collider off,
    /// whose exits are delivered at once); each keeps its capacity.
    std::vector<std::unique_ptr<std::vector<Component*>>> deliveryLists;
    int deliveryDepth = 0;
    /// Calls f(component) for each component of the object that has the callback bit, as it was when called.
    template <class F>
    void ForComponents(SceneObject& obj, std::uint32_t callback, F&& f);

    // ---- Colliders and sync (PhysicsWorld.cpp) ----
    Proxy* Find(const Collider& c) const;
    /// Brings every moved or changed collider up to date for queries (fields written from code included); the
    /// static ray scenes are committed only for ray queries, the moving one only when Embree walks it. Fields
    /// are compared only on the layers of the mask: a collider the query cannot see is looked at by the next
    /// query that can (every physics step looks at all).
    void Sync(bool forRays = true, std::uint32_t mask = 0xFFFFFFFFu);
    void UpdateProxy(Proxy& p);
    /// The record of the nearest enabled body on the collider's object or above it, or null.
    static BodyRecord* BodyOf(const Collider& c);
    /// Moves the proxy to the body it now belongs to; true when that changed.
    bool Reattach(Proxy& p);
    void RefreshAttachments();
    /// Notices shape and trigger-flag writes from code (before every query), and layer changes too when asked
    /// (once per step).
    void RefreshFields(bool layersToo, std::uint32_t mask = 0xFFFFFFFFu);
    /// Takes the proxy out of the tree, the ray scenes and the simulation (its shape is out of range).
    void Withdraw(Proxy& p);
    void MarkDirty(Proxy& p);
    void SetRayStatic(Proxy& p, bool rayStatic);
    void AddToDynamic(Proxy& p);
    void RemoveFromDynamic(Proxy& p);
    void RebuildStaticSim(Proxy& p);
    void SyncMoverSim(Proxy& p);
    /// Whether the simulation may pair the two objects (layers, and a mover never meets its own bones).
    bool SimPairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
    void CommitRayScenes();
    void Step(float dt);
    void RefreshPairFilter();
    void SendTriggerEvents();
    /// Adds the static colliders whose bounds touch the trigger's, from its kept list (made again when the
    /// trigger left its box or the static tree changed).
    void StaticNear(Proxy& trigger, std::vector<Proxy*>& out);
    void SendCollisionEvents();
    void EndPairsOf(const Proxy& p);
    void DeliverTrigger(int kind, Collider& receiver, Collider& other);
    void DeliverCollision(Collider& receiver, const Collision& c);

    // ---- Queries (PhysicsQueries.cpp) ----
    /// True when p lies inside a solid static box (rays from there need the filtered box scene).
    bool InsideStaticBox(const Vec3& p) const;
    bool Accept(const Proxy& p, std::uint32_t mask, bool ignoreTriggers, const SceneObject* excludeUnder) const;
    /// A ray against one moving shape chosen by DirectDynamicShapes (its layer is in the mask).
    bool RayDirect(const Proxy& p, const Vec3& origin, const Vec3& dir, float limit, bool ignoreTriggers,
                   const SceneObject* excludeUnder, shapes::HitResult& hit) const;
    bool RayNearest(const Vec3& origin, const Vec3& dir, float maxDistance, std::uint32_t mask, bool ignoreTriggers,
                    const SceneObject* excludeUnder, Proxy*& proxy, shapes::HitResult& hit);
    void RayAll(const Vec3& origin, const Vec3& dir, float maxDistance, std::uint32_t mask, bool ignoreTriggers,
                std::vector<std::pair<Proxy*, shapes::HitResult>>& out);
    /// How far a cast can usefully go: maxDistance, cut at the far side of everything there is.
    float CastReach(const Bounds& start, float maxDistance) const;
    /// The nearest hit of a cast; the caller syncs first (a capsule mover syncs once for all its casts).
    bool CastNearest(const shapes::QueryShape& q, const Vec3& dir, float maxDistance, std::uint32_t mask,
                     bool ignoreTriggers, const SceneObject* excludeUnder, Proxy*& proxy, shapes::HitResult& hit);
    void CastAll(const shapes::QueryShape& q, const Vec3& dir, float maxDistance, std::uint32_t mask,
                 bool ignoreTriggers, std::vector<std::pair<Proxy*, shapes::HitResult>>& out);
    void Overlap(const shapes::QueryShape& q, std::uint32_t mask, bool ignoreTriggers, std::vector<Proxy*>& out,
                 bool stopAtFirst = false);
    /// Proxies whose bounds touch the box, from both trees.
    void Candidates(const Bounds& b, std::vector<Proxy*>& out) const;
    /// The nearest hit of a ray among the moving tree's shapes within limit (ties go to the first enabled), or
    /// any hit when anyHit; every hit when all is given.
    bool RayMoving(const Vec3& origin, const Vec3& dir, float limit, std::uint32_t mask, bool ignoreTriggers,
                   const SceneObject* excludeUnder, bool anyHit, Proxy*& proxy, shapes::HitResult& hit,
                   std::vector<std::pair<Proxy*, shapes::HitResult>>* all = nullptr) const;
    bool OverlapsProxy(const shapes::QueryShape& q, const Proxy& p) const;
    bool CastProxy(const shapes::QueryShape& q, const Vec3& dir, float maxDistance, const Proxy& p,
                   shapes::HitResult& hit) const;
    RaycastHit MakeHit(Proxy& p, const shapes::HitResult& h) const;
    /// Writes the first hits that fit into results; returns how many were written.
    int FillHits(const std::vector<std::pair<Proxy*, shapes::HitResult>>& hits, std::span<RaycastHit> results) const;

    // ---- Bodies (RigidBody.cpp) ----
    BodyRecord* AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void RebuildBody(BodyRecord& r);
    void ApplyBodySettings(BodyRecord& r, float dt);
    /// The body's record with its designer fields applied, or null when it is not in the world.
    static BodyRecord* Live(const RigidBody& body);
    void PrepareBodies(float dt);
    /// Takes a body whose pose or motion left the range out of the simulation, at rest at its transform.
    void TakeOut(BodyRecord& r, const char* why);
    void WriteBack();
    void RebuildJoints();
    void DestroyJoint(JointRecord& j);
};

/// Collects the proxies of the leaves a tree walk meets.
struct CollectLeaves : btDbvt::ICollide {
    explicit CollectLeaves(std::vector<Proxy*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(static_cast<Proxy*>(leaf->data)); }
    std::vector<Proxy*>& out;
};

btDbvtVolume Volume(const Bounds& b);

/// Scratch lists reused by the queries of one thread.
template <class T>
std::vector<T>& Scratch(int slot = 0) {
    thread_local std::vector<T> lists[4];
    auto& v = lists[slot];
    v.clear();
    return v;
}

btVector3 ToBt(const Vec3& v);
btQuaternion ToBt(const Quat& q);
Vec3 FromBt(const btVector3& v);
Quat FromBt(const btQuaternion& q);

}  // namespace platform
