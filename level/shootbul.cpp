#include "level/shootbul.h"

#include <algorithm>
#include <array>

#include "level/myenemctr.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

using namespace platform;

namespace {
// How far past the first touch a bullet stops at the least on a chaser it would otherwise step over, so that
// the next physics step sees the two overlap. [Units: m]
constexpr float kEnterDepth = 0.02f;
}  // namespace

void shootbul::OnStart() { GetWorld().Destroy(&Owner(), kLifetime); }

void shootbul::OnUpdate() {
    // Held just inside a chaser until a physics step has seen the two overlap (steps come at their own rate,
    // and a frame may have none).
    const double lastStep = GetWorld().GetTime().fixedTime;
    if (heldSince_ >= 0.0) {
        if (lastStep == heldSince_) return;
        heldSince_ = -1.0;
    }
    Transform& t = GetTransform();
    const Vec3 direction = t.Forward();
    float step = kSpeed * GetWorld().DeltaTime();
    // A step (0.67 m at 60 frames a second) is longer than a chaser's trigger is deep off its centre, so the
    // bullet could stand before it at one step and past it at the next and never touch it. The step is swept
    // with the bullet's own sphere: a chaser it would pass over is entered this frame (the bullet stops just
    // inside), and the flight goes on from there the next. Chasers it already touches are left out by the cast;
    // other triggers (zones, items) do not take bullets and do not hold them up.
    if (step > 0.0f) {
        const SphereCollider* own = Owner().GetComponent<SphereCollider>();
        const float radius = own != nullptr ? static_cast<float>(own->radius) : 0.0f;
        std::array<RaycastHit, 8> hits;
        const int n = GetWorld().GetSystem<PhysicsWorld>().SphereCastNonAlloc(t.Position(), radius, direction, hits,
                                                                              step, kAllLayers, QueryTriggers::Hit);
        for (int i = 0; i < n; ++i) {
            const RaycastHit& hit = hits[static_cast<std::size_t>(i)];
            if (!hit.isTrigger || hit.object == nullptr || hit.object->GetComponent<myenemctr>() == nullptr) continue;
            // Stop where the path passes nearest the trigger's middle (the deepest overlap for a chaser's
            // sphere), at least a little past the first touch.
            const float nearest = Dot(hit.collider->WorldBounds().center - t.Position(), direction);
            const float stop = std::max(nearest, hit.distance + kEnterDepth);
            if (stop < step) {
                step = stop;
                heldSince_ = lastStep;
            }
            break;
        }
    }
    t.SetPosition(t.Position() + direction * step);
}
