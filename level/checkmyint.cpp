/*
 * Shows or hides the badge every frame from the current network status. The first child is looked
 * up once at start, and an update without a badge does nothing.
 */
#include "level/checkmyint.h"

#include "platform/core/Log.h"
#include "platform/services/Reachability.h"

using namespace platform;

void checkmyint::OnStart() {
    Transform* child = GetTransform().Child(0);
    if (child == nullptr) {
        Log::Warning("Home", "<color=yellow>Missing child</color> [offline badge] on [" + Owner().Name() + "]");
        return;
    }
    g = child->Owner().GetHandle();
}

void checkmyint::OnUpdate() {
    SceneObject* badge = g.Get();
    if (badge == nullptr) return;
    bool offline = GetWorld().GetSystem<Reachability>().Status() == NetworkReachability::None;
    badge->SetActive(offline);
}
