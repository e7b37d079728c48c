#include "character/BodyPartCollider.h"
#include "character/Controller.h"

void RegisterCharacterTypes() {
    platform::TypeOf<Controller>();
    platform::TypeOf<BodyPartCollider>();
}
