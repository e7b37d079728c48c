/*
 * Collects the dynamic bodies met during a move through Note, then Apply raises their speed along
 * the ground in one pass.
 */
#include "platform/physics/MoverPushes.h"

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RigidBody.h"

namespace platform {

void MoverPushes::Note(const Proxy& proxy, const Vec3& dir) {
    BodyRecord* record = proxy.body;
    if (record == nullptr || record->body == nullptr || record->body->isKinematic || proxy.trigger) return;
    // Along the ground only: a mover standing on a crate does not press it into the floor.
    const Vec3 along = Normalize(Vec3(dir.x, 0.0f, dir.z));
    if (along == Vec3(0.0f)) return;
    // The first contact with a body fixes its push direction; later ones are ignored, as are new
    // bodies once the list is full.
    for (int i = 0; i < count_; ++i)
        if (pushes_[static_cast<std::size_t>(i)].body == record) return;
    if (count_ == kMaxBodies) return;
    pushes_[static_cast<std::size_t>(count_++)] = Push{record, along};
}

void MoverPushes::Apply(float speed) const {
    if (!(speed > 0.0f)) return;
    for (int i = 0; i < count_; ++i) {
        const Push& push = pushes_[static_cast<std::size_t>(i)];
        RigidBody* body = push.body->body;
        if (body == nullptr || body->isKinematic || !body->IsActiveAndEnabled()) continue;
        const Vec3 v = body->Velocity();
        const float along = Dot(v, push.direction);
        if (along >= speed) continue;
        // Adds only the shortfall: at speed 3, a body already moving at 1 along the push gains 2.
        body->SetVelocity(v + push.direction * (speed - along));
    }
}

}  // namespace platform
