#include "platform/physics/CapsuleMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

namespace {

constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;

struct MoverPass {
    PhysicsWorld::Impl& impl;
    const CapsuleMover& mover;
    float radius, halfSegment, skin, walkableCos;
    Vec3 centerOffset;  ///< from the object's position to the capsule centre

    shapes::QueryShape ShapeAt(const Vec3& position) const {
        const Vec3 c = position + centerOffset;
        return shapes::QueryShape::Capsule(c - kVec3Up * halfSegment, c + kVec3Up * halfSegment, radius);
    }

    /// Moves position by delta, sliding along what it meets. Steep surfaces act as walls when wallSteep.
    int Slide(Vec3& position, Vec3 delta, bool wallSteep) const {
        int flags = kMoverNone;
        const Vec3 original = delta;
        for (int i = 0; i < kMaxSlides; ++i) {
            const float len = Length(delta);
            if (len < kMinMove) break;
            const Vec3 dir = delta / len;
            Proxy* proxy = nullptr;
            shapes::HitResult hit;
            if (!impl.CastNearest(ShapeAt(position), dir, len + skin, kAllLayers.value, true, &mover.Owner(), proxy,
                                  hit)) {
                position += delta;
                break;
            }
            const float travel = std::max(0.0f, hit.distance - skin);
            position += dir * travel;
            Vec3 n = hit.normal;
            if (n.y > walkableCos)
                flags |= kMoverBelow;
            else if (n.y < -0.1f)
                flags |= kMoverAbove;
            else
                flags |= kMoverSides;
            if (wallSteep && n.y <= walkableCos && n.y > -0.1f) {
                // Too steep to climb: push back horizontally only.
                n = Normalize(Vec3(n.x, 0.0f, n.z));
                if (Length(n) == 0.0f) break;
            }
            delta = ProjectOnPlane(delta - dir * travel, n);
            if (Dot(delta, original) <= 0.0f) break;  // would turn back: stop instead of jittering
        }
        return flags;
    }
};

}  // namespace

void CapsuleMover::ComputeShape(WorldShape& out) const {
    ComputeCapsuleShape(GetTransform(), center, height, radius, 1, out);
    // Always upright, whatever the object's rotation.
    const Vec3 c = out.center;
    const float half = Length(out.b - out.a) * 0.5f;
    out.a = c - kVec3Up * half;
    out.b = c + kVec3Up * half;
    out.rotation = kQuatIdentity;
}

void CapsuleMover::AppendWorldTriangles(std::vector<Vec3>&, std::vector<int>&) const {
    // A moving character is no level geometry.
}

int CapsuleMover::Move(const Vec3& displacement) {
    if (!IsFinite(displacement)) {
        Log::Error("Physics", "refused a non-finite move on [" + Owner().Name() + "]");
        return flags_;
    }
    Transform& t = GetTransform();
    if (!IsActiveAndEnabled()) return kMoverNone;
    auto& impl = GetWorld().GetSystem<PhysicsWorld>().Internals();
    WorldShape shape;
    ComputeShape(shape);
    const float slope = std::isfinite(slopeLimit) ? Clamp(slopeLimit, 0.0f, 90.0f) : 45.0f;
    MoverPass pass{impl,
                   *this,
                   shape.radius,
                   Length(shape.b - shape.a) * 0.5f,
                   std::isfinite(skinWidth) ? std::max(skinWidth, 1e-4f) : 0.01f,
                   std::cos(slope * kDeg2Rad) - 1e-4f,
                   shape.center - t.Position()};
    const float step = std::isfinite(stepOffset) ? std::max(0.0f, stepOffset) : 0.0f;

    const Vec3 start = t.Position();
    Vec3 pos = start;
    const Vec3 horizontal{displacement.x, 0.0f, displacement.z};
    const bool stepping = step > 0.0f && Length(horizontal) > kMinMove && displacement.y <= 0.0f;
    int flags = kMoverNone;
    // Up: the rise of the move, plus the step height when walking.
    float lifted = 0.0f;
    if (displacement.y > 0.0f || stepping) {
        const Vec3 before = pos;
        flags |= pass.Slide(pos, kVec3Up * (std::max(displacement.y, 0.0f) + (stepping ? step : 0.0f)), false) &
                 kMoverAbove;
        lifted = std::max(0.0f, pos.y - before.y - std::max(displacement.y, 0.0f));
    }
    // Across.
    flags |= pass.Slide(pos, horizontal, true);
    // Down: the fall of the move plus whatever the step lifted.
    const float down = std::max(-displacement.y, 0.0f) + lifted;
    if (down > 0.0f) flags |= pass.Slide(pos, kVec3Down * down, false) & (kMoverBelow | kMoverSides);
    if (stepping && (flags & kMoverBelow) == 0 && lifted > 0.0f) {
        // The step went over an edge into the air: settle onto what is below, up to the step height.
        Vec3 probe = pos;
        const int below = pass.Slide(probe, kVec3Down * step, false);
        if (below & kMoverBelow) {
            pos = probe;
            flags |= kMoverBelow;
        }
    }
    flags_ = flags;
    const float dt = GetWorld().DeltaTime();
    velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    if (pos != start) t.SetPosition(pos);
    return flags_;
}

}  // namespace platform
