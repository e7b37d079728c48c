#include "character/CharacterHelper.h"

#include "platform/physics/Collider.h"

namespace CharacterHelper {

void SetMeleeCollider(platform::Collider* collider, Controller* /*controller*/, float /*damage*/,
                      int /*type*/) {
    if (collider != nullptr) collider->SetEnabled(false);
}

}  // namespace CharacterHelper
