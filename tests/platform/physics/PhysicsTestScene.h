/*
 * Builds colliders in a World and answers ray, cast and overlap queries the slow way, as a
 * reference for the physics tests. Each Add helper makes an object, places it, sets its layer,
 * fills in a new collider's fields and then announces the shape. The Brute functions walk the
 * physics world's collider list, filter it through Accepts, compute each remaining shape afresh
 * and run a single shape test on it. They keep nothing between calls, so a result depends only on
 * the arguments and the state of the world at that moment.
 */
#pragma once
// Small scene builders and a brute-force query reference for the physics tests.

#include <algorithm>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/ShapeTests.h"
#include "platform/physics/SphereCollider.h"

namespace physics_test {

using namespace platform;

// The size is given in full edge lengths, not half extents: a box at z 5 with depth 1 has its near
// face at z 4.5.
inline BoxCollider* AddBox(World& w, const Vec3& pos, const Vec3& size, const Vec3& euler = Vec3(0.0f), int layer = 0,
                           bool trigger = false, const char* name = "box") {
    SceneObject* o = w.CreateObject(name);
    o->GetTransform().SetPositionAndRotation(pos, Euler(euler));
    o->SetLayer(layer);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    // Comes after every field write, so the announced shape is the finished one and not the
    // component's defaults.
    c->ShapeChanged();
    return c;
}

inline SphereCollider* AddSphere(World& w, const Vec3& pos, float radius, int layer = 0, bool trigger = false,
                                 const char* name = "sphere") {
    SceneObject* o = w.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    o->SetLayer(layer);
    auto* c = o->AddComponent<SphereCollider>();
    c->radius = radius;
    c->isTrigger = trigger;
    c->ShapeChanged();
    return c;
}

// direction picks the capsule's long axis: 0 lays it along x, and the default 1 stands it upright.
inline CapsuleCollider* AddCapsule(World& w, const Vec3& pos, float radius, float height, int direction = 1,
                                   int layer = 0, bool trigger = false, const char* name = "capsule") {
    SceneObject* o = w.CreateObject(name);
    o->GetTransform().SetPosition(pos);
    o->SetLayer(layer);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = radius;
    c->height = height;
    c->direction = direction;
    c->isTrigger = trigger;
    c->ShapeChanged();
    return c;
}

/// A square floor of two triangles facing up, size x size, centred on pos.
inline MeshCollider* AddFloorMesh(World& w, const Vec3& pos, float size, int layer = 0) {
    SceneObject* o = w.CreateObject("floor mesh");
    o->GetTransform().SetPosition(pos);
    o->SetLayer(layer);
    auto* m = o->AddComponent<MeshCollider>();
    const float h = size * 0.5f;
    m->vertices = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    // Both triangles share the diagonal from corner 0 to corner 2 and wind so that their edge
    // cross product points to +y; reversing the order would turn the floor face down.
    m->triangles = {0, 1, 2, 0, 2, 3};
    m->ShapeChanged();
    return m;
}

struct RefHit {
    Collider* collider = nullptr;
    shapes::HitResult hit;
};

// The mask is checked first, so an empty mask rejects every collider. A trigger is turned away
// only under Ignore.
inline bool Accepts(const Collider& c, LayerMask mask, QueryTriggers triggers) {
    return mask.Contains(c.Layer()) && !(triggers == QueryTriggers::Ignore && c.isTrigger);
}

/// Every collider the ray hits, nearest first, by testing each enabled collider in turn.
inline std::vector<RefHit> BruteRay(PhysicsWorld& physics, const Vec3& origin, const Vec3& direction, float maxDistance,
                                    LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit) {
    std::vector<RefHit> out;
    // With a unit direction, maxDistance and the reported distances are both in world units,
    // whatever length the caller's vector has.
    const Vec3 d = Normalize(direction);
    for (Collider* c : physics.Colliders()) {
        if (!Accepts(*c, mask, triggers)) continue;
        WorldShape s;
        c->ComputeShape(s);
        RefHit r{c, {}};
        if (shapes::RayShape(origin, d, maxDistance, s, r.hit)) out.push_back(r);
    }
    // A stable sort leaves equal distances in collider list order: hits at 4.5, 3 and 4.5 come out
    // as second, first, third. Tests compare hits index by index, so ties need a fixed order.
    std::stable_sort(out.begin(), out.end(),
                     [](const RefHit& a, const RefHit& b) { return a.hit.distance < b.hit.distance; });
    return out;
}

/// Every collider the shape meets on its way, nearest first.
inline std::vector<RefHit> BruteCast(PhysicsWorld& physics, const shapes::QueryShape& q, const Vec3& direction,
                                     float maxDistance, LayerMask mask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Hit) {
    std::vector<RefHit> out;
    const Vec3 d = Normalize(direction);
    for (Collider* c : physics.Colliders()) {
        if (!Accepts(*c, mask, triggers)) continue;
        WorldShape s;
        c->ComputeShape(s);
        RefHit r{c, {}};
        // The query shape carries its own start position, so only the direction and length are
        // passed along.
        if (shapes::Cast(q, d, maxDistance, s, r.hit)) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RefHit& a, const RefHit& b) { return a.hit.distance < b.hit.distance; });
    return out;
}

/// Every collider the shape overlaps, in the order they were enabled.
inline std::vector<Collider*> BruteOverlap(PhysicsWorld& physics, const shapes::QueryShape& q,
                                           LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit) {
    std::vector<Collider*> out;
    // Left unsorted on purpose, since tests compare the whole list, order included.
    for (Collider* c : physics.Colliders()) {
        if (!Accepts(*c, mask, triggers)) continue;
        WorldShape s;
        c->ComputeShape(s);
        if (shapes::Overlaps(q, s)) out.push_back(c);
    }
    return out;
}

}  // namespace physics_test
