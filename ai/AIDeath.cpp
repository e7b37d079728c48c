// A soldier's death: leaving its zone with everything it held there, the corpse routine, and the body.

#include "ai/AIArea.h"
#include "ai/AIController.h"

using namespace platform;

void AIController::Death(std::string_view /*attackType*/, const std::optional<Helper::ActorID>& /*killer*/) {
    if (AIArea* zone = aiArea.Get()) {
        if (zone->multiplayerMatch) {
            StopMovement();
        } else {
            // Only soldiers that talk to each other go looking for a fallen comrade; every zone lets the dead
            // soldier go, so it is dealt no targets or points and asked to move no more.
            if (!zone->Independent()) StartRoutine(SomeoneSeeCorps(), "SomeoneSeeCorps");
            zone->Discharge(*this);
        }
    }
    AIHelper::DisableAllComponentsAfterDeath(*this);
}
