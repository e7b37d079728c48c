/*
 * Sweeps a sphere along one straight step and reports the first hit whose object is not excluded.
 * Bad input is turned away before the physics world is touched; the cast then fills a shared list,
 * which is filtered by walking up each hit object's parents.
 */
#include "platform/physics/SweptMotion.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

namespace {

// A null object starts the walk with no transform, so the answer is false.
bool Under(const SceneObject* object, std::initializer_list<const SceneObject*> ignore) {
    for (const Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent())
        for (const SceneObject* o : ignore)
            if (o != nullptr && &t->Owner() == o) return true;
    return false;
}

}  // namespace

bool SweepMotion(PhysicsWorld& physics, const Vec3& from, const Vec3& to, float radius, RaycastHit& hit, LayerMask mask,
                 QueryTriggers triggers, std::initializer_list<const SceneObject*> ignore) {
    hit = RaycastHit{};
    // NaN fails every comparison, so the range tests alone would let it through.
    if (!IsFinite(from) || !IsFinite(to) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Error("Physics", "SweepMotion: refused a non-finite or negative motion");
        return false;
    }
    if (!InRange(from) || !InRange(to) || radius > kPhysicsLimit) {
        Log::Error("Physics", "SweepMotion: refused a motion beyond the coordinate limit");
        return false;
    }
    const Vec3 delta = to - from;
    const float length = Length(delta);
    // A zero step has no direction, and dividing by its length would give NaN.
    if (length <= 0.0f) return false;
    PhysicsWorld::Impl& impl = physics.Internals();
    impl.Sync(false);
    // One list kept between calls: projectiles sweep every physics step.
    static std::vector<std::pair<Proxy*, shapes::HitResult>> hits;
    hits.clear();
    impl.CastAll(shapes::QueryShape::Sphere(from, radius), delta / length, length, mask.value,
                 triggers == QueryTriggers::Ignore, hits);
    // The first accepted entry wins, so the result is the nearest only because the list runs
    // nearest first.
    for (const auto& [proxy, result] : hits) {
        if (Under(proxy->object, ignore)) continue;
        hit = impl.MakeHit(*proxy, result);
        return true;
    }
    return false;
}

}  // namespace platform
