/*
 * Keeps one live instance per world in a map of handles. The first to be created registers itself
 * and keeps its whole root object across loads; a later one finds that entry and destroys its own
 * object.
 */
#include "level/mysingelton.h"

#include <unordered_map>

using namespace platform;

namespace {
// One surviving instance per world (tests run several worlds in one process).
std::unordered_map<const World*, Handle<mysingelton>>& Instances() {
    static std::unordered_map<const World*, Handle<mysingelton>> instances;
    return instances;
}
}  // namespace

mysingelton* mysingelton::Instance(World& world) {
    auto it = Instances().find(&world);
    return it == Instances().end() ? nullptr : it->second.Get();
}

void mysingelton::OnCreate() {
    World& world = GetWorld();
    if (Instance(world) == nullptr) {
        Instances()[&world] = HandleOf<mysingelton>();
        world.KeepAcrossLoads(&GetTransform().Root().Owner());
    } else {
        world.Destroy(&Owner());
    }
}

void mysingelton::OnDestroy() {
    auto it = Instances().find(&GetWorld());
    // A duplicate's destruction must not remove the survivor's entry, so the entry goes only when
    // its handle no longer resolves.
    if (it != Instances().end() && it->second.Get() == nullptr) Instances().erase(it);
}
