/*
 * Destroys its object when something whose name contains "swat" enters the trigger.
 */
#include "level/deleteffect.h"

#include "platform/physics/Collider.h"

using namespace platform;

void deleteffect::OnTriggerEnter(Collider& other) {
    if (other.Owner().Name().find("swat") != std::string::npos) GetWorld().Destroy(&Owner());
}
