/*
 * Answers ray hits, distance, overlap and sweep queries between one query shape and one world
 * shape. Rays are solved in closed form for each kind of shape, and RayShape picks the solver. The
 * rest turns both shapes into convex cores, lets Gjk measure the distance between them and
 * subtracts the radii afterwards, so a sphere is a point and a capsule a segment. Sweeps repeat
 * that measurement while stepping the query forward. Ray directions must have unit length, a
 * HitResult is written only on a hit, and nothing is kept between calls.
 */
#include "platform/physics/ShapeTests.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::shapes {

namespace {

using DVec3 = glm::dvec3;
using DMat3 = glm::dmat3;

// Work is done in double and narrowed by F for results: the quadratics and cross products below
// subtract nearly equal numbers, where float would lose the digits that decide a hit.
DVec3 D(const Vec3& v) { return DVec3(v); }
Vec3 F(const DVec3& v) { return Vec3(v); }

// ---- Convex cores: a point, segment, triangle or box; the radius is handled by the caller ----

struct Core {
    int count = 1;  ///< 1-3 points, or 0 for a box
    DVec3 p[3];
    // center, axes and half are read only when count is 0. The columns of axes are the box's unit
    // axes in world space.
    DVec3 center{0.0};
    DMat3 axes{1.0};
    DVec3 half{0.0};

    // The core's point farthest along d, which need not be normalized since only signs and
    // comparisons matter. On a tie the earlier point wins, and a box takes its positive side.
    DVec3 Support(const DVec3& d) const {
        if (count == 0) {
            DVec3 r = center;
            // Each axis adds its half extent with the sign of d along it: an unrotated box with
            // half (2, 1, 1) and d = (-1, 3, 0) gives the corner center + (-2, 1, 1).
            for (int i = 0; i < 3; ++i) r += axes[i] * (glm::dot(axes[i], d) >= 0.0 ? half[i] : -half[i]);
            return r;
        }
        int best = 0;
        double bestDot = glm::dot(p[0], d);
        for (int i = 1; i < count; ++i) {
            double v = glm::dot(p[i], d);
            if (v > bestDot) {
                bestDot = v;
                best = i;
            }
        }
        return p[best];
    }
    DVec3 Any() const { return count == 0 ? center : p[0]; }
};

// Expects a unit quaternion; otherwise the matrix columns are not unit axes and Support returns
// points off the box.
Core BoxCore(const Vec3& c, const Quat& q, const Vec3& h) {
    Core k;
    k.count = 0;
    k.center = D(c);
    k.axes = DMat3(glm::mat3_cast(q));
    k.half = D(h);
    return k;
}

// The query's core shifted by offset; CastPart uses this to place the query along its path without
// changing it. The radius is left out, so callers must subtract q.radius themselves.
Core QueryCore(const QueryShape& q, const Vec3& offset) {
    Core k;
    switch (q.kind) {
        case QueryShape::Kind::Sphere:
            k.count = 1;
            k.p[0] = D(q.center + offset);
            break;
        case QueryShape::Kind::Capsule:
            k.count = 2;
            k.p[0] = D(q.a) + D(offset);
            k.p[1] = D(q.b) + D(offset);
            break;
        case QueryShape::Kind::Box: k = BoxCore(q.center + offset, q.rotation, q.halfExtents); break;
    }
    return k;
}

// part picks the triangle of a mesh, three consecutive vertices each, and must be below the
// triangle count. Other kinds have a single part and ignore it.
Core PartCore(const WorldShape& s, int part) {
    Core k;
    switch (s.kind) {
        case ColliderShape::Box: return BoxCore(s.center, s.rotation, s.halfExtents);
        case ColliderShape::Sphere:
            k.count = 1;
            k.p[0] = D(s.center);
            break;
        case ColliderShape::Capsule:
            k.count = 2;
            k.p[0] = D(s.a);
            k.p[1] = D(s.b);
            break;
        case ColliderShape::Mesh:
            k.count = 3;
            for (int i = 0; i < 3; ++i) k.p[i] = D(s.triangles[static_cast<std::size_t>(part) * 3 + i]);
            break;
    }
    return k;
}

// The amount to take off a core distance on the world shape's side. Boxes and triangles are their
// own cores, so theirs is zero.
float PartRadius(const WorldShape& s) {
    return (s.kind == ColliderShape::Sphere || s.kind == ColliderShape::Capsule) ? s.radius : 0.0f;
}

// ---- GJK distance between two cores ----

struct Vertex {
    // w is pa - pb, a point of the difference of the two cores. Keeping pa and pb beside it lets
    // the weights found for w also rebuild the closest point on each core.
    DVec3 w, pa, pb;
};

// With overlap set, distance and both points stay zero and mean nothing, so callers test overlap
// first.
struct GjkResult {
    double distance = 0.0;
    DVec3 pa{0.0}, pb{0.0};
    bool overlap = false;
};

// Closest point of triangle abc to the origin, as weights on a, b, c (Ericson, Real-Time Collision Detection).
void ClosestOnTriangle(const DVec3& a, const DVec3& b, const DVec3& c, double& u, double& v, double& w) {
    // The corner and edge regions are ruled out one by one, and the face is what remains. The d
    // values are the origin's projections on ab and ac, measured from each corner in turn.
    const DVec3 ab = b - a, ac = c - a, ap = -a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        u = 1;
        v = w = 0;
        return;
    }
    const DVec3 bp = -b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        v = 1;
        u = w = 0;
        return;
    }
    // Closest to edge ab. With a = (-1, 1, 0) and b = (3, 1, 0), d1 is 4 and d3 is -12, so v = 4 /
    // 16 = 0.25 and the closest point is (0, 1, 0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        v = d1 / (d1 - d3);
        u = 1 - v;
        w = 0;
        return;
    }
    const DVec3 cp = -c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        w = 1;
        u = v = 0;
        return;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        w = d2 / (d2 - d6);
        u = 1 - w;
        v = 0;
        return;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        v = 1 - w;
        u = 0;
        return;
    }
    const double denom = 1.0 / (va + vb + vc);
    v = vb * denom;
    w = vc * denom;
    u = 1 - v - w;
}

// Reduces the simplex to the smallest one holding the point closest to the origin; returns false when the
// origin is inside a tetrahedron.
bool Reduce(Vertex* s, int& n, double* weights) {
    // On a true return, n is 1 to 3 and weights[0..n-1] sum to 1, matching the entries now in s.
    // Gjk relies on this to have room for one more vertex.
    if (n == 1) {
        weights[0] = 1;
        return true;
    }
    if (n == 2) {
        const DVec3 ab = s[1].w - s[0].w;
        const double len2 = glm::dot(ab, ab);
        // Two equal points give a zero length; t is then 0 and the first point is kept, avoiding a
        // division by zero.
        double t = len2 > 0 ? -glm::dot(s[0].w, ab) / len2 : 0.0;
        if (t <= 0) {
            n = 1;
            weights[0] = 1;
            return true;
        }
        if (t >= 1) {
            s[0] = s[1];
            n = 1;
            weights[0] = 1;
            return true;
        }
        weights[0] = 1 - t;
        weights[1] = t;
        return true;
    }
    if (n == 3) {
        double u, v, w;
        ClosestOnTriangle(s[0].w, s[1].w, s[2].w, u, v, w);
        Vertex keep[3];
        double kw[3];
        int m = 0;
        const double bw[3] = {u, v, w};
        // Vertices with no weight are dropped, since they do not help hold the closest point and
        // would take up room in the simplex.
        for (int i = 0; i < 3; ++i) {
            if (bw[i] > 0) {
                keep[m] = s[i];
                kw[m++] = bw[i];
            }
        }
        // No weight is positive when a degenerate triangle yields NaN, as every comparison with it
        // is false. Falling back to one vertex keeps the simplex from becoming empty.
        if (m == 0) {
            keep[0] = s[0];
            kw[0] = 1;
            m = 1;
        }
        for (int i = 0; i < m; ++i) {
            s[i] = keep[i];
            weights[i] = kw[i];
        }
        n = m;
        return true;
    }
    // Tetrahedron: the origin is inside unless it lies outside one of the faces.
    static const int kFaces[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    // Each face row lists its three corners and then the opposite vertex. Among the faces the
    // origin lies beyond, the one with the closest point wins.
    double bestDist = std::numeric_limits<double>::infinity();
    Vertex best[3];
    double bestW[3];
    int bestN = 0;
    bool outsideAny = false;
    for (const auto& f : kFaces) {
        const DVec3 &a = s[f[0]].w, &b = s[f[1]].w, &c = s[f[2]].w, &d = s[f[3]].w;
        const DVec3 nrm = glm::cross(b - a, c - a);
        const double sideOrigin = glm::dot(-a, nrm), sideD = glm::dot(d - a, nrm);
        // In a flat tetrahedron the opposite vertex lies almost in the face's plane and its sign
        // tells nothing, so such a face is solved instead of skipped.
        if (sideOrigin * sideD >= 0 && std::fabs(sideD) > 1e-18) continue;  // origin on d's side of this face
        outsideAny = true;
        Vertex tri[3] = {s[f[0]], s[f[1]], s[f[2]]};
        int m = 3;
        double w[3];
        // Recurses only once, as m is 3 here and takes the triangle branch.
        Reduce(tri, m, w);
        DVec3 p{0.0};
        for (int i = 0; i < m; ++i) p += tri[i].w * w[i];
        const double dist = glm::dot(p, p);
        if (dist < bestDist) {
            bestDist = dist;
            bestN = m;
            for (int i = 0; i < m; ++i) {
                best[i] = tri[i];
                bestW[i] = w[i];
            }
        }
    }
    if (!outsideAny) return false;
    n = bestN;
    for (int i = 0; i < n; ++i) {
        s[i] = best[i];
        weights[i] = bestW[i];
    }
    return true;
}

// Walks v, the closest point found so far in the difference A - B, toward the origin. The length
// of v is the distance between the cores, and the origin lying inside the difference means they
// overlap.
GjkResult Gjk(const Core& A, const Core& B) {
    GjkResult r;
    Vertex s[4];
    int n = 0;
    // The first weight is already 1 because the loop may stop before Reduce has run, and the
    // witness points are then built from s[0] alone.
    double weights[4] = {1, 0, 0, 0};
    DVec3 v = A.Any() - B.Any();
    s[0] = {v, A.Any(), B.Any()};
    n = 1;
    for (int iter = 0; iter < 64; ++iter) {
        const double vv = glm::dot(v, v);
        // Cores closer than 1e-12 count as overlapping: v is too short to give a usable direction.
        if (vv < 1e-24) {
            r.overlap = true;
            break;
        }
        const DVec3 pa = A.Support(-v), pb = B.Support(v);
        const DVec3 w = pa - pb;
        // w is the point of the difference reaching farthest toward the origin along v. If it gets
        // no nearer than v does, v is the closest point. The 1e-6 floor keeps the tolerance from
        // shrinking to nothing for nearly touching cores.
        if (vv - glm::dot(v, w) <= 1e-12 * std::max(vv, 1e-6)) break;
        // A vertex already in the simplex adds nothing and would only make it degenerate, so the
        // search ends with the current v.
        bool duplicate = false;
        for (int i = 0; i < n; ++i) duplicate |= glm::all(glm::equal(s[i].w, w));
        if (duplicate) break;
        // Keep the last simplex: the witness points must come from the one that gave v.
        Vertex keep[4];
        double keepWeights[4];
        const int keepN = n;
        for (int i = 0; i < keepN && i < 4; ++i) {
            keep[i] = s[i];
            keepWeights[i] = weights[i];
        }
        // Reduce left at most three vertices last time, so this never writes past s[3].
        s[n++] = {w, pa, pb};
        if (!Reduce(s, n, weights)) {
            r.overlap = true;
            break;
        }
        DVec3 nv{0.0};
        for (int i = 0; i < n; ++i) nv += s[i].w * weights[i];
        if (glm::dot(nv, nv) >= vv) {  // no progress: v was already the closest point
            n = keepN;
            for (int i = 0; i < keepN && i < 4; ++i) {
                s[i] = keep[i];
                weights[i] = keepWeights[i];
            }
            break;
        }
        v = nv;
    }
    if (r.overlap) return r;
    // The weights that blend the w values into v blend the stored points of each core into the
    // closest pair.
    r.pa = r.pb = DVec3(0.0);
    for (int i = 0; i < n; ++i) {
        r.pa += s[i].pa * weights[i];
        r.pb += s[i].pb * weights[i];
    }
    r.distance = glm::length(r.pa - r.pb);
    return r;
}

// Whether o lies in the capsule around ab, surface included. A zero-length segment is treated as
// the point a.
bool StartsInsideSegment(const DVec3& o, const DVec3& a, const DVec3& b, double r) {
    const DVec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(glm::dot(o - a, ab) / len2, 0.0, 1.0) : 0.0;
    const DVec3 d = o - (a + ab * t);
    return glm::dot(d, d) <= r * r;
}

// Entry of a ray into a sphere; the origin is known to be outside.
bool EnterSphere(const DVec3& o, const DVec3& d, const DVec3& c, double r, double& t) {
    // Solves t * t + 2bt + cc = 0, which holds only for a unit d. From the origin along +z to a
    // sphere of radius 1 at z = 5, b is -5, cc is 24, disc is 1 and t is 5 - 1 = 4.
    const DVec3 oc = o - c;
    const double b = glm::dot(oc, d);
    const double cc = glm::dot(oc, oc) - r * r;
    // The closest approach is behind the origin, and an outside origin then cannot enter the
    // sphere.
    if (b > 0) return false;
    const double disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) t = 0;
    return true;
}

}  // namespace

// ---- Query shapes ----

QueryShape QueryShape::Sphere(const Vec3& c, float r) {
    QueryShape q;
    q.kind = Kind::Sphere;
    // Both segment ends sit at the center so that ComputeBounds can treat a sphere as a capsule of
    // no length.
    q.center = q.a = q.b = c;
    q.radius = r;
    return q;
}

QueryShape QueryShape::Capsule(const Vec3& p0, const Vec3& p1, float r) {
    QueryShape q;
    q.kind = Kind::Capsule;
    // p0 and p1 are the centers of the end caps, so the capsule reaches r beyond each of them.
    q.a = p0;
    q.b = p1;
    q.center = (p0 + p1) * 0.5f;
    q.radius = r;
    return q;
}

QueryShape QueryShape::Box(const Vec3& c, const Vec3& halfExtents, const Quat& rotation) {
    QueryShape q;
    q.kind = Kind::Box;
    q.center = q.a = q.b = c;
    q.halfExtents = halfExtents;
    q.rotation = rotation;
    return q;
}

Bounds QueryShape::ComputeBounds() const {
    if (kind == Kind::Box) {
        // Each world extent sums what the three turned axes contribute. Half extents (2, 1, 1)
        // turned 90 degrees about z become (1, 2, 1).
        Mat3 m = glm::mat3_cast(rotation);
        Vec3 e{0.0f};
        for (int axis = 0; axis < 3; ++axis) e += glm::abs(m[axis]) * halfExtents[axis];
        return {center, e};
    }
    // this->b is the segment's end; a plain b would name the Bounds being declared.
    Bounds b = Bounds::FromMinMax(glm::min(a, this->b), glm::max(a, this->b));
    b.Expand(radius);
    return b;
}

// All three points move together because center serves spheres and boxes while a and b serve
// capsules and the bounds.
QueryShape QueryShape::Moved(const Vec3& offset) const {
    QueryShape q = *this;
    q.center += offset;
    q.a += offset;
    q.b += offset;
    return q;
}

// ---- Rays ----

bool RayBox(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& center, const Quat& rotation,
            const Vec3& halfExtents, HitResult& out) {
    // The ray is turned into the box's own frame, where the box is three axis-aligned slabs.
    // Rotation keeps lengths, so t found there holds in world space too.
    const DMat3 axes(glm::mat3_cast(rotation));
    const DVec3 rel = D(origin) - D(center), dd = D(dir);
    DVec3 o, d;
    for (int i = 0; i < 3; ++i) {
        o[i] = glm::dot(axes[i], rel);
        d[i] = glm::dot(axes[i], dd);
    }
    const DVec3 h = D(halfExtents);
    if (std::fabs(o.x) <= h.x && std::fabs(o.y) <= h.y && std::fabs(o.z) <= h.z) return false;  // starts inside
    double tmin = -std::numeric_limits<double>::infinity(), tmax = std::numeric_limits<double>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab either misses it entirely or is inside it for every t, so the
        // slab sets no limits and the division is avoided.
        if (std::fabs(d[i]) < 1e-15) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        const double inv = 1.0 / d[i];
        double t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        // The slab entered last is where the ray meets the box, so its axis gives the normal. From
        // x = -5 along +x at a half extent of 1, t1 is 4 and t2 is 6: a hit at 4 with normal -x.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
        }
        tmax = std::min(tmax, t2);
    }
    // tmin > tmax means one slab is left before another is entered; tmin < 0 puts the box behind
    // the ray.
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > static_cast<double>(maxDistance)) return false;
    DVec3 n = axes[axis] * (d[axis] > 0 ? -1.0 : 1.0);
    out.distance = static_cast<float>(tmin);
    out.point = F(D(origin) + dd * tmin);
    out.normal = F(n);
    out.triangle = -1;
    return true;
}

bool RaySphere(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& center, float radius,
               HitResult& out) {
    const DVec3 o = D(origin), d = D(dir), c = D(center);
    const double r = radius;
    const DVec3 oc = o - c;
    // A ray starting inside or on the surface reports no hit, which also meets EnterSphere's need
    // for an outside origin.
    if (glm::dot(oc, oc) <= r * r) return false;
    double t;
    if (!EnterSphere(o, d, c, r, t) || t > maxDistance) return false;
    const DVec3 p = o + d * t;
    out.distance = static_cast<float>(t);
    out.point = F(p);
    // With radius zero the hit point is the center itself and has no outward direction, so the
    // normal faces back along the ray.
    out.normal = r > 0 ? F((p - c) / r) : -dir;
    out.triangle = -1;
    return true;
}

bool RayCapsule(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& a, const Vec3& b, float radius,
                HitResult& out) {
    const DVec3 o = D(origin), d = D(dir), pa = D(a), pb = D(b);
    const double r = radius;
    if (StartsInsideSegment(o, pa, pb, r)) return false;
    double best = std::numeric_limits<double>::infinity();
    DVec3 bestNormal{0.0};
    const DVec3 ba = pb - pa, oa = o - pa;
    const double baba = glm::dot(ba, ba);
    if (baba > 1e-18) {
        const double bard = glm::dot(ba, d), baoa = glm::dot(ba, oa), rdoa = glm::dot(d, oa), oaoa = glm::dot(oa, oa);
        // Quadratic for an endless cylinder around the segment, scaled by baba to avoid
        // normalizing the axis. For a = (0, 0, 0), b = (0, 2, 0), radius 1 and a ray from (-5, 1,
        // 0) along +x: qa = 4, qb = -20, qc = 96, h = 16 and t = (20 - 4) / 4 = 4.
        const double qa = baba - bard * bard, qb = baba * rdoa - baoa * bard,
                     qc = baba * oaoa - baoa * baoa - r * r * baba;
        const double h = qb * qb - qa * qc;
        // qa nears zero when the ray runs along the axis; it can then enter only through an end
        // cap, which the loop below handles.
        if (qa > 1e-12 * baba && h >= 0) {
            const double t = (-qb - std::sqrt(h)) / qa;
            // Position of the hit along the axis, scaled so that 0 is a and baba is b. Outside
            // that range the endless cylinder was hit beyond the capsule's side.
            const double y = baoa + t * bard;
            if (t >= 0 && y > 0 && y < baba) {
                best = t;
                const DVec3 p = o + d * t;
                bestNormal = (p - (pa + ba * (y / baba))) / std::max(r, 1e-30);
            }
        }
    }
    // The caps are tested as whole spheres. A sphere entry buried inside the cylinder is harmless,
    // as the ray met the side earlier and the smaller t wins.
    for (const DVec3& c : {pa, pb}) {
        double t;
        if (EnterSphere(o, d, c, r, t) && t < best) {
            best = t;
            bestNormal = (o + d * t - c) / std::max(r, 1e-30);
        }
    }
    if (!std::isfinite(best) || best > static_cast<double>(maxDistance)) return false;
    out.distance = static_cast<float>(best);
    out.point = F(o + d * best);
    out.normal = r > 0 ? F(bestNormal) : -dir;
    out.triangle = -1;
    return true;
}

bool RayTriangle(const Vec3& origin, const Vec3& dir, float maxDistance, const Vec3& p0, const Vec3& p1, const Vec3& p2,
                 HitResult& out) {
    const DVec3 o = D(origin), d = D(dir), a = D(p0);
    const DVec3 e1 = D(p1) - a, e2 = D(p2) - a;
    const DVec3 n = glm::cross(e1, e2);
    const double facing = glm::dot(d, n);
    // The front is the side that cross(e1, e2) points to, so vertex order matters. Since det
    // equals -facing, this test also guarantees a positive divisor below.
    if (facing >= 0) return false;  // back side or edge-on
    const DVec3 pvec = glm::cross(d, e2);
    const double det = glm::dot(e1, pvec);
    const double inv = 1.0 / det;
    const DVec3 tvec = o - a;
    // u and v are the weights of p1 and p2 at the hit; the point is inside the triangle when
    // neither is negative and their sum is at most 1.
    const double u = glm::dot(tvec, pvec) * inv;
    if (u < 0 || u > 1) return false;
    const DVec3 qvec = glm::cross(tvec, e1);
    const double v = glm::dot(d, qvec) * inv;
    if (v < 0 || u + v > 1) return false;
    const double t = glm::dot(e2, qvec) * inv;
    if (t < 0 || t > maxDistance) return false;
    // out.triangle is left alone here; RayShape fills in the index.
    out.distance = static_cast<float>(t);
    out.point = F(o + d * t);
    out.normal = F(glm::normalize(n));
    return true;
}

bool RayShape(const Vec3& origin, const Vec3& dir, float maxDistance, const WorldShape& s, HitResult& out) {
    switch (s.kind) {
        case ColliderShape::Box: return RayBox(origin, dir, maxDistance, s.center, s.rotation, s.halfExtents, out);
        case ColliderShape::Sphere: return RaySphere(origin, dir, maxDistance, s.center, s.radius, out);
        case ColliderShape::Capsule: return RayCapsule(origin, dir, maxDistance, s.a, s.b, s.radius, out);
        case ColliderShape::Mesh: {
            bool any = false;
            HitResult h;
            // Shrinks to the nearest hit so far, so later triangles count only if they are no
            // farther away.
            float limit = maxDistance;
            for (std::size_t i = 0; i < TriangleCount(s); ++i) {
                if (RayTriangle(origin, dir, limit, s.triangles[i * 3], s.triangles[i * 3 + 1], s.triangles[i * 3 + 2],
                                h)) {
                    h.triangle = static_cast<int>(i);
                    out = h;
                    limit = h.distance;
                    any = true;
                }
            }
            return any;
        }
    }
    return false;
}

// ---- Distance, overlap, casts ----

float Distance(const QueryShape& q, const WorldShape& shape, int part, Vec3* pointOnShape, Vec3* normalOnShape) {
    // Returns 0 for touching or overlapping shapes and then leaves both output pointers unwritten,
    // so callers must check the result before using them. Point cores 3 apart with radii 0.5 and 1
    // give 1.5.
    const GjkResult g = Gjk(QueryCore(q, Vec3(0.0f)), PartCore(shape, part));
    const double rs = PartRadius(shape);
    const double gap = g.overlap ? -1.0 : g.distance - q.radius - rs;
    if (gap > 0 && g.distance > 0) {
        const DVec3 n = (g.pa - g.pb) / g.distance;  // from the shape toward the query
        if (pointOnShape) *pointOnShape = F(g.pb + n * rs);
        if (normalOnShape) *normalOnShape = F(n);
    }
    return gap > 0 ? static_cast<float>(gap) : 0.0f;
}

bool Overlaps(const QueryShape& q, const WorldShape& shape) {
    const Core qc = QueryCore(q, Vec3(0.0f));
    const double rs = PartRadius(shape);
    // A mesh is tested as separate triangles, not as a solid: a query wholly inside a closed mesh
    // that touches no triangle does not overlap it.
    const int parts = shape.kind == ColliderShape::Mesh ? static_cast<int>(TriangleCount(shape)) : 1;
    for (int i = 0; i < parts; ++i) {
        const GjkResult g = Gjk(qc, PartCore(shape, i));
        if (g.overlap || g.distance <= q.radius + rs) return true;
    }
    return false;
}

// Moves the query forward by steps that cannot pass the first contact, measuring the gap anew
// after each, until the gap is within tolerance. Running out of steps counts as a miss.
bool CastPart(const QueryShape& q, const Vec3& dir, float maxDistance, const WorldShape& shape, int part,
              HitResult& out) {
    const DVec3 d = D(dir);
    if (shape.kind == ColliderShape::Mesh) {
        const std::size_t i = static_cast<std::size_t>(part) * 3;
        const DVec3 n = glm::cross(D(shape.triangles[i + 1]) - D(shape.triangles[i]),
                                   D(shape.triangles[i + 2]) - D(shape.triangles[i]));
        // Triangles facing away or edge-on are skipped, by the same winding rule as RayTriangle.
        if (glm::dot(n, d) >= 0) return false;
    }
    const Core partCore = PartCore(shape, part);
    const double radii = static_cast<double>(q.radius) + PartRadius(shape);
    constexpr double kTolerance = 1e-5;
    double t = 0;
    GjkResult last;  // the last separated result: its point on the shape stays valid when we reach contact
    bool haveLast = false;
    // Reads t by reference, so the reported distance is where the sweep stands now, even when g
    // was measured slightly earlier on the path.
    auto finish = [&](const GjkResult& g) {
        const DVec3 n = g.distance > 0 ? (g.pa - g.pb) / g.distance : -d;  // shape toward query
        out.distance = static_cast<float>(t);
        out.normal = F(n);
        out.point = F(g.pb + n * static_cast<double>(PartRadius(shape)));
        out.triangle = shape.kind == ColliderShape::Mesh ? part : -1;
        return true;
    };
    for (int iter = 0; iter < 64; ++iter) {
        const GjkResult g = Gjk(QueryCore(q, F(d * t)), partCore);
        const double gap = g.overlap ? -1.0 : g.distance - radii;
        if (iter == 0 && gap <= 0) return false;  // overlapping at the start: not reported
        if (g.overlap || g.distance <= 1e-12) {
            // Landed exactly on contact, where there are no witness points: take them a hair before.
            const GjkResult before = Gjk(QueryCore(q, F(d * std::max(0.0, t - 1e-4))), partCore);
            if (!before.overlap && before.distance > 1e-12) return finish(before);
            return haveLast ? finish(last) : false;
        }
        if (gap <= kTolerance) return finish(g);
        last = g;
        haveLast = true;
        const DVec3 toShape = (g.pb - g.pa) / g.distance;
        // How much of each unit of travel goes straight toward the shape. With a gap of 2 and
        // closing 0.5, the query can advance 4 before contact is possible.
        const double closing = glm::dot(d, toShape);
        if (closing <= 1e-12) return false;  // the gap only grows from here (distance is convex in t)
        t += gap / closing;
        if (t > maxDistance) return false;
    }
    return false;
}

bool Cast(const QueryShape& q, const Vec3& dir, float maxDistance, const WorldShape& shape, HitResult& out) {
    // Needed for the mesh as a whole: CastPart would reject only the triangle being touched and
    // could still report a hit on another one.
    if (shape.kind == ColliderShape::Mesh && Overlaps(q, shape)) return false;  // touching it at the start
    const int parts = shape.kind == ColliderShape::Mesh ? static_cast<int>(TriangleCount(shape)) : 1;
    bool any = false;
    float limit = maxDistance;
    HitResult h;
    for (int i = 0; i < parts; ++i) {
        // out holds no result until any is set, so it is compared only after that. At equal
        // distances the earlier triangle stays.
        if (CastPart(q, dir, limit, shape, i, h) && (!any || h.distance < out.distance)) {
            out = h;
            limit = h.distance;
            any = true;
        }
    }
    return any;
}

}  // namespace platform::shapes
