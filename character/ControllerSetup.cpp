// The character's set-up at its first frame.

#include "character/Controller.h"
#include "platform/audio/SoundSource.h"

using namespace platform;

void Controller::OnStart() {
    // The body-part colliders come first, before the rest of the set-up reads them.
    Helper::ManageBodyColliders(BodyParts, *this);
    if (firstSceneStart) {
        if (!damageSounds.empty() && !audioSource) audioSource = Handle<SoundSource>(Owner().GetOrAddComponent<SoundSource>());
        InitializeHealth();
        firstSceneStart = false;
    }
    ControlHealth("", std::nullopt);
    Owner().SetTag("Player");
}
