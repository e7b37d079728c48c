#pragma once
// Results of the physics queries and contact events.

#include <limits>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class Collider;
class RigidBody;
class SceneObject;

/// Whether a query reports trigger colliders. Queries hit triggers unless told otherwise.
enum class QueryTriggers { Hit, Ignore };

inline constexpr LayerMask kAllLayers{0xFFFFFFFFu};
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

/// One hit of a ray or cast. A copyable value; an empty one (no collider) stands for "no hit".
struct RaycastHit {
    Vec3 point{0.0f};       ///< world point on the hit surface. [Units: m]
    Vec3 normal{0.0f};      ///< unit surface normal at the point, facing the query
    float distance = 0.0f;  ///< along the ray, or travel of the cast shape's centre. [Units: m]
    Collider* collider = nullptr;
    bool isTrigger = false;
    RigidBody* body = nullptr;      ///< the collider's attached body, or null
    SceneObject* object = nullptr;  ///< the object that owns the collider
    int triangleIndex = -1;         ///< mesh colliders: the triangle hit

    bool Hit() const { return collider != nullptr; }
};

/// One ray of a batched query. The direction need not be unit length; zero gives no hit.
struct RayQuery {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    float maxDistance = kUnlimited;
};

/// A ray the physics service cast, kept for drawing while ray recording is on.
struct DebugRay {
    Vec3 from{0.0f};
    Vec3 to{0.0f};     ///< the hit point, or the end of the ray (at most kDebugRayLength from its origin)
    bool hit = false;  ///< it found something (for batched any-hit rays, the end is the ray's end)
};
/// Unlimited rays are recorded this long. [Units: m]
inline constexpr float kDebugRayLength = 100.0f;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};        ///< from the other collider toward the receiver
    float separation = 0.0f;  ///< negative when penetrating. [Units: m]
};

/// What a collision-enter callback receives: the other side of the contact.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    RigidBody* body = nullptr;      ///< the other collider's body, or null for static geometry
    SceneObject* object = nullptr;  ///< the other collider's object
    std::vector<ContactPoint> contacts;
    Vec3 normal{0.0f};            ///< average contact normal, pointing toward the receiver
    Vec3 relativeVelocity{0.0f};  ///< receiver's velocity minus the other's at first contact. [Units: m/s]
};

}  // namespace platform
