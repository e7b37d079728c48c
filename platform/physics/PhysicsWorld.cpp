#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RagdollJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool Proxy::Moving() const { return body != nullptr || isMover || markedMoving; }

bool InRange(const Vec3& v) {
    return std::fabs(v.x) <= kPhysicsLimit && std::fabs(v.y) <= kPhysicsLimit && std::fabs(v.z) <= kPhysicsLimit;
}

bool ShapeInRange(const WorldShape& s, const Bounds& bounds) {
    // NaN fails every comparison, so non-finite values are out of range too.
    if (!InRange(bounds.center) || !InRange(bounds.extents) || !InRange(bounds.Min()) || !InRange(bounds.Max()))
        return false;
    if (!IsFinite(s.rotation) || !InRange(s.halfExtents) || !(std::fabs(s.radius) <= kPhysicsLimit)) return false;
    return InRange(s.center) && InRange(s.a) && InRange(s.b);
}

btDbvtVolume Volume(const Bounds& b) { return btDbvtVolume::FromMM(ToBt(b.Min()), ToBt(b.Max())); }

namespace {

FieldKind KindOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return FieldKind::Box;
    if (dynamic_cast<const SphereCollider*>(&c)) return FieldKind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return FieldKind::Capsule;
    if (dynamic_cast<const CapsuleMover*>(&c)) return FieldKind::Mover;
    if (dynamic_cast<const MeshCollider*>(&c)) return FieldKind::Mesh;
    return FieldKind::Other;
}

/// Calls f(slot, value) for each field that shapes the collider, and for the trigger flag (slot 11).
template <class F>
void VisitFields(const Collider& c, FieldKind kind, F&& f) {
    auto vec = [&f](int slot, const Vec3& v) {
        f(slot, v.x);
        f(slot + 1, v.y);
        f(slot + 2, v.z);
    };
    switch (kind) {
        case FieldKind::Box: {
            const auto& b = static_cast<const BoxCollider&>(c);
            vec(0, b.center);
            vec(3, b.size);
            break;
        }
        case FieldKind::Sphere: {
            const auto& sp = static_cast<const SphereCollider&>(c);
            vec(0, sp.center);
            f(3, sp.radius);
            break;
        }
        case FieldKind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            vec(0, cap.center);
            f(3, cap.radius);
            f(4, cap.height);
            f(5, static_cast<float>(cap.direction));
            break;
        }
        case FieldKind::Mover: {
            const auto& m = static_cast<const CapsuleMover&>(c);
            vec(0, m.center);
            f(3, m.radius);
            f(4, m.height);
            break;
        }
        case FieldKind::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(c);
            f(0, static_cast<float>(mesh.vertices.size()));
            f(1, static_cast<float>(mesh.triangles.size()));
            if (!mesh.vertices.empty()) {
                vec(2, mesh.vertices.front());
                vec(5, mesh.vertices.back());
            }
            break;
        }
        case FieldKind::Other: break;
    }
    f(11, c.isTrigger ? 1.0f : 0.0f);
}

FieldKey ReadFields(const Collider& c, FieldKind kind) {
    FieldKey k{};
    VisitFields(c, kind, [&k](int slot, float v) { k[static_cast<std::size_t>(slot)] = v; });
    return k;
}

/// Compares bit patterns, so that a NaN written from code reads as unchanged until it changes again. A query
/// after a field write runs this over every collider of its layers, so it reads the fields in place instead of
/// packing them first.
bool Unchanged(const FieldWatch& w) {
    bool same = true;
    VisitFields(*w.collider, w.kind, [&](int slot, float v) {
        same = same && std::bit_cast<std::uint32_t>(v) ==
                           std::bit_cast<std::uint32_t>(w.applied[static_cast<std::size_t>(slot)]);
    });
    return same;
}

bool AllFinite(const FieldKey& k) {
    return std::all_of(k.begin(), k.end(), [](float v) { return std::isfinite(v); });
}

// ---- Embree callbacks ----

void StaticFilter(const RTCFilterFunctionNArguments* args) {
    auto* ctx = reinterpret_cast<RayContext*>(args->context);
    auto* p = static_cast<Proxy*>(args->geometryUserPtr);
    const unsigned n = args->N;
    for (unsigned i = 0; i < n; ++i) {
        if (args->valid[i] != -1) continue;
        const unsigned prim = RTCHitN_primID(args->hit, n, i);
        const Vec3 dir{RTCRayN_dir_x(args->ray, n, i), RTCRayN_dir_y(args->ray, n, i), RTCRayN_dir_z(args->ray, n, i)};
        const Vec3& a = p->rayTriangles[prim * 3];
        const Vec3 normal = Cross(p->rayTriangles[prim * 3 + 1] - a, p->rayTriangles[prim * 3 + 2] - a);
        const bool accept =
            Dot(dir, normal) < 0.0f && ctx->impl->Accept(*p, 0xFFFFFFFFu, ctx->ignoreTriggers, ctx->excludeUnder);
        if (!accept) {
            args->valid[i] = 0;
            continue;
        }
        if (ctx->all != nullptr) {
            const float t = RTCRayN_tfar(args->ray, n, i);
            const Vec3 org{RTCRayN_org_x(args->ray, n, i), RTCRayN_org_y(args->ray, n, i),
                           RTCRayN_org_z(args->ray, n, i)};
            shapes::HitResult h;
            h.distance = t;
            h.point = org + dir * t;
            h.normal = Normalize(normal);
            h.triangle = p->shape.kind == ColliderShape::Mesh ? static_cast<int>(prim) : -1;
            ctx->all->emplace_back(p, h);
            args->valid[i] = 0;  // keep looking
        }
    }
}

struct LayerFilter final : btOverlapFilterCallback {
    explicit LayerFilter(const PhysicsWorld::Impl& i) : impl(i) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        return impl.SimPairAllowed(*static_cast<const btCollisionObject*>(a->m_clientObject),
                                   *static_cast<const btCollisionObject*>(b->m_clientObject));
    }
    const PhysicsWorld::Impl& impl;
};

}  // namespace

// ---- Impl ----

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o), world(o.GetWorld()) {
    layerCollides.fill(0xFFFFFFFFu);
    fieldsCompared.fill(~std::uint64_t{0});
    device = rtcNewDevice("threads=1,object_accel_max_leaf_size=1");
    for (RTCScene& scene : staticScenes) {
        scene = rtcNewScene(device);
        rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_HIGH);
        rtcCommitScene(scene);
    }

    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(ToBt(gravity));
    filter = std::make_unique<LayerFilter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
    // Only awake objects move in a step; the others' bounds change only when they are rebuilt or posed (and
    // posed bodies are woken), so their bounds are not recomputed every step.
    dynamics->setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints) DestroyJoint(*j);
    for (auto& b : bodies) {
        if (b->rb && b->inWorld) dynamics->removeRigidBody(b->rb.get());
        if (b->body) b->body->native_ = nullptr;
    }
    for (auto& p : proxies) {
        if (p->simObject) dynamics->removeCollisionObject(p->simObject.get());
    }
    bodies.clear();
    proxies.clear();
    dynamics.reset();
    for (RTCScene scene : staticScenes) rtcReleaseScene(scene);
    rtcReleaseDevice(device);
}

Proxy* PhysicsWorld::Impl::Find(const Collider& c) const {
    auto it = byCollider.find(&c);
    return it == byCollider.end() ? nullptr : it->second;
}

void PhysicsWorld::Impl::UpdateProxy(Proxy& p) {
    p.dirty = false;
    Reattach(p);
    FieldWatch& watch = WatchOf(p);
    const FieldKey fields = ReadFields(*p.collider, watch.kind);
    watch.applied = fields;
    if (!AllFinite(fields)) {
        // A non-finite centre, size or radius written from code: keep the last good shape.
        if (!p.refusedShape)
            Log::Error("Physics",
                       "refused a non-finite collider shape on [" + p.object->Name() + "]; keeping its last shape");
        p.refusedShape = true;
        if (p.everSynced) return;
    } else {
        p.refusedShape = false;
    }
    p.collider->ComputeShape(p.shape);
    if (p.layer != p.object->Layer() && p.dynamicIndex >= 0) dynamicLayersDirty = true;
    p.layer = p.object->Layer();
    if ((p.layer & 31) != p.watchLayer) AddWatch(p, RemoveWatch(p));
    p.trigger = p.collider->isTrigger;
    const Bounds bounds = p.shape.ComputeBounds();
    if (!ShapeInRange(p.shape, bounds)) {
        // Far beyond any level, or grown past any size: Bullet and Embree cannot take it.
        if (!p.outOfRange) {
            Log::Error("Physics", "<color=red>Collider out of range</color> [" + p.object->Name() +
                                      "] lies or reaches beyond " + std::to_string(static_cast<int>(kPhysicsLimit)) +
                                      " m; left out of physics until it is back");
            p.outOfRange = true;
            Withdraw(p);
        }
        return;
    }
    if (p.outOfRange) {
        p.outOfRange = false;
        if (p.body) p.body->shapeDirty = true;
    }
    p.bounds = bounds;
    if (p.shape.kind == ColliderShape::Mesh) {
        p.triangleTree = std::make_unique<btDbvt>();
        for (std::size_t i = 0; i < shapes::TriangleCount(p.shape); ++i) {
            const Vec3* t = &p.shape.triangles[i * 3];
            Bounds b = Bounds::FromMinMax(glm::min(glm::min(t[0], t[1]), t[2]), glm::max(glm::max(t[0], t[1]), t[2]));
            p.triangleTree->insert(Volume(b), reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
        }
    }
    // Boxes and meshes without a body go into the static ray scene as triangles. One that moves after a physics
    // step has passed since it was added (a door) leaves it for good; moves before that (set-up) rebuild it.
    const bool eligible = p.body == nullptr && !p.isMover && !p.markedMoving &&
                          (p.shape.kind == ColliderShape::Box || p.shape.kind == ColliderShape::Mesh);
    const bool settled = owner.steps_ > p.addedStep;
    if (p.rayStatic) {
        SetRayStatic(p, false);
        if (eligible && !settled) SetRayStatic(p, true);
    } else if (eligible && !p.everSynced) {
        SetRayStatic(p, true);
    }
    if (!p.rayStatic) AddToDynamic(p);
    PlaceLeaf(p);
    p.everSynced = true;
    RebuildStaticSim(p);
}

void PhysicsWorld::Impl::AddWatch(Proxy& p, const FieldWatch& w) {
    auto& list = fieldWatch[static_cast<std::size_t>(p.layer & 31)];
    p.watchLayer = p.layer & 31;
    p.watchIndex = static_cast<int>(list.size());
    list.push_back(w);
    if (w.kind == FieldKind::Mesh) ++meshWatches[static_cast<std::size_t>(p.watchLayer)];
}

FieldWatch PhysicsWorld::Impl::RemoveWatch(Proxy& p) {
    auto& list = fieldWatch[static_cast<std::size_t>(p.watchLayer)];
    const FieldWatch w = list[static_cast<std::size_t>(p.watchIndex)];
    list[static_cast<std::size_t>(p.watchIndex)] = list.back();
    list[static_cast<std::size_t>(p.watchIndex)].proxy->watchIndex = p.watchIndex;
    list.pop_back();
    p.watchIndex = -1;
    if (w.kind == FieldKind::Mesh) --meshWatches[static_cast<std::size_t>(p.watchLayer)];
    return w;
}

void PhysicsWorld::Impl::PlaceLeaf(Proxy& p) {
    if (p.leaf != nullptr && p.leafStatic != p.rayStatic) RemoveLeaf(p);
    btDbvt& tree = p.rayStatic ? staticTree : movingTree;
    btDbvtVolume volume = Volume(p.bounds);
    if (!p.rayStatic) {
        // Rays walk the moving tree: its boxes are grown a little, so that float rounding in the walk never
        // loses a shape that a ray touches at its bounds (the exact tests decide every result).
        const Vec3 far = glm::max(glm::abs(p.bounds.Min()), glm::abs(p.bounds.Max()));
        const float grow = 1e-4f + 1e-6f * std::max({far.x, far.y, far.z});
        volume = btDbvtVolume::FromMM(volume.Mins() - btVector3(grow, grow, grow),
                                      volume.Maxs() + btVector3(grow, grow, grow));
    }
    if (p.leaf == nullptr)
        p.leaf = tree.insert(volume, &p);
    else
        tree.update(p.leaf, volume);
    p.leafStatic = p.rayStatic;
    if (p.leafStatic) {
        staticTreeChanged = true;
        ++staticTreeVersion;
    }
}

void PhysicsWorld::Impl::RemoveLeaf(Proxy& p) {
    if (p.leaf == nullptr) return;
    (p.leafStatic ? staticTree : movingTree).remove(p.leaf);
    p.leaf = nullptr;
    if (p.leafStatic) ++staticTreeVersion;
}

void PhysicsWorld::Impl::Withdraw(Proxy& p) {
    SetRayStatic(p, false);
    RemoveFromDynamic(p);
    RemoveLeaf(p);
    p.triangleTree.reset();
    if (p.simObject) {
        dynamics->removeCollisionObject(p.simObject.get());
        p.simObject.reset();
        p.simShape.reset();
        p.simMesh.reset();
    }
    if (p.body) p.body->shapeDirty = true;
}

void PhysicsWorld::Impl::MarkDirty(Proxy& p) {
    if (p.dirty) return;
    p.dirty = true;
    dirtyList.push_back(&p);
}

BodyRecord* PhysicsWorld::Impl::BodyOf(const Collider& c) {
    for (const Transform* t = &c.GetTransform(); t != nullptr; t = t->Parent()) {
        const RigidBody* rb = t->Owner().GetComponent<RigidBody>();
        if (rb != nullptr && rb->native_ != nullptr) return static_cast<BodyRecord*>(rb->native_);
    }
    return nullptr;
}

bool PhysicsWorld::Impl::Reattach(Proxy& p) {
    BodyRecord* rec = BodyOf(*p.collider);
    if (rec == p.body) return false;
    if (p.body) {
        std::erase(p.body->members, &p);
        p.body->shapeDirty = true;
    }
    p.body = rec;
    if (rec) {
        rec->members.push_back(&p);
        rec->shapeDirty = true;
    }
    return true;
}

void PhysicsWorld::Impl::SetRayStatic(Proxy& p, bool on) {
    if (!on) {
        for (int k = 0; k < 3; ++k) {
            if (p.staticGeometry[k] == RTC_INVALID_GEOMETRY_ID) continue;
            rtcDetachGeometry(staticScenes[k], p.staticGeometry[k]);
            staticByGeometry[k].erase(p.staticGeometry[k]);
            p.staticGeometry[k] = RTC_INVALID_GEOMETRY_ID;
            staticDirty[k] = true;
            --staticCount[k];
            if (--staticLayerCount[k][p.staticLayer] == 0) staticLayers[k] &= ~(1u << p.staticLayer);
        }
        p.rayStatic = false;
        p.rayTriangles.clear();
        return;
    }
    RemoveFromDynamic(p);
    p.rayStatic = true;
    std::vector<Vec3> verts;
    std::vector<int> idx;
    if (p.shape.kind == ColliderShape::Box) {
        p.collider->AppendWorldTriangles(verts, idx);
    } else {
        verts = p.shape.triangles;
        for (int i = 0; i < static_cast<int>(verts.size()); ++i) idx.push_back(i);
    }
    if (idx.empty()) return;
    p.staticLayer = p.layer & 31;
    p.rayTriangles.clear();
    for (int i : idx) p.rayTriangles.push_back(verts[i]);
    auto attach = [&](int k, bool filtered) {
        RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vb = static_cast<float*>(
            rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), verts.size()));
        for (std::size_t i = 0; i < verts.size(); ++i) {
            vb[i * 3] = verts[i].x;
            vb[i * 3 + 1] = verts[i].y;
            vb[i * 3 + 2] = verts[i].z;
        }
        auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                  3 * sizeof(unsigned), idx.size() / 3));
        for (std::size_t i = 0; i < idx.size(); ++i) ib[i] = static_cast<unsigned>(idx[i]);
        rtcSetGeometryMask(g, 1u << (p.layer & 31));
        rtcSetGeometryUserData(g, &p);
        if (filtered) {
            rtcSetGeometryIntersectFilterFunction(g, StaticFilter);
            rtcSetGeometryOccludedFilterFunction(g, StaticFilter);
        }
        rtcCommitGeometry(g);
        p.staticGeometry[k] = rtcAttachGeometry(staticScenes[k], g);
        rtcReleaseGeometry(g);
        staticByGeometry[k][p.staticGeometry[k]] = &p;
        staticDirty[k] = true;
        ++staticCount[k];
        ++staticLayerCount[k][p.staticLayer];
        staticLayers[k] |= 1u << p.staticLayer;
    };
    if (p.shape.kind == ColliderShape::Box && !p.trigger) {
        attach(kFastBoxes, false);
        attach(kFilteredBoxes, true);
    } else {
        attach(kFilteredOther, true);
    }
}

void PhysicsWorld::Impl::AddToDynamic(Proxy& p) {
    if (p.dynamicIndex >= 0) return;
    p.dynamicIndex = static_cast<int>(dynamicList.size());
    dynamicList.push_back(&p);
    dynamicLayersDirty = true;
}

void PhysicsWorld::Impl::RemoveFromDynamic(Proxy& p) {
    if (p.dynamicIndex < 0) return;
    Proxy* last = dynamicList.back();
    dynamicList[static_cast<std::size_t>(p.dynamicIndex)] = last;
    last->dynamicIndex = p.dynamicIndex;
    dynamicList.pop_back();
    p.dynamicIndex = -1;
    dynamicLayersDirty = true;
}

bool PhysicsWorld::Impl::DirectDynamicShapes(std::uint32_t mask, std::vector<Proxy*>& out) {
    if (dynamicLayersDirty) {
        dynamicLayersDirty = false;
        for (auto& list : dynamicByLayer) list.clear();
        for (Proxy* p : dynamicList) dynamicByLayer[static_cast<std::size_t>(p->layer & 31)].push_back(p);
        for (auto& list : dynamicByLayer)
            std::sort(list.begin(), list.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
    }
    std::size_t count = 0;
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        count += dynamicByLayer[static_cast<std::size_t>(std::countr_zero(bits))].size();
        if (count > kDirectShapes) return false;
    }
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        const auto& list = dynamicByLayer[static_cast<std::size_t>(std::countr_zero(bits))];
        out.insert(out.end(), list.begin(), list.end());
    }
    if (std::popcount(mask) > 1)
        std::sort(out.begin(), out.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
    return true;
}

void PhysicsWorld::Impl::RebuildStaticSim(Proxy& p) {
    if (p.isMover) {
        SyncMoverSim(p);
        return;
    }
    if (p.simObject) {
        dynamics->removeCollisionObject(p.simObject.get());
        p.simObject.reset();
        p.simShape.reset();
        p.simMesh.reset();
    }
    if (p.body != nullptr || p.isMover || p.trigger) return;
    btTransform pose = btTransform::getIdentity();
    const WorldShape& s = p.shape;
    switch (s.kind) {
        case ColliderShape::Box:
            p.simShape = std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(1e-4f))));
            pose = btTransform(ToBt(s.rotation), ToBt(s.center));
            break;
        case ColliderShape::Sphere:
            p.simShape = std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
            pose.setOrigin(ToBt(s.center));
            break;
        case ColliderShape::Capsule: {
            const Vec3 axis = s.b - s.a;
            p.simShape = std::make_unique<btCapsuleShape>(std::max(s.radius, 1e-4f), Length(axis));
            pose = btTransform(ToBt(FromToRotation(kVec3Up, Length(axis) > 1e-6f ? axis : kVec3Up)), ToBt(s.center));
            break;
        }
        case ColliderShape::Mesh: {
            if (s.triangles.empty()) return;
            p.simMesh = std::make_unique<btTriangleMesh>();
            for (std::size_t i = 0; i + 2 < s.triangles.size(); i += 3)
                p.simMesh->addTriangle(ToBt(s.triangles[i]), ToBt(s.triangles[i + 1]), ToBt(s.triangles[i + 2]));
            p.simShape = std::make_unique<btBvhTriangleMeshShape>(p.simMesh.get(), true);
            break;
        }
    }
    p.simObject = std::make_unique<btCollisionObject>();
    p.simObject->setCollisionShape(p.simShape.get());
    p.simObject->setWorldTransform(pose);
    p.simObject->setUserPointer(&p);
    p.simObject->setUserIndex(1);
    p.simObject->setUserIndex2(p.layer);
    dynamics->addCollisionObject(p.simObject.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // As static rigid bodies are: asleep, so that a step does not recompute its bounds (they change only as
    // it is made again here).
    p.simObject->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::SyncMoverSim(Proxy& p) {
    // A kinematic capsule: dynamic bodies meet it and are pushed by its moves, and never push it back.
    const float radius = std::max(p.shape.radius, 1e-4f);
    const float halfHeight = Length(p.shape.b - p.shape.a) * 0.5f;
    if (!p.simObject || radius != p.simRadius || halfHeight != p.simHalfHeight || p.layer != p.simLayer) {
        if (p.simObject) dynamics->removeCollisionObject(p.simObject.get());
        p.simShape = std::make_unique<btCapsuleShape>(radius, 2.0f * halfHeight);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, p.simShape.get(), btVector3(0, 0, 0));
        info.m_friction = 0.6f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
        body->setUserPointer(&p);
        body->setUserIndex(1);
        body->setUserIndex2(p.layer);
        p.simObject = std::move(body);
        p.simRadius = radius;
        p.simHalfHeight = halfHeight;
        p.simLayer = p.layer;
        p.moverTeleported = true;
        dynamics->addRigidBody(static_cast<btRigidBody*>(p.simObject.get()), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    // The step turns the way from the last step's pose to this one into the capsule's velocity; a transform
    // written from code (a teleport) starts from rest.
    auto* body = static_cast<btRigidBody*>(p.simObject.get());
    const btTransform pose(btQuaternion::getIdentity(), ToBt(p.shape.center));
    body->setWorldTransform(pose);
    if (p.moverTeleported) {
        body->setInterpolationWorldTransform(pose);
        p.moverTeleported = false;
    }
}

bool PhysicsWorld::Impl::SimPairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
    const int la = a.getUserIndex2() & 31, lb = b.getUserIndex2() & 31;
    if (((layerCollides[la] >> lb) & 1u) == 0) return false;
    // A character's mover and the bodies of its own hierarchy (its ragdoll bones, a held weapon) never meet.
    auto mover = [](const btCollisionObject& o) -> const Proxy* {
        if (o.getUserIndex() != 1) return nullptr;
        const auto* p = static_cast<const Proxy*>(o.getUserPointer());
        return p->isMover ? p : nullptr;
    };
    auto bodyObject = [](const btCollisionObject& o) -> const SceneObject* {
        return o.getUserIndex() == 2 ? &static_cast<const BodyRecord*>(o.getUserPointer())->body->Owner() : nullptr;
    };
    const Proxy* m = mover(a) != nullptr ? mover(a) : mover(b);
    const SceneObject* owner = bodyObject(a) != nullptr ? bodyObject(a) : bodyObject(b);
    if (m == nullptr || owner == nullptr) return true;
    const Transform& mt = m->object->GetTransform();
    const Transform& bt = owner->GetTransform();
    return !bt.IsChildOf(mt) && !mt.IsChildOf(bt);
}

void PhysicsWorld::Impl::CommitRayScenes() {
    for (int k = 0; k < 3; ++k) {
        if (!staticDirty[k]) continue;
        rtcCommitScene(staticScenes[k]);
        staticDirty[k] = false;
    }
}

void PhysicsWorld::Impl::Sync(bool forRays, std::uint32_t mask) {
    RefreshFields(false, mask);
    if (attachmentsDirty) RefreshAttachments();
    if (!dirtyList.empty()) {
        // Updating may not add to the list; swap it out first (both lists keep their capacity).
        dirtyWork.swap(dirtyList);
        for (Proxy* p : dirtyWork)
            if (p->dirty) UpdateProxy(*p);
        dirtyWork.clear();
    }
    if (forRays) CommitRayScenes();
}

void PhysicsWorld::Impl::RefreshAttachments() {
    attachmentsDirty = false;
    for (auto& up : proxies)
        if (Reattach(*up)) UpdateProxy(*up);
}

void PhysicsWorld::Impl::RefreshFields(bool layersToo, std::uint32_t mask) {
    auto changed = [this](Proxy& p, bool fieldsChanged) {
        if (p.body && fieldsChanged) p.body->shapeDirty = true;
        if (p.rayStatic) p.addedStep = owner.steps_;  // rebuilt in place with the new mask, shape or trigger flag
        MarkDirty(p);
    };
    const std::uint64_t writes = ShapeFieldWrites();
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        const auto layer = static_cast<std::size_t>(std::countr_zero(bits));
        if (fieldsCompared[layer] == writes && meshWatches[layer] == 0) continue;
        for (const FieldWatch& w : fieldWatch[layer])
            if (!Unchanged(w)) changed(*w.proxy, true);
        fieldsCompared[layer] = writes;
    }
    if (!layersToo) return;
    for (auto& up : proxies)
        if (up->layer != up->object->Layer()) changed(*up, false);
}

void PhysicsWorld::Impl::Step(float dt) {
    if (pairFilterDirty) RefreshPairFilter();
    RefreshFields(true);
    Sync();
    if (staticTreeChanged) {
        // Static colliders come in bulk as a level loads; built top-down once, the tree stays shallow.
        staticTree.optimizeTopDown();
        staticTreeChanged = false;
    }
    PrepareBodies(dt);
    dynamics->stepSimulation(dt, 0);
    WriteBack();
    Sync();
    SendCollisionEvents();
    SendTriggerEvents();
}

// ---- Events ----

void PhysicsWorld::Impl::RefreshPairFilter() {
    // Pairs already in the simulation's cache were admitted under the old matrix: make every object find its
    // pairs again.
    pairFilterDirty = false;
    btCollisionObjectArray& objects = dynamics->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) dynamics->refreshBroadphaseProxy(objects[i]);
}

template <class F>
void PhysicsWorld::Impl::ForComponents(SceneObject& obj, std::uint32_t callback, F&& f) {
    if (obj.IsDestroyed()) return;
    // Only the components that take the callback are listed: a stay on an object without listeners costs no more
    // than the look at its components.
    const std::size_t depth = static_cast<std::size_t>(deliveryDepth);
    if (deliveryLists.size() <= depth) deliveryLists.push_back(std::make_unique<std::vector<Component*>>());
    std::vector<Component*>& list = *deliveryLists[depth];
    list.clear();
    for (const auto& c : obj.Components())
        if ((c->Type().callbacks & callback) != 0) list.push_back(c.get());
    if (list.empty()) return;
    ++deliveryDepth;
    for (Component* c : list) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        f(*c);
    }
    --deliveryDepth;
}

void PhysicsWorld::Impl::DeliverTrigger(int kind, Collider& receiver, Collider& other) {
    auto call = [&](Component& c) {
        if (kind == 0)
            c.OnTriggerEnter(other);
        else if (kind == 1)
            c.OnTriggerStay(other);
        else
            c.OnTriggerExit(other);
    };
    // Each kind goes only to the components that implement it: most listen for enter alone, and a stay comes
    // every step for every pair.
    const std::uint32_t bit = kind == 0   ? kCallbackTriggerEnter
                              : kind == 1 ? kCallbackTriggerStay
                                          : kCallbackTriggerExit;
    ForComponents(receiver.Owner(), bit, call);
    if (RigidBody* b = receiver.AttachedBody(); b != nullptr && &b->Owner() != &receiver.Owner())
        ForComponents(b->Owner(), bit, call);
}

void PhysicsWorld::Impl::DeliverCollision(Collider& receiver, const Collision& c) {
    auto call = [&](Component& comp) { comp.OnCollisionEnter(c); };
    ForComponents(receiver.Owner(), kCallbackCollision, call);
    if (RigidBody* b = receiver.AttachedBody(); b != nullptr && &b->Owner() != &receiver.Owner())
        ForComponents(b->Owner(), kCallbackCollision, call);
}

bool PhysicsWorld::Impl::HasTriggerPair(const PairKey& key) const {
    auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), key,
                               [](const TriggerPair& p, const PairKey& k) { return p.key < k; });
    return it != triggerPairs.end() && it->key == key;
}

namespace {
shapes::QueryShape AsQuery(const WorldShape& s) {
    switch (s.kind) {
        case ColliderShape::Box: return shapes::QueryShape::Box(s.center, s.halfExtents, s.rotation);
        case ColliderShape::Sphere: return shapes::QueryShape::Sphere(s.center, s.radius);
        default: return shapes::QueryShape::Capsule(s.a, s.b, s.radius);
    }
}
}  // namespace

void PhysicsWorld::Impl::SendTriggerEvents() {
    std::vector<TriggerPair>& current = currentPairs;
    current.clear();
    std::vector<Proxy*>& candidates = triggerCandidates;
    for (auto& up : proxies) {
        Proxy& t = *up;
        if (!t.trigger || t.outOfRange || t.leaf == nullptr) continue;
        candidates.clear();
        // Static colliders meet only moving triggers; everything in the moving tree is looked up every step.
        if (t.Moving()) StaticNear(t, candidates);
        if (movingTree.m_root != nullptr) {
            CollectLeaves collect(candidates);
            movingTree.collideTV(movingTree.m_root, Volume(t.bounds), collect);
        }
        for (Proxy* c : candidates) {
            if (c == &t || (c->trigger && c->order < t.order)) continue;
            if (!t.Moving() && !c->Moving()) continue;
            if (t.body != nullptr && t.body == c->body) continue;
            if (((layerCollides[t.layer & 31] >> (c->layer & 31)) & 1u) == 0) continue;
            bool touching = false;
            if (t.shape.kind != ColliderShape::Mesh)
                touching = OverlapsProxy(AsQuery(t.shape), *c);
            else if (c->shape.kind != ColliderShape::Mesh)
                touching = OverlapsProxy(AsQuery(c->shape), t);
            if (!touching) continue;
            const bool tFirst = t.order < c->order;
            current.push_back({{std::min(t.order, c->order), std::max(t.order, c->order)},
                               PairInfo{tFirst ? t.collider : c->collider, tFirst ? c->collider : t.collider}});
        }
    }
    // Each pair is found once: a trigger meets a solid from its own side only, and two triggers from the one
    // enabled first.
    std::sort(current.begin(), current.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; });
    // Exits of the pairs that ended first, then enter or stay of the current ones, each in key order.
    std::vector<TriggerEvent>& events = triggerEvents;
    events.clear();
    auto cur = current.begin();
    for (const TriggerPair& old : triggerPairs) {
        while (cur != current.end() && cur->key < old.key) ++cur;
        if (cur == current.end() || cur->key != old.key) events.push_back({2, old.key, old.info});
    }
    auto prev = triggerPairs.begin();
    for (const TriggerPair& now : current) {
        while (prev != triggerPairs.end() && prev->key < now.key) ++prev;
        const bool stays = prev != triggerPairs.end() && prev->key == now.key;
        events.push_back({stays ? 1 : 0, now.key, now.info});
    }
    triggerPairs.swap(current);
    for (const TriggerEvent& e : events) {
        // A callback may have ended this pair already (a collider switched off); it then got its exit.
        if (e.kind != 2 && !HasTriggerPair(e.key)) continue;
        DeliverTrigger(e.kind, *e.pair.a, *e.pair.b);
        if (e.kind != 2 && !HasTriggerPair(e.key)) continue;
        DeliverTrigger(e.kind, *e.pair.b, *e.pair.a);
    }
}

void PhysicsWorld::Impl::StaticNear(Proxy& t, std::vector<Proxy*>& out) {
    if (staticTree.m_root == nullptr) return;
    if (t.nearVersion != staticTreeVersion || !t.nearBox.Contains(t.bounds.Min()) ||
        !t.nearBox.Contains(t.bounds.Max())) {
        // A trigger moves a little each step: a list of what lies within half a metre of it holds for many.
        constexpr float kNearMargin = 0.5f;
        t.nearBox = Bounds(t.bounds.center, t.bounds.extents + Vec3(kNearMargin));
        t.nearVersion = staticTreeVersion;
        t.staticNear.clear();
        if (t.staticNear.capacity() == 0) t.staticNear.reserve(32);  // a trigger's usual neighbourhood, at once
        CollectLeaves collect(t.staticNear);
        staticTree.collideTV(staticTree.m_root, Volume(t.nearBox), collect);
    }
    // The test the tree's walk makes, so that the list gives what a walk would.
    const btDbvtVolume box = Volume(t.bounds);
    for (Proxy* c : t.staticNear)
        if (Intersect(c->leaf->volume, box)) out.push_back(c);
}

void PhysicsWorld::Impl::EndPairsOf(const Proxy& p) {
    std::vector<Collider*> others;
    std::erase_if(triggerPairs, [&](const TriggerPair& pair) {
        if (pair.key.first != p.order && pair.key.second != p.order) return false;
        others.push_back(pair.info.a == p.collider ? pair.info.b : pair.info.a);
        return true;
    });
    std::erase_if(contactPairs, [&](const PairKey& key) { return key.first == p.order || key.second == p.order; });
    // The side that stays always hears the exit. The side that goes hears it when just its collider was
    // switched off (its other components are still enabled); not when it is destroyed or its object is
    // deactivated, as those callbacks are its last. Nothing at all while the world itself goes away.
    if (world.TearingDown()) return;
    const bool switchedOff = !p.collider->Enabled() && !p.collider->IsDestroyed();
    for (Collider* other : others) {
        DeliverTrigger(2, *other, *p.collider);
        if (switchedOff) DeliverTrigger(2, *p.collider, *other);
    }
}

namespace {
Proxy* ResolveProxy(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == 1) return static_cast<Proxy*>(o->getUserPointer());
    if (o->getUserIndex() == 2) {
        auto* rec = static_cast<BodyRecord*>(o->getUserPointer());
        if (rec->children.empty()) return nullptr;
        if (index < 0 || index >= static_cast<int>(rec->children.size())) index = 0;
        return rec->children[static_cast<std::size_t>(index)];
    }
    return nullptr;
}

bool IsDynamicBody(const Proxy& p) {
    return p.body != nullptr && p.body->rb && !p.body->rb->isStaticOrKinematicObject();
}
}  // namespace

void PhysicsWorld::Impl::SendCollisionEvents() {
    // The records of earlier steps are reused, contact lists included, so that a new contact allocates
    // nothing once a few have been seen.
    std::vector<PendingCollision>& pending = pendingCollisions;
    std::size_t pendingCount = 0;
    std::vector<PairKey>& now = currentContacts;
    now.clear();
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int first = -1;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            if (m->getContactPoint(k).getDistance() <= m->getContactBreakingThreshold()) {
                first = k;
                break;
            }
        }
        if (first < 0) continue;
        const btManifoldPoint& pt = m->getContactPoint(first);
        Proxy* pa = ResolveProxy(m->getBody0(), pt.m_index0);
        Proxy* pb = ResolveProxy(m->getBody1(), pt.m_index1);
        if (pa == nullptr || pb == nullptr || (!IsDynamicBody(*pa) && !IsDynamicBody(*pb))) continue;
        const auto key = std::make_pair(std::min(pa->order, pb->order), std::max(pa->order, pb->order));
        now.push_back(key);
        if (HasContactPair(key)) continue;
        if (pendingCount == pending.size()) pending.emplace_back();
        PendingCollision& e = pending[pendingCount++];
        e.key = key;
        e.a = pa->collider;
        e.b = pb->collider;
        e.forA.contacts.clear();
        e.forB.contacts.clear();
        auto velocity = [](const Proxy& p) {
            if (p.isMover) return static_cast<const CapsuleMover*>(p.collider)->Velocity();
            return p.body ? p.body->preStepVelocity : Vec3(0.0f);
        };
        Vec3 normalSum{0.0f};
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& c = m->getContactPoint(k);
            if (c.getDistance() > m->getContactBreakingThreshold()) continue;
            const Vec3 n = FromBt(c.m_normalWorldOnB);  // from B toward A
            normalSum += n;
            e.forA.contacts.push_back({FromBt(c.getPositionWorldOnB()), n, c.getDistance()});
            e.forB.contacts.push_back({FromBt(c.getPositionWorldOnA()), -n, c.getDistance()});
        }
        e.forA.collider = pb->collider;
        e.forA.body = pb->body ? pb->body->body : nullptr;
        e.forA.object = pb->object;
        e.forA.normal = Normalize(normalSum);
        e.forA.relativeVelocity = velocity(*pa) - velocity(*pb);
        e.forB.collider = pa->collider;
        e.forB.body = pa->body ? pa->body->body : nullptr;
        e.forB.object = pa->object;
        e.forB.normal = -e.forA.normal;
        e.forB.relativeVelocity = -e.forA.relativeVelocity;
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    contactPairs.swap(now);
    const auto end = pending.begin() + static_cast<std::ptrdiff_t>(pendingCount);
    std::sort(pending.begin(), end, [](const PendingCollision& x, const PendingCollision& y) { return x.key < y.key; });
    // Callbacks never run a step, so the records stay as they are while they run.
    for (auto it = pending.begin(); it != end; ++it) {
        const PendingCollision& e = *it;
        if (!HasContactPair(e.key)) continue;
        DeliverCollision(*e.a, e.forA);
        if (!HasContactPair(e.key)) continue;
        DeliverCollision(*e.b, e.forB);
    }
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::AddCollider(Collider& collider) {
    if (impl_->Find(collider) != nullptr) return;
    colliders_.push_back(&collider);
    auto proxy = std::make_unique<Proxy>();
    Proxy& p = *proxy;
    p.collider = &collider;
    p.object = &collider.Owner();
    p.order = impl_->nextOrder++;
    p.isMover = dynamic_cast<CapsuleMover*>(&collider) != nullptr;
    impl_->AddWatch(p, FieldWatch{&collider, KindOf(collider), {}, &p});
    p.addedStep = steps_;
    for (const Transform* t = &p.object->GetTransform(); t != nullptr; t = t->Parent())
        p.markedMoving |= impl_->movingObjects.contains(&t->Owner());
    p.body = Impl::BodyOf(collider);
    if (p.body) {
        p.body->members.push_back(&p);
        p.body->shapeDirty = true;
    }
    impl_->proxies.push_back(std::move(proxy));
    impl_->byCollider[&collider] = &p;
    impl_->byObject.emplace(p.object, &p);
    GetWorld().NotifyMoves(*p.object, true);
    impl_->UpdateProxy(p);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    Proxy* p = impl_->Find(collider);
    if (p == nullptr) return;
    std::erase(colliders_, &collider);
    impl_->byCollider.erase(&collider);
    for (auto [it, end] = impl_->byObject.equal_range(p->object); it != end; ++it) {
        if (it->second == p) {
            impl_->byObject.erase(it);
            break;
        }
    }
    std::erase(impl_->dirtyList, p);
    impl_->RemoveWatch(*p);
    if (p->body) {
        std::erase(p->body->members, p);
        p->body->shapeDirty = true;
    }
    impl_->SetRayStatic(*p, false);
    impl_->RemoveFromDynamic(*p);
    impl_->RemoveLeaf(*p);
    if (p->simObject) impl_->dynamics->removeCollisionObject(p->simObject.get());
    // Take it out of the lists before the exits run: their callbacks may query or switch colliders.
    std::unique_ptr<Proxy> owned;
    for (auto& up : impl_->proxies) {
        if (up.get() == p) {
            owned = std::move(up);
            break;
        }
    }
    std::erase(impl_->proxies, nullptr);
    impl_->EndPairsOf(*owned);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    Proxy* p = impl_->Find(collider);
    if (p == nullptr) return;
    if (p->body) p->body->shapeDirty = true;
    impl_->UpdateProxy(*p);
}

void PhysicsWorld::OnObjectMoved(SceneObject& object) {
    for (auto [it, end] = impl_->byObject.equal_range(&object); it != end; ++it) {
        Proxy* p = it->second;
        if (p->isMover && !impl_->moverSweeping) p->moverTeleported = true;
        impl_->MarkDirty(*p);
    }
    if (!impl_->writingBack) {
        if (RigidBody* rb = object.GetComponent<RigidBody>(); rb != nullptr && rb->native_ != nullptr)
            static_cast<BodyRecord*>(rb->native_)->teleport = true;
    }
}

void PhysicsWorld::OnPhysicsStep(float fixedDelta) {
    impl_->Step(fixedDelta);
    ++steps_;
}

Vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    if (!IsFinite(gravity)) {
        Log::Error("Physics", "refused a non-finite gravity");
        return;
    }
    if (!InRange(gravity)) {
        Log::Error("Physics", "refused a gravity beyond " + std::to_string(static_cast<int>(kPhysicsLimit)) + " m/s²");
        return;
    }
    impl_->gravity = gravity;
    impl_->dynamics->setGravity(ToBt(gravity));
    for (auto& b : impl_->bodies) b->appliedGravity = -1;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("Physics",
                   "layer collision: layer out of range (" + std::to_string(a) + ", " + std::to_string(b) + ")");
        return;
    }
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerCollides[x] |= 1u << y;
        else
            impl_->layerCollides[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->pairFilterDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ((impl_->layerCollides[a] >> b) & 1u) != 0;
}

void PhysicsWorld::SetMovingObject(SceneObject& object, bool moving) {
    if (moving)
        impl_->movingObjects.insert(&object);
    else
        impl_->movingObjects.erase(&object);
    for (auto& up : impl_->proxies) {
        bool marked = false;
        for (const Transform* t = &up->object->GetTransform(); t != nullptr; t = t->Parent())
            marked |= impl_->movingObjects.contains(&t->Owner());
        if (marked != up->markedMoving) {
            up->markedMoving = marked;
            if (marked) {
                impl_->SetRayStatic(*up, false);
                impl_->UpdateProxy(*up);
            }
        }
    }
}

}  // namespace platform
