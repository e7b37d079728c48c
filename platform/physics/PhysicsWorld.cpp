#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/Collider.h"

namespace platform {

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::AddCollider(Collider& collider) {
    if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) { std::erase(colliders_, &collider); }

void PhysicsWorld::ColliderChanged(Collider&) {}

}  // namespace platform
