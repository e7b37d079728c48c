/*
 * Marks characters as hidden while they are in a rectangle of grass. OnUpdate passes the live
 * controllers in the AI zone's records to Apply, which tests the position with Contains and writes
 * the mark that IsHidden reads.
 */
#include "level/StealthZone.h"

#include <cmath>

#include "ai/AIArea.h"
#include "character/Controller.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

using namespace platform;

void StealthZone::OnStart() { aiArea = Handle<AIArea>(GetWorld().FindFirst<AIArea>()); }

bool StealthZone::Contains(const Vec3& position) const {
    const Transform& t = GetTransform();
    const Vec3 centre = t.Position();
    const Vec3 half = t.LocalScale() * 0.5f;
    // The absolute value keeps a mirrored zone working. A width of 4 centred at x = 10 covers 8 to
    // 12, both excluded.
    const float hx = std::fabs(half.x), hz = std::fabs(half.z);
    return position.x > centre.x - hx && position.x < centre.x + hx && position.z > centre.z - hz &&
           position.z < centre.z + hz;
}

bool StealthZone::IsHidden(const Controller& character) { return character.inGrass && character.currentGrassID != -1; }

void StealthZone::Apply(Controller& character) const {
    const int id = Owner().InstanceId();
    if (Contains(character.GetTransform().Position())) {
        character.inGrass = hideOnlyWhenSquatting ? character.isCrouch : true;
        character.currentGrassID = character.inGrass ? id : -1;
    } else if (character.inGrass && character.currentGrassID == id) {
        // The id check keeps a zone from clearing a mark that another zone has set.
        character.inGrass = false;
        character.currentGrassID = -1;
    }
}

void StealthZone::OnUpdate() {
    const AIArea* area = aiArea.Get();
    if (area == nullptr) return;
    for (const auto& opponent : area->allPlayersInScene)
        if (opponent != nullptr)
            if (Controller* c = opponent->controller.Get()) Apply(*c);
}
