#include "weapons/DestroyObject.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/TrailStrip.h"

using namespace platform;

void DestroyObject::OnStart() { StartRoutine(CheckIfAlive()); }

Routine DestroyObject::CheckIfAlive() {
    co_await Seconds(destroyTime);
    // Minimap blips are not made for weapon effects yet, so there is no blip picture to remove with the object.
    GetWorld().Destroy(&Owner());
}

void DestroyObject::OnUpdate() {
    currentTime += GetWorld().DeltaTime();
    if (LineStrip* line = Owner().GetComponent<LineStrip>()) DecreaseColor(line->startColor, line->endColor);
    if (TrailStrip* trail = Owner().GetComponent<TrailStrip>()) DecreaseColor(trail->startColor, trail->endColor);
}

void DestroyObject::DecreaseColor(Color& startColor, Color& endColor) const {
    const float t = destroyTime > 0.0f ? currentTime / destroyTime : 1.0f;
    startColor.a += (0.0f - startColor.a) * t;
    endColor.a += (0.0f - endColor.a) * t;
}
