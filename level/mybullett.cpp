/*
 * Copies the bullet template once at start, at this object's position and rotation; without a
 * template it only logs a warning.
 */
#include "level/mybullett.h"

#include "platform/core/Log.h"

using namespace platform;

void mybullett::OnStart() {
    SceneObject* bullet = myb.Get();
    if (bullet == nullptr) {
        Log::Warning("Bullet", "<color=yellow>Missing template</color> [myb] on [" + Owner().Name() + "]");
        return;
    }
    GetWorld().Instantiate(*bullet, GetTransform().Position(), GetTransform().Rotation());
}
