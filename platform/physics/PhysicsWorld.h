#pragma once
// The physics service: simulation of rigid bodies and joints, trigger and collision events, and the world's
// queries (rays, casts, overlaps).
//
//   auto& physics = world.GetSystem<PhysicsWorld>();
//   RaycastHit hit;
//   if (physics.Raycast(eye, forward, hit, 50.0f, Layers::GetMask({"Default"}))) ...
//
// Every query takes a layer mask and a trigger option (triggers are hit unless told not to). A ray or cast
// that starts inside a collider does not report it. Multi-hit results are sorted nearest first; a buffer
// keeps the nearest hits that fit. Transforms written by gameplay are seen by the next query.

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/Bounds.h"

namespace platform {

class Collider;
class RigidBody;

class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    /// Every enabled collider on an active object, in the order they were enabled.
    const std::vector<Collider*>& Colliders() const { return colliders_; }

    // ---- Component registration (called by the components) ----
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);

private:
    std::vector<Collider*> colliders_;
};

}  // namespace platform
