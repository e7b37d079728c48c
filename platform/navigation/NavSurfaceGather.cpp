// Geometry of the scene's colliders for a surface build.
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace platform {

void NavSurface::GatherColliders(std::vector<NavSourceInput>& out) const {
    const std::vector<Collider*> colliders =
        collect == NavCollect::Children ? Owner().GetComponentsInChildren<Collider>() : GetWorld().FindAll<Collider>();
    for (const Collider* c : colliders) {
        // Level geometry only: no triggers, nothing switched off, only the chosen layers, and never what moves
        // by itself: colliders on dynamic bodies (dropped weapons, ragdolls), characters (agents and capsule
        // movers, with their bones) and obstacles (they carve by themselves). Kinematic bodies (doors) count.
        if (!c->IsActiveAndEnabled() || c->isTrigger || !layers.Contains(c->Layer())) continue;
        if (const RigidBody* body = c->AttachedBody(); body != nullptr && !body->isKinematic) continue;
        const SceneObject& o = c->Owner();
        if (o.GetComponentInParent<NavAgent>() != nullptr || o.GetComponentInParent<NavObstacle>() != nullptr ||
            o.GetComponentInParent<CapsuleMover>() != nullptr)
            continue;
        NavSourceInput in;
        in.key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c->InstanceId()));
        c->AppendWorldTriangles(in.vertices, in.indices);
        // Keep only whole triangles with corners inside the vertex list and within the navigation range.
        std::size_t kept = 0;
        for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
            bool good = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const int i = in.indices[t + k];
                good = good && i >= 0 && static_cast<std::size_t>(i) < in.vertices.size() &&
                       NavPointValid(in.vertices[static_cast<std::size_t>(i)]);
            }
            if (!good) continue;
            for (std::size_t k = 0; k < 3; ++k) in.indices[kept++] = in.indices[t + k];
        }
        in.indices.resize(kept);
        if (in.indices.empty()) continue;
        out.push_back(std::move(in));
    }
}

}  // namespace platform
