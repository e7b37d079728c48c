#pragma once
// Swept tests for things that move by writing their transform (projectiles, self-driven grenades): the step
// from the last position to the new one is tested as a whole, so a fast object never passes through a thin
// wall between two steps.
//
//   RaycastHit hit;
//   if (SweepMotion(physics, last, next, 0.0f, hit, mask, QueryTriggers::Hit, {&self, &owner})) Detonate(hit);

#include <initializer_list>

#include "platform/physics/PhysicsWorld.h"

namespace platform {

/// The nearest collider met by a sphere of radius (0: a point, the segment itself) moved from `from` to
/// `to`, leaving out every collider on or below the objects of ignore (null entries are skipped). A sphere
/// that starts touching a collider leaves it out, as every cast does. False, with hit empty, when nothing is
/// met, or when the motion is refused (non-finite or beyond kPhysicsLimit, logged).
bool SweepMotion(PhysicsWorld& physics, const Vec3& from, const Vec3& to, float radius, RaycastHit& hit,
                 LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Hit,
                 std::initializer_list<const SceneObject*> ignore = {});

}  // namespace platform
