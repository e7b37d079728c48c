// Geometry of the scene's colliders for a surface build.
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavObstacle.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/Collider.h"

namespace platform {

void NavSurface::GatherColliders(std::vector<NavSourceInput>& out) const {
    const std::vector<Collider*> colliders =
        collect == NavCollect::Children ? Owner().GetComponentsInChildren<Collider>() : GetWorld().FindAll<Collider>();
    for (const Collider* c : colliders) {
        // Level geometry only: no triggers, nothing switched off, only the chosen layers, and never the
        // bodies of agents or obstacles (they move, and obstacles carve by themselves).
        if (!c->IsActiveAndEnabled() || c->isTrigger || !layers.Contains(c->Layer())) continue;
        const SceneObject& o = c->Owner();
        if (o.GetComponentInParent<NavAgent>() != nullptr || o.GetComponentInParent<NavObstacle>() != nullptr)
            continue;
        NavSourceInput in;
        in.key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c->InstanceId()));
        c->AppendWorldTriangles(in.vertices, in.indices);
        // Keep only whole triangles with finite corners inside the vertex list.
        std::size_t kept = 0;
        for (std::size_t t = 0; t + 2 < in.indices.size(); t += 3) {
            bool good = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const int i = in.indices[t + k];
                good = good && i >= 0 && static_cast<std::size_t>(i) < in.vertices.size() &&
                       IsFinite(in.vertices[static_cast<std::size_t>(i)]);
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
