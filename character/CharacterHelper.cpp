#include "character/CharacterHelper.h"

#include "level/SpawnZone.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;

namespace CharacterHelper {

void SetMeleeCollider(Collider* collider, Controller* /*controller*/, float /*damage*/,
                      int /*type*/) {
    if (collider != nullptr) collider->SetEnabled(false);
}

Vec3 GetRandomPointInRectangleZone(const SpawnZone& spawnZone) {
    const Transform& t = spawnZone.Owner().GetTransform();
    World& world = spawnZone.GetWorld();
    const Vec3 centre = t.Position();
    const Vec3 half = t.LocalScale() * 0.5f;
    Vec3 point{centre.x + world.Rand().Range(-half.x, half.x), centre.y,
               centre.z + world.Rand().Range(-half.z, half.z)};
    // Whatever is highest below the point carries the character: the floor, or a box standing on it.
    // Trigger volumes are not something to stand on, so the ray passes through them.
    RaycastHit hit;
    if (world.GetSystem<PhysicsWorld>().Raycast(point + kVec3Up, kVec3Down, hit, kUnlimited,
                                                kAllLayers, QueryTriggers::Ignore))
        point.y = hit.point.y;
    return point;
}

}  // namespace CharacterHelper
