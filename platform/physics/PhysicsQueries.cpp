// The world's queries: rays through Embree at static triangles (exact tests in the callbacks) and through the
// moving tree at everything else; casts and overlaps through both collider trees with the exact tests of
// ShapeTests.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace platform {

namespace {

using Hits = std::vector<std::pair<Proxy*, shapes::HitResult>>;

// Logs which query was refused and why, then returns false, so that a validator can end with
// "return Refuse(...)" and report the failure in one step.
bool Refuse(const char* query, const char* what) {
    Log::Error("Physics", std::string(query) + ": refused a non-finite " + what);
    return false;
}

// The out-of-range twin of Refuse; the message names kPhysicsLimit, cut to whole metres, so the
// log shows the bound that was passed.
bool RefuseRange(const char* query, const char* what) {
    Log::Error("Physics", std::string(query) + ": refused an out-of-range " + what + " (beyond " +
                              std::to_string(static_cast<int>(kPhysicsLimit)) + " m)");
    return false;
}

// Tests for finite values before testing the range, so a NaN or infinite vector is reported as
// non-finite and not as out of range. At most one line is logged per vector.
bool FiniteInRange(const char* query, const Vec3& v, const char* what) {
    if (!IsFinite(v)) return Refuse(query, what);
    if (!InRange(v)) return RefuseRange(query, what);
    return true;
}

/// Checks a ray or cast's origin, direction and length. Returns false (logging non-finite input) when the query
/// cannot hit anything; otherwise gives the unit direction.
bool PrepareRay(const char* query, const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& unit) {
    if (!FiniteInRange(query, origin, "origin")) return false;
    if (!IsFinite(direction)) return Refuse(query, "direction");
    // Only NaN is refused here. An infinite length passes and means an unlimited ray.
    if (std::isnan(maxDistance)) return Refuse(query, "length");
    // A negative length is a quiet miss, not an error. Zero passes, so a ray of length 0 is still
    // cast.
    if (!(maxDistance >= 0.0f)) return false;
    // Squares in double: a component such as 1e30 would overflow a float when squared, and a tiny
    // one would vanish to zero. A direction (0, 0, 5) gives len 5 and the unit (0, 0, 1). Callers
    // rely on the unit length, since distances along the ray are then metres.
    const double len =
        std::sqrt(static_cast<double>(direction.x) * direction.x + static_cast<double>(direction.y) * direction.y +
                  static_cast<double>(direction.z) * direction.z);
    // A zero direction points nowhere, so the query misses without a log line. This also keeps the
    // division below away from zero.
    if (len < 1e-12) return false;
    unit = Vec3(glm::dvec3(direction) / len);
    return true;
}

/// PrepareRay without the log lines (they were written when the ray was cast), for recording a batch.
bool PrepareRayQuietly(const RayQuery& ray, Vec3& unit) {
    // The negated comparison also turns away a NaN length, which a plain "maxDistance < 0" would
    // let through.
    if (!InRange(ray.origin) || !IsFinite(ray.direction) || !(ray.maxDistance >= 0.0f)) return false;
    const float len = Length(ray.direction);
    if (!(len > 1e-6f)) return false;
    unit = ray.direction / len;
    return true;
}

// Accepts radii from 0 to kPhysicsLimit inclusive. The finite test comes first because NaN would
// pass both comparisons below it.
bool ValidRadius(const char* query, float radius) {
    if (!std::isfinite(radius)) return Refuse(query, "radius");
    if (radius < 0.0f) {
        Log::Error("Physics", std::string(query) + ": refused a negative radius");
        return false;
    }
    if (radius > kPhysicsLimit) return RefuseRange(query, "radius");
    return true;
}

// Fills the context that travels with an Embree call and carries the query's filters. With all
// null the query wants the nearest hit; with a list given, hits are gathered there instead. The
// pointers are only borrowed, so impl, exclude and all must outlive the call.
void InitContext(RayContext& ctx, PhysicsWorld::Impl* impl, std::uint32_t mask, bool ignoreTriggers,
                 const SceneObject* exclude, Hits* all, bool coherent = false) {
    rtcInitIntersectContext(&ctx.base);
    // Must follow rtcInitIntersectContext, which resets the flags. The hint only tells Embree that
    // the rays run close together; it affects speed, not which hits are found.
    if (coherent) ctx.base.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
    ctx.impl = impl;
    ctx.mask = mask;
    ctx.ignoreTriggers = ignoreTriggers;
    ctx.excludeUnder = exclude;
    ctx.all = all;
}

// Writes every ray field, so a reused buffer carries nothing over from an earlier query. With a
// unit direction tfar is a distance in metres. A negative maxDistance puts tfar below tnear, which
// Embree treats as an inactive ray; the batches use this for refused rays.
void InitRay(RTCRay& r, const Vec3& o, const Vec3& d, float maxDistance, std::uint32_t mask) {
    r.org_x = o.x;
    r.org_y = o.y;
    r.org_z = o.z;
    r.dir_x = d.x;
    r.dir_y = d.y;
    r.dir_z = d.z;
    r.tnear = 0.0f;
    r.tfar = maxDistance;
    r.mask = mask;
    r.time = 0.0f;
    r.flags = 0;
    r.id = 0;
}

/// Sorts nearest first and keeps one hit (the nearest) per collider.
void SortHits(Hits& hits) {
    // std::unique drops only neighbouring duplicates, so the hits of one collider are first
    // brought together, nearest in front. Take A (order 1) hit at 5 and 2 and B (order 2) hit at
    // 3: this sort gives A2, A5, B3, the erase leaves A2, B3.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        if (a.first->order != b.first->order) return a.first->order < b.first->order;
        return a.second.distance < b.second.distance;
    });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               hits.end());
    // Orders the survivors by distance, with the enable order deciding ties, so that equal
    // distances come out the same way on each run.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
        return a.first->order < b.first->order;
    });
}

// Gathers triangle numbers from a mesh's own tree. The leaf's data pointer is not an address
// there: it holds the triangle index itself, so it must never be dereferenced.
struct CollectTriangles : btDbvt::ICollide {
    explicit CollectTriangles(std::vector<int>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override {
        out.push_back(static_cast<int>(reinterpret_cast<std::uintptr_t>(leaf->data)));
    }
    std::vector<int>& out;
};

/// Entry distance of a ray into a box grown by e; infinity for a miss.
float SlabEntry(const Vec3& o, const Vec3& d, const Bounds& b, const Vec3& e) {
    // Growing the box by the query's half extents lets the moving query be treated as a ray from
    // its centre. Along +x from 0, a box from 4 to 6 grown by 1 spans 3 to 7, and the entry is 3.
    const Vec3 lo = b.Min() - e, hi = b.Max() + e;
    float t0 = 0.0f, t1 = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // Along an axis the ray barely moves on, the division could give 0/0. Such a ray either
        // stays between the two planes for its whole length or misses the box outright.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return std::numeric_limits<float>::infinity();
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], c = (hi[i] - o[i]) / d[i];
        // With a negative direction the far plane yields the smaller value, so the pair is put in
        // order before the interval is narrowed.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    // Because t0 starts at 0, a start inside the grown box gives 0, and a box wholly behind the
    // origin leaves t1 below t0 and counts as a miss.
    return t0 <= t1 ? t0 : std::numeric_limits<float>::infinity();
}

/// The sphere around a moving shape's bounds seen from a ray's origin, tested before the shape itself as
/// a tree walk tests the bounds: most rays of a fan pass by. In double: far from the origin the float
/// difference of squares would lose the shape.
struct BoundsSphere {
    // May stay null: RayDirect builds a sphere for one test only and has no need to find the shape
    // again.
    Proxy* proxy = nullptr;
    glm::dvec3 toCenter{0.0};
    // distance2 is the squared distance from the origin to the centre, reach the padded radius.
    // Both are independent of the ray's direction, which is why one sphere serves all rays from
    // the same origin.
    double distance2 = 0.0, reach = 0.0;

    static BoundsSphere Around(const Bounds& b, const Vec3& origin, Proxy* proxy = nullptr) {
        BoundsSphere s;
        s.proxy = proxy;
        s.toCenter = glm::dvec3(b.center) - glm::dvec3(origin);
        s.distance2 = glm::dot(s.toCenter, s.toCenter);
        // The half diagonal of the bounds plus 0.1 percent and 0.0001 m, so that rounding cannot
        // turn away a ray that just touches the shape. Extents (3, 4, 0) have length 5 and give
        // 5.0051.
        s.reach = glm::length(glm::dvec3(b.extents)) * 1.001 + 1e-4;
        return s;
    }
    // Needs a unit direction. A false result proves nothing about a hit; it only means that the
    // exact test has to be run.
    bool Misses(const Vec3& dir, float limit) const {
        const double along = glm::dot(toCenter, glm::dvec3(dir));
        // In turn: the sphere lies behind the origin, starts beyond the limit, or is passed at the
        // side. With the centre 10 ahead and 3 to the side, distance2 is 109 and 109 - 100 = 9;
        // for a reach of 2 that exceeds 4, so the ray misses.
        return along < -reach || along - reach > limit || distance2 - along * along > reach * reach;
    }
};

// The box around the start and end positions. The query moves in a straight line without turning,
// so every position between them lies inside too. The distance must be finite, which CastReach
// sees to for the casts.
Bounds SweptBounds(const Bounds& start, const Vec3& dir, float distance) {
    Bounds b = start;
    Bounds end = start;
    end.center += dir * distance;
    b.Encapsulate(end);
    return b;
}

}  // namespace

// ---- Shared pieces ----

bool PhysicsWorld::Impl::Accept(const Proxy& p, std::uint32_t mask, bool ignoreTriggers,
                                const SceneObject* excludeUnder) const {
    // Bit n of the mask stands for layer n. The & 31 keeps the shift within the 32 bits of the
    // mask, as a larger shift would be undefined.
    if (((mask >> (p.layer & 31)) & 1u) == 0) return false;
    if (ignoreTriggers && p.trigger) return false;
    // A null excludeUnder excludes nothing. Otherwise colliders whose transform lies under the
    // given object are left out.
    if (excludeUnder != nullptr && p.object->GetTransform().IsChildOf(excludeUnder->GetTransform())) return false;
    return true;
}

// Gathers proxies by bounding box alone, from both trees. Layers, triggers and true shapes are not
// looked at, so callers must still run Accept and an exact test on each one.
void PhysicsWorld::Impl::Candidates(const Bounds& b, std::vector<Proxy*>& out) const {
    CollectLeaves collect(out);
    const btDbvtVolume box = Volume(b);
    // An empty tree has a null root, and an empty world simply yields no candidates.
    if (staticTree.m_root != nullptr) staticTree.collideTV(staticTree.m_root, box, collect);
    if (movingTree.m_root != nullptr) movingTree.collideTV(movingTree.m_root, box, collect);
}

namespace {

/// A ray's way through the boxes of a tree (the slab test, its inverse direction worked out once).
struct RaySlabs {
    RaySlabs(const Vec3& o, const Vec3& d) : origin(o) {
        for (int i = 0; i < 3; ++i) {
            // An axis with almost no movement is marked and given inverse 0, which keeps
            // infinities out of the products in Entry. Entry must test flat before it uses the
            // inverse.
            flat[i] = std::fabs(d[i]) < 1e-12f;
            inverse[i] = flat[i] ? 0.0f : 1.0f / d[i];
        }
    }
    /// Where the ray enters the box, or infinity when it misses it within limit.
    float Entry(const btDbvtVolume& v, float limit) const {
        // Starting t1 at the limit makes a box that begins beyond it fail like any other miss. A
        // ray that starts inside the box enters at 0.
        float t0 = 0.0f, t1 = limit;
        const btVector3& lo = v.Mins();
        const btVector3& hi = v.Maxs();
        for (int i = 0; i < 3; ++i) {
            if (flat[i]) {
                if (origin[i] < lo[i] || origin[i] > hi[i]) return std::numeric_limits<float>::infinity();
                continue;
            }
            float a = (lo[i] - origin[i]) * inverse[i], c = (hi[i] - origin[i]) * inverse[i];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            // Once the interval is empty no further axis can reopen it.
            if (t0 > t1) return std::numeric_limits<float>::infinity();
        }
        return t0;
    }
    Vec3 origin, inverse;
    bool flat[3];
};

}  // namespace

bool PhysicsWorld::Impl::RayMoving(const Vec3& origin, const Vec3& dir, float limit, std::uint32_t mask,
                                   bool ignoreTriggers, const SceneObject* excludeUnder, bool anyHit, Proxy*& proxy,
                                   shapes::HitResult& hit, Hits* all) const {
    proxy = nullptr;
    // The negated comparison also stops a NaN limit, which would defeat every later comparison
    // with it.
    if (movingTree.m_root == nullptr || !(limit >= 0.0f)) return false;
    // Nearer boxes first, so that the limit falls early and the far ones are left unopened.
    const RaySlabs slabs(origin, dir);
    // Nodes still to be opened, each with the distance at which the ray enters its box. The walk
    // relies on getting an empty list here.
    auto& stack = Scratch<std::pair<const btDbvtNode*, float>>();
    const float rootEntry = slabs.Entry(movingTree.m_root->volume, limit);
    if (rootEntry <= limit) stack.emplace_back(movingTree.m_root, rootEntry);
    shapes::HitResult h;
    while (!stack.empty()) {
        const auto [node, entry] = stack.back();
        stack.pop_back();
        // The limit may have dropped since this node was pushed. A box entered exactly at the
        // limit is still opened, because a shape there could tie with the present hit and win by
        // its enable order.
        if (entry > limit) continue;
        if (node->isinternal()) {
            const float e0 = slabs.Entry(node->childs[0]->volume, limit);
            const float e1 = slabs.Entry(node->childs[1]->volume, limit);
            const bool firstNearer = e0 <= e1;
            const float farEntry = firstNearer ? e1 : e0, nearEntry = firstNearer ? e0 : e1;
            // The farther child is pushed first so that the nearer one is popped next. Reversing
            // the two would keep the result but lose the early drop of the limit.
            if (farEntry <= limit) stack.emplace_back(node->childs[firstNearer ? 1 : 0], farEntry);
            if (nearEntry <= limit) stack.emplace_back(node->childs[firstNearer ? 0 : 1], nearEntry);
            continue;
        }
        Proxy* p = static_cast<Proxy*>(node->data);
        if (!Accept(*p, mask, ignoreTriggers, excludeUnder)) continue;
        // A negative distance is treated as no hit even when RayShape reports one.
        if (!shapes::RayShape(origin, dir, limit, p->shape, h) || h.distance < 0.0f) continue;
        // When collecting, the limit is left alone and proxy stays null, so every accepted shape
        // within the full length is added, in tree order. The caller has to sort.
        if (all != nullptr) {
            all->emplace_back(p, h);
            continue;
        }
        // The nearest; at equal distance the one enabled first.
        if (proxy != nullptr && (h.distance > hit.distance || (h.distance == hit.distance && p->order > proxy->order)))
            continue;
        proxy = p;
        hit = h;
        if (anyHit) return true;
        // Shortening the limit prunes the rest of the walk: after a hit at 4, a box entered at 5
        // is skipped without being opened.
        limit = h.distance;
    }
    // When collecting, the result tells whether the list holds anything at all, including hits
    // that were already in it before this call.
    return all != nullptr ? !all->empty() : proxy != nullptr;
}

// Copies as many hits as fit. Since RayAll and CastAll sort first, the nearest are kept: five hits
// into three slots give the three nearest and return 3. Slots past the returned count are not
// touched.
int PhysicsWorld::Impl::FillHits(const Hits& hits, std::span<RaycastHit> results) const {
    const std::size_t n = std::min(hits.size(), results.size());
    for (std::size_t i = 0; i < n; ++i) results[i] = MakeHit(*hits[i].first, hits[i].second);
    return static_cast<int>(n);
}

RaycastHit PhysicsWorld::Impl::MakeHit(Proxy& p, const shapes::HitResult& h) const {
    RaycastHit r;
    r.point = h.point;
    r.normal = h.normal;
    r.distance = h.distance;
    r.collider = p.collider;
    r.isTrigger = p.trigger;
    // A collider without a rigid body has no body entry, so the reported body is null and callers
    // must expect that.
    r.body = p.body ? p.body->body : nullptr;
    r.object = p.object;
    r.triangleIndex = h.triangle;
    return r;
}

// Touching counts as overlapping. Shapes other than meshes are tested whole; for a mesh its
// triangle tree picks the triangles near the query's bounds and each is measured, stopping at the
// first one at distance zero or less. The bounds go in as they are, so the tree must hold its
// boxes in the same space as the query.
bool PhysicsWorld::Impl::OverlapsProxy(const shapes::QueryShape& q, const Proxy& p) const {
    if (p.shape.kind != ColliderShape::Mesh) return shapes::Overlaps(q, p.shape);
    // A mesh without triangles has nothing to touch.
    if (!p.triangleTree || p.triangleTree->m_root == nullptr) return false;
    std::vector<int> tris;
    CollectTriangles collect(tris);
    p.triangleTree->collideTV(p.triangleTree->m_root, Volume(q.ComputeBounds()), collect);
    for (int t : tris)
        if (shapes::Distance(q, p.shape, t) <= 0.0f) return true;
    return false;
}

bool PhysicsWorld::Impl::CastProxy(const shapes::QueryShape& q, const Vec3& dir, float maxDistance, const Proxy& p,
                                   shapes::HitResult& hit) const {
    // The part number -1 stands for the shape as a whole; a mesh is cast against one triangle at a
    // time.
    if (p.shape.kind != ColliderShape::Mesh) return shapes::CastPart(q, dir, maxDistance, p.shape, -1, hit);
    if (!p.triangleTree || p.triangleTree->m_root == nullptr) return false;
    // Touching any of its triangles at the start leaves the whole mesh out, as for the other shapes.
    if (OverlapsProxy(q, p)) return false;
    std::vector<int> tris;
    CollectTriangles collect(tris);
    p.triangleTree->collideTV(p.triangleTree->m_root, Volume(SweptBounds(q.ComputeBounds(), dir, maxDistance)),
                              collect);
    // The tree gives the triangles in no useful order. Sorted, with the strict comparison below,
    // the lowest triangle index wins when several are hit at the same distance, as on a shared
    // edge.
    std::sort(tris.begin(), tris.end());
    bool any = false;
    float limit = maxDistance;
    shapes::HitResult h;
    for (int t : tris) {
        if (shapes::CastPart(q, dir, limit, p.shape, t, h) && (!any || h.distance < hit.distance)) {
            hit = h;
            // Each hit shortens the cast for the remaining triangles, so later ones have to be
            // nearer to matter.
            limit = h.distance;
            any = true;
        }
    }
    return any;
}

// ---- Rays ----

bool PhysicsWorld::Impl::RayDirect(const Proxy& p, const Vec3& origin, const Vec3& dir, float limit,
                                   bool ignoreTriggers, const SceneObject* excludeUnder, shapes::HitResult& hit) const {
    // As the moving scene's callbacks test it (the mask was applied when the shapes were chosen); a hit at the
    // limit itself does not replace the one that set it.
    if ((ignoreTriggers && p.trigger) ||
        (excludeUnder != nullptr && p.object->GetTransform().IsChildOf(excludeUnder->GetTransform())))
        return false;
    // A few multiplications spare the exact shape test for most shapes. It may only reject; a ray
    // that reaches the sphere still has to hit the shape.
    if (BoundsSphere::Around(p.bounds, origin).Misses(dir, limit)) return false;
    // hit can be written even when the result is false, so callers pass a local result and copy it
    // only on success.
    if (!shapes::RayShape(origin, dir, limit, p.shape, hit) || hit.distance < 0.0f) return false;
    return true;
}

// Tells whether a point lies in a solid static box; the ray queries use it to choose between the
// fast and the filtered box scene. A zero-sized volume picks the candidates from the static tree,
// and each is then tested exactly.
bool PhysicsWorld::Impl::InsideStaticBox(const Vec3& point) const {
    if (staticTree.m_root == nullptr) return false;
    // Slot 3 is also what the ray queries use for their list of direct shapes. They must therefore
    // fetch that list after this call, not before.
    auto& cands = Scratch<Proxy*>(3);
    CollectLeaves collect(cands);
    staticTree.collideTV(staticTree.m_root, Volume(Bounds(point, Vec3(0.0f))), collect);
    for (const Proxy* p : cands) {
        if (!p->rayStatic || p->trigger || p->shape.kind != ColliderShape::Box) continue;
        // Turns the point into the box's own frame, where the test is a plain comparison per axis.
        // For an unrotated box at (5, 0, 0) the point (5.5, 0, 0) becomes (0.5, 0, 0), inside half
        // extents of 1. A point exactly on a face counts as inside.
        const Vec3 local = Inverse(p->shape.rotation) * (point - p->shape.center);
        const Vec3& h = p->shape.halfExtents;
        if (std::fabs(local.x) <= h.x && std::fabs(local.y) <= h.y && std::fabs(local.z) <= h.z) return true;
    }
    return false;
}

namespace {

/// Reads the hit of one static pass (the geometry id is reset for the next pass).
bool TakeStaticHit(const PhysicsWorld::Impl& m, int scene, RTCRayHit& rh, const Vec3& origin, Proxy*& proxy,
                   shapes::HitResult& hit) {
    // No new hit in this pass: proxy and hit keep what an earlier pass left, which is how the
    // passes build on each other.
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return false;
    // Geometry ids belong to one scene, so the lookup needs the number of the scene that was just
    // traced.
    proxy = m.staticByGeometry[scene].at(rh.hit.geomID);
    // Three vertices are stored per triangle: primitive 4 starts at vertex 12 and uses 12, 13 and
    // 14.
    const Vec3* t = &proxy->rayTriangles[rh.hit.primID * 3];
    hit.distance = rh.ray.tfar;
    hit.point = origin + Vec3(rh.ray.dir_x, rh.ray.dir_y, rh.ray.dir_z) * rh.ray.tfar;
    // The normal follows the winding of the triangle's vertices and does not depend on the side
    // the ray came from.
    hit.normal = Normalize(Cross(t[1] - t[0], t[2] - t[0]));
    // Boxes and other shapes are traced as triangles too, but a triangle number has a meaning for
    // callers only on a mesh.
    hit.triangle = proxy->shape.kind == ColliderShape::Mesh ? static_cast<int>(rh.hit.primID) : -1;
    // Left in place, the id would be read as a fresh hit after the next pass and looked up in the
    // wrong scene. tfar is deliberately not reset: its shortened value makes the next pass report
    // nearer hits only.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    return true;
}

/// Which rays of a batch start inside a solid static box; consecutive rays from one origin are tested once.
int MarkInside(const PhysicsWorld::Impl& m, std::span<const RayQuery> rays, std::vector<std::uint8_t>& inside) {
    // Sizes the flags to the batch before any early return, since PassFor reads one for each ray.
    inside.assign(rays.size(), 0);
    if (m.staticCount[PhysicsWorld::Impl::kFastBoxes] == 0) return 0;
    int count = 0;
    // NaN equals nothing, itself included, so the first ray is always tested.
    Vec3 last{std::numeric_limits<float>::quiet_NaN()};
    bool lastInside = false;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        if (!(rays[i].origin == last)) {
            last = rays[i].origin;
            // The finite test comes first to keep a refused ray's NaN or infinite origin out of
            // the tree walk.
            lastInside = IsFinite(last) && m.InsideStaticBox(last);
        }
        inside[i] = lastInside ? 1 : 0;
        count += inside[i];
    }
    return count;
}

// These two overloads let the batch templates below work on both kinds of buffer: RTCRayHit for
// nearest hits and RTCRay for plain blocked-or-not tests.
RTCRay& RayOf(RTCRayHit& r) { return r.ray; }
RTCRay& RayOf(RTCRay& r) { return r; }

/// The moving shapes of a batch tested directly, for each ray still open: found(i, proxy, hit) gets the nearest
/// hit (the first in enable order among equals), within the ray's reach as the static scenes left it.
template <class R, class F>
void DirectBatch(const std::vector<Proxy*>& shapesToTest, std::vector<R>& rays, bool ignoreTriggers, F&& found) {
    // The list comes already chosen by the mask, so only triggers are filtered here. The rays
    // themselves are not changed by this function; found decides what to do with a hit.
    if (shapesToTest.empty()) return;
    // The rays of a fan share their origin: the way to each shape's bounds is worked out once per origin.
    auto& near = Scratch<BoundsSphere>();
    Vec3 lastOrigin{std::numeric_limits<float>::quiet_NaN()};
    shapes::HitResult h, best;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        RTCRay& r = RayOf(rays[i]);
        if (!(r.tfar >= r.tnear)) continue;  // sat out, refused or already blocked
        const Vec3 org{r.org_x, r.org_y, r.org_z}, dir{r.dir_x, r.dir_y, r.dir_z};
        // A new origin rebuilds all the spheres, so the saving depends on rays of one origin
        // standing next to each other in the batch.
        if (!(org == lastOrigin)) {
            lastOrigin = org;
            near.clear();
            for (Proxy* p : shapesToTest)
                if (!(ignoreTriggers && p->trigger)) near.push_back(BoundsSphere::Around(p->bounds, org, p));
        }
        float limit = r.tfar;
        Proxy* nearest = nullptr;
        for (const BoundsSphere& s : near) {
            if (s.Misses(dir, limit)) continue;
            // The strict comparison keeps the earlier shape in the list when two are equally near,
            // so the enable order holds only if the list arrives in that order.
            if (shapes::RayShape(org, dir, limit, s.proxy->shape, h) && h.distance >= 0.0f &&
                (nearest == nullptr || h.distance < limit)) {
                nearest = s.proxy;
                best = h;
                limit = h.distance;
            }
        }
        if (nearest != nullptr) found(i, *nearest, best);
    }
}

/// The moving shapes of a batch that the mask sees, for each ray still open, when there are too many to test
/// directly: for each run of rays from one origin the moving tree gives the shapes within the run's reach, nearest
/// bounds first, and each ray stops at the first whose bounds lie beyond its nearest hit so far. found(i, proxy,
/// hit) gets the nearest hit (the first enabled among equals), or the first one met when anyHit.
template <class R, class F>
void NearBatch(const PhysicsWorld::Impl& m, std::vector<R>& rays, std::uint32_t mask, bool ignoreTriggers, bool anyHit,
               F&& found) {
    if (m.movingTree.m_root == nullptr) return;
    struct Near {
        BoundsSphere sphere;
        double entry;  ///< no hit on the shape can be nearer than this
    };
    auto& near = Scratch<Near>();
    auto& leaves = Scratch<Proxy*>(2);
    shapes::HitResult h, best;
    // Zero makes the first ray start a run; from then on a new one begins when i reaches the end
    // of the last.
    std::size_t runEnd = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        RTCRay& r = RayOf(rays[i]);
        const Vec3 org{r.org_x, r.org_y, r.org_z}, dir{r.dir_x, r.dir_y, r.dir_z};
        if (i >= runEnd) {
            // The run of rays from this origin, and how far its open rays reach.
            float reach = 0.0f;
            runEnd = i;
            while (runEnd < rays.size()) {
                const RTCRay& q = RayOf(rays[runEnd]);
                if (!(Vec3(q.org_x, q.org_y, q.org_z) == org)) break;
                // Only open rays extend the reach, so refused or blocked ones do not widen the
                // search. Rays with tfar 10, 4 and -1 give a reach of 10, and the tree is asked
                // for a cube of 10 m to each side of the origin.
                if (q.tfar >= q.tnear) reach = std::max(reach, q.tfar);
                ++runEnd;
            }
            near.clear();
            leaves.clear();
            CollectLeaves collect(leaves);
            m.movingTree.collideTV(m.movingTree.m_root, Volume(Bounds(org, Vec3(reach))), collect);
            for (Proxy* p : leaves) {
                // The mask is applied once per run here, not once per ray, as are the triggers.
                if (!m.Accept(*p, mask, ignoreTriggers, nullptr)) continue;
                const BoundsSphere s = BoundsSphere::Around(p->bounds, org, p);
                // The distance to the sphere's near side in any direction; negative when the
                // origin lies inside the sphere. A centre 12 away with a reach of 2 gives 10.
                near.push_back({s, std::sqrt(s.distance2) - s.reach});
            }
            std::sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
                return a.entry != b.entry ? a.entry < b.entry : a.sphere.proxy->order < b.sphere.proxy->order;
            });
        }
        if (!(r.tfar >= r.tnear)) continue;  // sat out, refused or already blocked
        float limit = r.tfar;
        Proxy* nearest = nullptr;
        for (const Near& n : near) {
            // The list is sorted by entry, so every later shape starts beyond the limit as well. A
            // ray with a hit at 8 stops at the first shape whose entry is 10.
            if (n.entry > limit) break;
            if (n.sphere.Misses(dir, limit)) continue;
            Proxy* p = n.sphere.proxy;
            if (!shapes::RayShape(org, dir, limit, p->shape, h) || h.distance < 0.0f) continue;
            // Shapes come in order of their bounds, not of enabling, so a tie has to be settled by
            // order explicitly.
            if (nearest != nullptr &&
                (h.distance > best.distance || (h.distance == best.distance && p->order > nearest->order)))
                continue;
            nearest = p;
            best = h;
            limit = h.distance;
            // Any hit will do for a blocked-or-not query, so the remaining shapes are skipped.
            if (anyHit) break;
        }
        if (nearest != nullptr) found(i, *nearest, best);
    }
}

/// Runs one stream pass on the rays whose flag equals want; the others sit out (their tfar is kept aside).
template <class R, class F>
void PassFor(std::vector<R>& rays, const std::vector<std::uint8_t>& flags, std::uint8_t want, F&& run) {
    // Needs one flag for each ray. With flags 0, 1, 0 and want 0, the middle ray is switched off
    // during run and gets its old length back afterwards.
    auto& saved = Scratch<float>(1);
    saved.resize(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i) {
        auto& ray = [&]() -> RTCRay& {
            if constexpr (std::is_same_v<R, RTCRayHit>)
                return rays[i].ray;
            else
                return rays[i];
        }();
        // The value saved may itself mark a refused or blocked ray, and it comes back unchanged,
        // so sitting out never reopens a ray.
        saved[i] = ray.tfar;
        if (flags[i] != want) ray.tfar = -1.0f;  // tnear 0 > tfar: inactive
    }
    run();
    for (std::size_t i = 0; i < rays.size(); ++i) {
        auto& ray = [&]() -> RTCRay& {
            if constexpr (std::is_same_v<R, RTCRayHit>)
                return rays[i].ray;
            else
                return rays[i];
        }();
        // Only the rays that sat out are restored. Those that ran keep the tfar Embree wrote, as
        // it holds their hit distance or the mark of a blocked ray.
        if (flags[i] != want) ray.tfar = saved[i];
    }
}

}  // namespace

bool PhysicsWorld::Impl::RayNearest(const Vec3& origin, const Vec3& dir, float maxDistance, std::uint32_t mask,
                                    bool ignoreTriggers, const SceneObject* excludeUnder, Proxy*& proxy,
                                    shapes::HitResult& hit) {
    // The scenes and trees have to be current before anything below reads them. The mask goes
    // along so that Sync knows which layers the ray can see.
    Sync(true, mask);
    RayContext ctx;
    InitContext(ctx, this, mask, ignoreTriggers, excludeUnder, nullptr);
    RTCRayHit rh;
    InitRay(rh.ray, origin, dir, maxDistance, mask);
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    // Cleared up front because the static passes write proxy only on a hit, and the result is
    // judged by it.
    proxy = nullptr;
    // Both box scenes hold the same layers: when the mask sees none of them, where the ray starts is moot.
    const int boxes = excludeUnder != nullptr || (StaticSceneMayHit(kFastBoxes, mask) && InsideStaticBox(origin))
                          ? kFilteredBoxes
                          : kFastBoxes;
    // Both passes share one ray. A hit in the first shortens rh.ray.tfar, so the second can only
    // replace it with a nearer one: after a box at 6, other static geometry counts only within 6.
    for (int k : {boxes, static_cast<int>(kFilteredOther)}) {
        if (!StaticSceneMayHit(k, mask)) continue;
        rtcIntersect1(staticScenes[k], &ctx.base, &rh);
        TakeStaticHit(*this, k, rh, origin, proxy, hit);
    }
    auto& direct = Scratch<Proxy*>(3);
    // DirectDynamicShapes decides between two routes to the same answer: testing a list of shapes
    // one by one, or walking the moving tree.
    if (DirectDynamicShapes(mask, direct)) {
        // Starts from what the static passes left, so a moving shape behind a static hit is not
        // considered.
        float limit = rh.ray.tfar;
        bool found = false;
        shapes::HitResult h;
        for (Proxy* p : direct) {
            // The first hit within reach is taken and later ones must be strictly nearer, so on
            // equal distance the shape earlier in the list stays.
            if (RayDirect(*p, origin, dir, limit, ignoreTriggers, excludeUnder, h) && (!found || h.distance < limit)) {
                found = true;
                proxy = p;
                hit = h;
                limit = h.distance;
            }
        }
    } else {
        Proxy* moving = nullptr;
        shapes::HitResult h;
        // A local proxy receives the result because RayMoving clears it at the start, which would
        // otherwise wipe out the static hit on a miss.
        if (RayMoving(origin, dir, rh.ray.tfar, mask, ignoreTriggers, excludeUnder, false, moving, h)) {
            proxy = moving;
            hit = h;
        }
    }
    return proxy != nullptr;
}

// Collects each hit along the whole ray into out, then sorts. Unlike RayNearest, no pass shortens
// the ray for the next. Static hits arrive through the list handed over in the context, so rh is
// not read after the trace.
void PhysicsWorld::Impl::RayAll(const Vec3& origin, const Vec3& dir, float maxDistance, std::uint32_t mask,
                                bool ignoreTriggers, Hits& out) {
    Sync(true, mask);
    RayContext ctx;
    InitContext(ctx, this, mask, ignoreTriggers, nullptr, &out);
    RTCRayHit rh;
    for (int k : {static_cast<int>(kFilteredBoxes), static_cast<int>(kFilteredOther)}) {
        if (!StaticSceneMayHit(k, mask)) continue;
        // Set up anew for each scene, so both are traced over the full length whatever the last
        // trace did to the ray.
        InitRay(rh.ray, origin, dir, maxDistance, mask);
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(staticScenes[k], &ctx.base, &rh);
    }
    InitRay(rh.ray, origin, dir, maxDistance, mask);
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    auto& direct = Scratch<Proxy*>(3);
    if (DirectDynamicShapes(mask, direct)) {
        shapes::HitResult h;
        for (Proxy* p : direct)
            if (RayDirect(*p, origin, dir, maxDistance, ignoreTriggers, nullptr, h)) out.emplace_back(p, h);
    } else {
        Proxy* unused = nullptr;
        shapes::HitResult h;
        RayMoving(origin, dir, maxDistance, mask, ignoreTriggers, nullptr, false, unused, h, &out);
    }
    // One collider can be hit by a ray in several triangles; this leaves its nearest hit and puts
    // the list in order.
    SortHits(out);
}

// Switching off also discards the rays recorded so far; switching on leaves the list as it is.
void PhysicsWorld::SetRayRecording(bool on) {
    recordRays_ = on;
    if (!on) debugRays_ = {};
}

void PhysicsWorld::RecordRay(const Vec3& origin, const Vec3& unitDirection, float maxDistance,
                             const RaycastHit* nearest, bool hit) {
    // Once the list is full further rays are dropped, which keeps its size bounded while recording
    // stays on.
    if (debugRays_.size() >= kMaxDebugRays) return;
    // The line ends at the hit if one is given, otherwise at the ray's length but no more than
    // kDebugRayLength. Without that cap an unlimited ray would end at infinity.
    const Vec3 end = nearest != nullptr && nearest->Hit()
                         ? nearest->point
                         : origin + unitDirection * std::min(maxDistance, kDebugRayLength);
    debugRays_.push_back(DebugRay{origin, end, hit});
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    // Reset before any check, so a refused or missing ray leaves an empty hit and never the
    // caller's old one.
    hit = RaycastHit{};
    Vec3 d;
    if (!PrepareRay("Raycast", origin, direction, maxDistance, d)) return false;
    Proxy* p = nullptr;
    shapes::HitResult h;
    const bool found =
        impl_->RayNearest(origin, d, maxDistance, mask.value, triggers == QueryTriggers::Ignore, nullptr, p, h);
    if (found) hit = impl_->MakeHit(*p, h);
    if (recordRays_) RecordRay(origin, d, maxDistance, &hit, found);
    return found;
}

// Returns one hit for each collider, nearest first. A refused ray gives an empty list, the same as
// a miss.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 d;
    if (!PrepareRay("RaycastAll", origin, direction, maxDistance, d)) return out;
    Hits hits;
    impl_->RayAll(origin, d, maxDistance, mask.value, triggers == QueryTriggers::Ignore, hits);
    out.reserve(hits.size());
    for (auto& [p, h] : hits) out.push_back(impl_->MakeHit(*p, h));
    if (recordRays_) RecordRay(origin, d, maxDistance, nullptr, !out.empty());
    return out;
}

int PhysicsWorld::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                                  float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // With no room for results nothing is checked or logged, and no ray is cast.
    if (results.empty()) return 0;
    Vec3 d;
    if (!PrepareRay("RaycastNonAlloc", origin, direction, maxDistance, d)) return 0;
    // A reused buffer in place of a new vector, which is the point of this variant. Its content is
    // valid only until the slot is next used.
    Hits& hits = Scratch<std::pair<Proxy*, shapes::HitResult>>();
    impl_->RayAll(origin, d, maxDistance, mask.value, triggers == QueryTriggers::Ignore, hits);
    const int n = impl_->FillHits(hits, results);
    if (recordRays_) RecordRay(origin, d, maxDistance, nullptr, n > 0);
    return n;
}

bool PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask,
                            QueryTriggers triggers) {
    hit = RaycastHit{};
    // Both ends are checked here so that the log names Linecast and the end at fault; Raycast sees
    // only the difference of the two.
    if (!FiniteInRange("Linecast", start, "start") || !FiniteInRange("Linecast", end, "end")) return false;
    const Vec3 delta = end - start;
    // The difference serves as direction and its length as reach: from (1, 0, 0) to (1, 0, 4) the
    // ray runs along (0, 0, 4) for 4 m. Equal ends give a zero direction and thus a miss.
    return Raycast(start, delta, hit, Length(delta), mask, triggers);
}

int PhysicsWorld::RaycastBatch(std::span<const RayQuery> rays, std::span<RaycastHit> hits, LayerMask mask,
                               QueryTriggers triggers) {
    // Refuses the whole batch instead of casting part of it. The caller's buffer is left as it was
    // in this case.
    if (hits.size() < rays.size()) {
        Log::Error("Physics", "RaycastBatch: the result buffer is shorter than the ray list; nothing was cast");
        return 0;
    }
    Impl& m = *impl_;
    // One Sync serves the whole batch, so all its rays see the same state of the world.
    m.Sync(true, mask.value);
    const std::size_t n = rays.size();
    auto& rh = Scratch<RTCRayHit>();
    auto& inside = Scratch<std::uint8_t>();
    rh.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 d{0.0f};
        const bool ok = PrepareRay("RaycastBatch", rays[i].origin, rays[i].direction, rays[i].maxDistance, d);
        // A refused ray sits out at the origin: Embree must never see its values.
        InitRay(rh[i].ray, ok ? rays[i].origin : Vec3(0.0f), d, ok ? rays[i].maxDistance : -1.0f, mask.value);
        rh[i].hit.geomID = RTC_INVALID_GEOMETRY_ID;
        hits[i] = RaycastHit{};
    }
    // When the fast boxes are out of the mask's sight, inside stays unfilled. That is fine as long
    // as it is read only for a count above zero, as below.
    const int insideCount = m.StaticSceneMayHit(Impl::kFastBoxes, mask.value) ? MarkInside(m, rays, inside) : 0;
    RayContext ctx;
    InitContext(ctx, &m, mask.value, triggers == QueryTriggers::Ignore, nullptr, nullptr, true);
    const auto count = static_cast<unsigned>(n);
    Proxy* p = nullptr;
    shapes::HitResult h;
    // Can run over all rays after each pass: those that sat out or missed have an invalid geometry
    // id and keep their entry. An entry is overwritten only by a nearer hit, since tfar has shrunk
    // in the meantime.
    auto take = [&](int scene) {
        for (std::size_t i = 0; i < n; ++i)
            if (TakeStaticHit(m, scene, rh[i], rays[i].origin, p, h)) hits[i] = m.MakeHit(*p, h);
    };
    if (m.StaticSceneMayHit(Impl::kFastBoxes, mask.value)) {
        auto run = [&] {
            rtcIntersect1M(m.staticScenes[Impl::kFastBoxes], &ctx.base, rh.data(), count, sizeof(RTCRayHit));
        };
        // Rays that start inside a solid box must skip the fast scene. When there are none, the
        // saving and restoring of lengths is spared.
        if (insideCount > 0)
            PassFor(rh, inside, 0, run);
        else
            run();
        take(Impl::kFastBoxes);
    }
    // The rays held back above get their box pass here, through the filtered scene, so each ray
    // goes through exactly one of the two box scenes.
    if (insideCount > 0 && m.StaticSceneMayHit(Impl::kFilteredBoxes, mask.value)) {
        PassFor(rh, inside, 1, [&] {
            rtcIntersect1M(m.staticScenes[Impl::kFilteredBoxes], &ctx.base, rh.data(), count, sizeof(RTCRayHit));
        });
        take(Impl::kFilteredBoxes);
    }
    if (m.StaticSceneMayHit(Impl::kFilteredOther, mask.value)) {
        rtcIntersect1M(m.staticScenes[Impl::kFilteredOther], &ctx.base, rh.data(), count, sizeof(RTCRayHit));
        take(Impl::kFilteredOther);
    }
    // Comes after the static passes so that each ray's tfar already holds its static hit, and
    // moving shapes need testing only up to there.
    auto& direct = Scratch<Proxy*>(3);
    if (m.DirectDynamicShapes(mask.value, direct)) {
        DirectBatch(direct, rh, triggers == QueryTriggers::Ignore,
                    [&](std::size_t i, Proxy& q, const shapes::HitResult& dh) { hits[i] = m.MakeHit(q, dh); });
    } else {
        NearBatch(m, rh, mask.value, triggers == QueryTriggers::Ignore, false,
                  [&](std::size_t i, Proxy& q, const shapes::HitResult& mh) { hits[i] = m.MakeHit(q, mh); });
    }
    int hitCount = 0;
    for (std::size_t i = 0; i < n; ++i) hitCount += hits[i].Hit() ? 1 : 0;
    // Uses the caller's rays, not the Embree ones, whose tfar has been shortened by now. Refused
    // rays are left out.
    if (recordRays_) {
        for (std::size_t i = 0; i < n; ++i) {
            Vec3 d{0.0f};
            if (PrepareRayQuietly(rays[i], d))
                RecordRay(rays[i].origin, d, rays[i].maxDistance, &hits[i], hits[i].Hit());
        }
    }
    return hitCount;
}

// Tells for each ray only whether something blocks it, by the same passes as RaycastBatch. Embree
// marks a blocked ray by setting its tfar to minus infinity; that mark carries through all passes,
// switches the ray off in later ones and is read at the end.
int PhysicsWorld::RaycastBatchAny(std::span<const RayQuery> rays, std::span<std::uint8_t> hitFlags, LayerMask mask,
                                  QueryTriggers triggers) {
    if (hitFlags.size() < rays.size()) {
        Log::Error("Physics", "RaycastBatchAny: the result buffer is shorter than the ray list; nothing was cast");
        return 0;
    }
    Impl& m = *impl_;
    m.Sync(true, mask.value);
    const std::size_t n = rays.size();
    auto& rs = Scratch<RTCRay>();
    auto& inside = Scratch<std::uint8_t>();
    rs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 d{0.0f};
        const bool ok = PrepareRay("RaycastBatchAny", rays[i].origin, rays[i].direction, rays[i].maxDistance, d);
        // A refused ray gets tfar -1: inactive, yet distinct from the minus infinity of a blocked
        // one, so it ends up with flag 0.
        InitRay(rs[i], ok ? rays[i].origin : Vec3(0.0f), d, ok ? rays[i].maxDistance : -1.0f, mask.value);
    }
    const int insideCount = m.StaticSceneMayHit(Impl::kFastBoxes, mask.value) ? MarkInside(m, rays, inside) : 0;
    RayContext ctx;
    InitContext(ctx, &m, mask.value, triggers == QueryTriggers::Ignore, nullptr, nullptr, true);
    const auto count = static_cast<unsigned>(n);
    if (m.StaticSceneMayHit(Impl::kFastBoxes, mask.value)) {
        auto run = [&] {
            rtcOccluded1M(m.staticScenes[Impl::kFastBoxes], &ctx.base, rs.data(), count, sizeof(RTCRay));
        };
        if (insideCount > 0)
            PassFor(rs, inside, 0, run);
        else
            run();
    }
    if (insideCount > 0 && m.StaticSceneMayHit(Impl::kFilteredBoxes, mask.value)) {
        PassFor(rs, inside, 1, [&] {
            rtcOccluded1M(m.staticScenes[Impl::kFilteredBoxes], &ctx.base, rs.data(), count, sizeof(RTCRay));
        });
    }
    if (m.StaticSceneMayHit(Impl::kFilteredOther, mask.value))
        rtcOccluded1M(m.staticScenes[Impl::kFilteredOther], &ctx.base, rs.data(), count, sizeof(RTCRay));
    auto& direct = Scratch<Proxy*>(3);
    if (m.DirectDynamicShapes(mask.value, direct)) {
        DirectBatch(direct, rs, triggers == QueryTriggers::Ignore,
                    [&](std::size_t i, Proxy&, const shapes::HitResult&) {
                        // Writes the same mark that Embree uses, so the count below need not know
                        // what blocked the ray.
                        rs[i].tfar = -std::numeric_limits<float>::infinity();
                    });
    } else {
        // Only the rays still open go on to the moving shapes.
        NearBatch(m, rs, mask.value, triggers == QueryTriggers::Ignore, true,
                  [&](std::size_t i, Proxy&, const shapes::HitResult&) {
                      rs[i].tfar = -std::numeric_limits<float>::infinity();
                  });
    }
    int hitCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Every flag is written, so the caller need not clear the buffer. A ray with tfar 10 or -1
        // gives 0, one with minus infinity gives 1.
        hitFlags[i] = rs[i].tfar == -std::numeric_limits<float>::infinity() ? 1 : 0;
        hitCount += hitFlags[i];
    }
    if (recordRays_) {
        for (std::size_t i = 0; i < n; ++i) {
            Vec3 d{0.0f};
            if (PrepareRayQuietly(rays[i], d))
                RecordRay(rays[i].origin, d, rays[i].maxDistance, nullptr, hitFlags[i] != 0);
        }
    }
    return hitCount;
}

// ---- Casts ----

float PhysicsWorld::Impl::CastReach(const Bounds& start, float maxDistance) const {
    // Nothing lies further than the far side of the collider tree; this also keeps a huge or unlimited length
    // from overflowing the swept bounds.
    btDbvtVolume all = (staticTree.m_root != nullptr ? staticTree : movingTree).m_root->volume;
    if (staticTree.m_root != nullptr && movingTree.m_root != nullptr) Merge(all, movingTree.m_root->volume, all);
    const Bounds world = Bounds::FromMinMax(FromBt(all.Mins()), FromBt(all.Maxs()));
    // The world's diagonal, the way from the query to the world's centre and the query's own half
    // diagonal, added up. With 10, 5 and 1 an unlimited cast is cut to 16 m, while one of 3 m
    // stays at 3.
    const float reach = Length(world.Size()) + Length(start.center - world.center) + Length(start.extents);
    return std::min(maxDistance, reach);
}

// Does not call Sync itself, unlike CastAll: the caller must have done so, as SphereCast, BoxCast
// and CapsuleCast do just before.
bool PhysicsWorld::Impl::CastNearest(const shapes::QueryShape& q, const Vec3& dir, float maxDistance,
                                     std::uint32_t mask, bool ignoreTriggers, const SceneObject* excludeUnder,
                                     Proxy*& proxy, shapes::HitResult& hit) {
    proxy = nullptr;
    if (staticTree.m_root == nullptr && movingTree.m_root == nullptr) return false;
    const Bounds start = q.ComputeBounds();
    const float reach = CastReach(start, maxDistance);
    float limit = reach;
    auto& cands = Scratch<Proxy*>(1);
    Candidates(SweptBounds(start, dir, limit), cands);
    auto& order = Scratch<std::pair<float, Proxy*>>(1);
    for (Proxy* p : cands) {
        if (!Accept(*p, mask, ignoreTriggers, excludeUnder)) continue;
        // The earliest distance at which the query's bounds can meet the shape's bounds. The exact
        // hit cannot be nearer, which is what allows the loop below to stop early.
        const float entry = SlabEntry(start.center, dir, p->bounds, start.extents);
        if (entry <= limit) order.emplace_back(entry, p);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->order < b.second->order;
    });
    shapes::HitResult h;
    for (const auto& [entry, p] : order) {
        // The list is sorted by entry, so nothing from here on can beat the hit. After one at 3,
        // an entry of 3.5 ends the search; an entry of exactly 3 is still tried for the sake of a
        // tie.
        if (proxy != nullptr && entry > hit.distance) break;
        if (CastProxy(q, dir, limit, *p, h) && (proxy == nullptr || h.distance < hit.distance ||
                                                (h.distance == hit.distance && p->order < proxy->order))) {
            hit = h;
            proxy = p;
            limit = h.distance;
        }
    }
    return proxy != nullptr;
}

void PhysicsWorld::Impl::CastAll(const shapes::QueryShape& q, const Vec3& dir, float maxDistance, std::uint32_t mask,
                                 bool ignoreTriggers, Hits& out) {
    Sync(false);
    if (staticTree.m_root == nullptr && movingTree.m_root == nullptr) return;
    const Bounds start = q.ComputeBounds();
    // The limit stays fixed through the loop, since every shape on the way is wanted and not just
    // the nearest.
    const float limit = CastReach(start, maxDistance);
    auto& cands = Scratch<Proxy*>(1);
    Candidates(SweptBounds(start, dir, limit), cands);
    shapes::HitResult h;
    for (Proxy* p : cands) {
        if (!Accept(*p, mask, ignoreTriggers, nullptr)) continue;
        if (CastProxy(q, dir, limit, *p, h)) out.emplace_back(p, h);
    }
    SortHits(out);
}

namespace {

// Shared checks for casts with a radius. It covers one point only, so the capsule casts check
// their second end themselves beforehand.
bool PrepareCast(const char* query, const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                 Vec3& unit) {
    if (!ValidRadius(query, radius)) return false;
    return PrepareRay(query, origin, direction, maxDistance, unit);
}

// Zero extents are allowed, which makes a flat box or a point. The orientation is checked for
// finite values only; callers normalize it when they build the shape.
bool ValidBox(const char* query, const Vec3& halfExtents, const Quat& orientation) {
    if (!IsFinite(halfExtents)) return Refuse(query, "size");
    if (!IsFinite(orientation)) return Refuse(query, "orientation");
    if (halfExtents.x < 0 || halfExtents.y < 0 || halfExtents.z < 0) {
        Log::Error("Physics", std::string(query) + ": refused a negative size");
        return false;
    }
    if (!InRange(halfExtents)) return RefuseRange(query, "size");
    return true;
}

}  // namespace

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    Vec3 d;
    if (!PrepareCast("SphereCast", origin, radius, direction, maxDistance, d)) return false;
    // Needs no initial value: CastNearest sets it to null before anything else, and it is read
    // only after a hit.
    Proxy* p;
    shapes::HitResult h;
    // CastNearest reads the trees as they are, so colliders moved since the last query would be
    // cast at their old places without this.
    impl_->Sync(false);
    if (!impl_->CastNearest(shapes::QueryShape::Sphere(origin, radius), d, maxDistance, mask.value,
                            triggers == QueryTriggers::Ignore, nullptr, p, h))
        return false;
    hit = impl_->MakeHit(*p, h);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                                    float maxDistance, LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 d;
    if (!PrepareCast("SphereCastAll", origin, radius, direction, maxDistance, d)) return out;
    Hits hits;
    impl_->CastAll(shapes::QueryShape::Sphere(origin, radius), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    for (auto& [p, h] : hits) out.push_back(impl_->MakeHit(*p, h));
    return out;
}

int PhysicsWorld::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                     std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                                     QueryTriggers triggers) {
    if (results.empty()) return 0;
    Vec3 d;
    if (!PrepareCast("SphereCastNonAlloc", origin, radius, direction, maxDistance, d)) return 0;
    Hits& hits = Scratch<std::pair<Proxy*, shapes::HitResult>>();
    impl_->CastAll(shapes::QueryShape::Sphere(origin, radius), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    const int n = impl_->FillHits(hits, results);
    // Recorded as the path of the centre; the radius is not kept. No hit is passed on, so the line
    // is drawn without stopping at one.
    if (recordRays_) RecordRay(origin, d, maxDistance, nullptr, n > 0);
    return n;
}

bool PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                           const Quat& orientation, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    Vec3 d;
    // The size and orientation come first, and the || stops at the first failure, so one bad call
    // logs one reason.
    if (!ValidBox("BoxCast", halfExtents, orientation) || !PrepareRay("BoxCast", center, direction, maxDistance, d))
        return false;
    Proxy* p;
    shapes::HitResult h;
    impl_->Sync(false);
    if (!impl_->CastNearest(shapes::QueryShape::Box(center, halfExtents, NormalizeQuat(orientation)), d, maxDistance,
                            mask.value, triggers == QueryTriggers::Ignore, nullptr, p, h))
        return false;
    hit = impl_->MakeHit(*p, h);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::BoxCastAll(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                                 const Quat& orientation, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 d;
    if (!ValidBox("BoxCastAll", halfExtents, orientation) ||
        !PrepareRay("BoxCastAll", center, direction, maxDistance, d))
        return out;
    Hits hits;
    impl_->CastAll(shapes::QueryShape::Box(center, halfExtents, NormalizeQuat(orientation)), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    for (auto& [p, h] : hits) out.push_back(impl_->MakeHit(*p, h));
    return out;
}

int PhysicsWorld::BoxCastNonAlloc(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                                  std::span<RaycastHit> results, const Quat& orientation, float maxDistance,
                                  LayerMask mask, QueryTriggers triggers) {
    if (results.empty()) return 0;
    Vec3 d;
    if (!ValidBox("BoxCastNonAlloc", halfExtents, orientation) ||
        !PrepareRay("BoxCastNonAlloc", center, direction, maxDistance, d))
        return 0;
    Hits& hits = Scratch<std::pair<Proxy*, shapes::HitResult>>();
    impl_->CastAll(shapes::QueryShape::Box(center, halfExtents, NormalizeQuat(orientation)), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    return impl_->FillHits(hits, results);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hit = RaycastHit{};
    // PrepareCast sees point1 only; the other end has to be checked here before it goes into the
    // shape.
    if (!FiniteInRange("CapsuleCast", point2, "end point")) return false;
    Vec3 d;
    if (!PrepareCast("CapsuleCast", point1, radius, direction, maxDistance, d)) return false;
    Proxy* p;
    shapes::HitResult h;
    impl_->Sync(false);
    if (!impl_->CastNearest(shapes::QueryShape::Capsule(point1, point2, radius), d, maxDistance, mask.value,
                            triggers == QueryTriggers::Ignore, nullptr, p, h))
        return false;
    hit = impl_->MakeHit(*p, h);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius,
                                                     const Vec3& direction, float maxDistance, LayerMask mask,
                                                     QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    if (!FiniteInRange("CapsuleCastAll", point2, "end point")) return out;
    Vec3 d;
    if (!PrepareCast("CapsuleCastAll", point1, radius, direction, maxDistance, d)) return out;
    Hits hits;
    impl_->CastAll(shapes::QueryShape::Capsule(point1, point2, radius), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    for (auto& [p, h] : hits) out.push_back(impl_->MakeHit(*p, h));
    return out;
}

int PhysicsWorld::CapsuleCastNonAlloc(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                      std::span<RaycastHit> results, float maxDistance, LayerMask mask,
                                      QueryTriggers triggers) {
    if (results.empty()) return 0;
    if (!FiniteInRange("CapsuleCastNonAlloc", point2, "end point")) return 0;
    Vec3 d;
    if (!PrepareCast("CapsuleCastNonAlloc", point1, radius, direction, maxDistance, d)) return 0;
    Hits& hits = Scratch<std::pair<Proxy*, shapes::HitResult>>();
    impl_->CastAll(shapes::QueryShape::Capsule(point1, point2, radius), d, maxDistance, mask.value,
                   triggers == QueryTriggers::Ignore, hits);
    // Sorted by CastAll, so when results is too short the farthest hits are the ones dropped.
    return impl_->FillHits(hits, results);
}

// ---- Overlaps ----

void PhysicsWorld::Impl::Overlap(const shapes::QueryShape& q, std::uint32_t mask, bool ignoreTriggers,
                                 std::vector<Proxy*>& out, bool stopAtFirst) {
    Sync(false);
    // Slot 2 keeps the candidates apart from out, which the callers take from the default slot of
    // the same type.
    auto& cands = Scratch<Proxy*>(2);
    Candidates(q.ComputeBounds(), cands);
    // Tree order depends on how the tree was built. Sorted by enable order, the results are
    // repeatable, and a short result buffer keeps the colliders enabled first.
    std::sort(cands.begin(), cands.end(), [](const Proxy* a, const Proxy* b) { return a->order < b->order; });
    for (Proxy* p : cands) {
        if (!Accept(*p, mask, ignoreTriggers, nullptr) || !OverlapsProxy(q, *p)) continue;
        out.push_back(p);
        // Leaves out with a single entry, enough for a caller that asks only whether anything is
        // there.
        if (stopAtFirst) return;
    }
}

namespace {

std::vector<Collider*> ToColliders(const std::vector<Proxy*>& ps) {
    std::vector<Collider*> out;
    out.reserve(ps.size());
    for (Proxy* p : ps) out.push_back(p->collider);
    return out;
}

// Returns the number written, not the number found: four overlaps with room for two give 2. Slots
// beyond that keep their old pointers.
int Fill(const std::vector<Proxy*>& ps, std::span<Collider*> results) {
    const std::size_t n = std::min(ps.size(), results.size());
    for (std::size_t i = 0; i < n; ++i) results[i] = ps[i]->collider;
    return static_cast<int>(n);
}

// The && stops at the first failure, so a bad centre is logged and the radius is then not looked
// at.
bool ValidSphere(const char* query, const Vec3& center, float radius) {
    return FiniteInRange(query, center, "centre") && ValidRadius(query, radius);
}

// Both ends are reported under the same name, so the log does not tell which of them was refused.
bool ValidCapsule(const char* query, const Vec3& p1, const Vec3& p2, float radius) {
    return FiniteInRange(query, p1, "end point") && FiniteInRange(query, p2, "end point") && ValidRadius(query, radius);
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    if (!ValidSphere("OverlapSphere", center, radius)) return {};
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Sphere(center, radius), mask.value, triggers == QueryTriggers::Ignore, ps);
    return ToColliders(ps);
}

int PhysicsWorld::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                        QueryTriggers triggers) {
    // The test for an empty buffer comes first, so a call without room returns 0 without logging
    // even if its sphere is invalid.
    if (results.empty() || !ValidSphere("OverlapSphereNonAlloc", center, radius)) return 0;
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Sphere(center, radius), mask.value, triggers == QueryTriggers::Ignore, ps);
    return Fill(ps, results);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                LayerMask mask, QueryTriggers triggers) {
    if (!FiniteInRange("OverlapBox", center, "centre")) return {};
    if (!ValidBox("OverlapBox", halfExtents, orientation)) return {};
    auto& ps = Scratch<Proxy*>();
    // The quaternion is normalized here because ValidBox only checked that it is finite, and a
    // rotation of another length would scale the box.
    impl_->Overlap(shapes::QueryShape::Box(center, halfExtents, NormalizeQuat(orientation)), mask.value,
                   triggers == QueryTriggers::Ignore, ps);
    return ToColliders(ps);
}

int PhysicsWorld::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                     const Quat& orientation, LayerMask mask, QueryTriggers triggers) {
    if (results.empty()) return 0;
    if (!FiniteInRange("OverlapBoxNonAlloc", center, "centre")) return 0;
    if (!ValidBox("OverlapBoxNonAlloc", halfExtents, orientation)) return 0;
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Box(center, halfExtents, NormalizeQuat(orientation)), mask.value,
                   triggers == QueryTriggers::Ignore, ps);
    return Fill(ps, results);
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(const Vec3& point1, const Vec3& point2, float radius,
                                                    LayerMask mask, QueryTriggers triggers) {
    if (!ValidCapsule("OverlapCapsule", point1, point2, radius)) return {};
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Capsule(point1, point2, radius), mask.value, triggers == QueryTriggers::Ignore,
                   ps);
    return ToColliders(ps);
}

int PhysicsWorld::OverlapCapsuleNonAlloc(const Vec3& point1, const Vec3& point2, float radius,
                                         std::span<Collider*> results, LayerMask mask, QueryTriggers triggers) {
    if (results.empty() || !ValidCapsule("OverlapCapsuleNonAlloc", point1, point2, radius)) return 0;
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Capsule(point1, point2, radius), mask.value, triggers == QueryTriggers::Ignore,
                   ps);
    return Fill(ps, results);
}

// Stops at the first overlapping collider, so it costs less than OverlapSphere when many are near.
// An invalid sphere also gives false, and only the log tells that apart from empty space.
bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!ValidSphere("CheckSphere", center, radius)) return false;
    auto& ps = Scratch<Proxy*>();
    impl_->Overlap(shapes::QueryShape::Sphere(center, radius), mask.value, triggers == QueryTriggers::Ignore, ps, true);
    return !ps.empty();
}

}  // namespace platform
