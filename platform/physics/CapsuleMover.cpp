#include "platform/physics/CapsuleMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/MoverPushes.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

namespace {

constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-5f;
/// The least upward normal that counts as ground, whatever the slope limit: a wall met sideways (normal
/// about level) is a side even at a limit of 90 degrees.
constexpr float kMinGroundNormalY = 0.01f;

struct MoverPass {
    PhysicsWorld::Impl& impl;
    const CapsuleMover& mover;
    std::uint32_t mask;  ///< the layers the mover's layer collides with
    float radius, halfSegment, skin, walkableCos;
    Vec3 centerOffset;              ///< from the object's position to the capsule centre
    MoverPushes* pushes = nullptr;  ///< dynamic bodies walked into during the move

    shapes::QueryShape ShapeAt(const Vec3& position) const {
        const Vec3 c = position + centerOffset;
        return shapes::QueryShape::Capsule(c - kVec3Up * halfSegment, c + kVec3Up * halfSegment, radius);
    }

    /// Moves straight down by up to distance and stops at what it meets. Returns the flags of the contact and
    /// whether there was one.
    bool Drop(Vec3& position, float distance, int& flags) const {
        if (distance < kMinMove) return false;
        Proxy* proxy = nullptr;
        shapes::HitResult hit;
        if (!impl.CastNearest(ShapeAt(position), kVec3Down, distance + skin, mask, true, &mover.Owner(), proxy, hit)) {
            position += kVec3Down * distance;
            return false;
        }
        position += kVec3Down * std::max(0.0f, hit.distance - skin);
        flags |= hit.normal.y > walkableCos ? kMoverBelow : kMoverSides;
        return true;
    }

    /// Walkable ground straight below the capsule's centre, within reach.
    bool WalkableBelow(const Vec3& position, float reach) const {
        Proxy* proxy = nullptr;
        shapes::HitResult hit;
        const Vec3 c = position + centerOffset;
        // A point swept down: the tree walk of the casts, without committing the ray scenes after every move.
        return impl.CastNearest(shapes::QueryShape::Sphere(c, 0.0f), kVec3Down, halfSegment + radius + reach, mask,
                                true, &mover.Owner(), proxy, hit) &&
               hit.normal.y > walkableCos;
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
            if (!impl.CastNearest(ShapeAt(position), dir, len + skin, mask, true, &mover.Owner(), proxy, hit)) {
                position += delta;
                break;
            }
            const float travel = std::max(0.0f, hit.distance - skin);
            position += dir * travel;
            if (pushes != nullptr) pushes->Note(*proxy, dir);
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
    if (!InRange(displacement)) {
        Log::Error("Physics", "refused a move beyond " + std::to_string(static_cast<int>(kPhysicsLimit)) + " m on [" +
                                  Owner().Name() + "]");
        return flags_;
    }
    Transform& t = GetTransform();
    if (!IsActiveAndEnabled()) return kMoverNone;
    auto& physics = GetWorld().GetSystem<PhysicsWorld>();
    auto& impl = physics.Internals();
    // One sync for every cast of the move: nothing else runs between them.
    impl.Sync(false);
    const Proxy* self = impl.Find(*this);
    if (self == nullptr || self->outOfRange) return kMoverNone;  // out of range: logged when it left
    WorldShape shape;
    ComputeShape(shape);
    const float slope = std::isfinite(slopeLimit) ? Clamp(slopeLimit, 0.0f, 90.0f) : 45.0f;
    MoverPass pass{impl,
                   *this,
                   impl.layerCollides[static_cast<std::size_t>(Owner().Layer() & 31)],
                   shape.radius,
                   Length(shape.b - shape.a) * 0.5f,
                   std::isfinite(skinWidth) ? std::max(skinWidth, 1e-4f) : 0.01f,
                   std::max(std::cos(slope * kDeg2Rad) - 1e-4f, kMinGroundNormalY),
                   shape.center - t.Position()};
    const float step = std::isfinite(stepOffset) ? std::max(0.0f, stepOffset) : 0.0f;
    MoverPushes pushes;
    pass.pushes = &pushes;

    const Vec3 start = t.Position();
    const Vec3 horizontal{displacement.x, 0.0f, displacement.z};
    const bool stepping = step > 0.0f && Length(horizontal) > kMinMove && displacement.y <= 0.0f;
    const float fall = std::max(-displacement.y, 0.0f);
    Vec3 pos = start;
    int flags = kMoverNone;
    bool done = false;
    if (stepping) {
        // Up by the step height, across, then down onto what is there. Kept only when it lands on walkable
        // ground: a step onto a steep slope would let the mover climb it a step at a time.
        const Vec3 before = pos;
        int stepFlags = pass.Slide(pos, kVec3Up * step, false) & kMoverAbove;
        const float lifted = pos.y - before.y;
        stepFlags |= pass.Slide(pos, horizontal, true);
        int landing = kMoverNone;
        const bool landed = pass.Drop(pos, fall + lifted, landing);
        if (landed && ((landing & kMoverBelow) != 0 || pass.WalkableBelow(pos, step))) {
            flags = stepFlags | landing;
            if ((landing & kMoverBelow) == 0 && pass.WalkableBelow(pos, step)) flags |= kMoverBelow;
            done = true;
        } else {
            pos = start;
        }
    }
    if (!done) {
        if (displacement.y > 0.0f) flags |= pass.Slide(pos, kVec3Up * displacement.y, false) & kMoverAbove;
        flags |= pass.Slide(pos, horizontal, true);
        pass.Drop(pos, fall, flags);
    }
    flags_ = flags;
    const float dt = GetWorld().DeltaTime();
    velocity_ = dt > 0.0f ? (pos - start) / dt : Vec3(0.0f);
    if (dt > 0.0f) pushes.Apply(Length(horizontal) / dt);
    if (pos != start) {
        impl.moverSweeping = true;  // a swept move, not a teleport: the simulation gets the capsule's velocity
        t.SetPosition(pos);
        impl.moverSweeping = false;
    }
    return flags_;
}

}  // namespace platform
