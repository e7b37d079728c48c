/*
 * Links each cover point back to its cover and lists the instance ids that Owns searches; children
 * attached after OnCreate, or nested deeper, are not recognised.
 */
#include "ai/Cover.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

using namespace platform;

void Cover::OnCreate() {
    for (auto& point : points) point.parentCover = HandleOf<Cover>();
    Owner().SetTag("Cover");
    instanceIDs.push_back(Owner().InstanceId());
    for (Transform* child : GetTransform().Children()) {
        child->Owner().SetTag("Cover");
        instanceIDs.push_back(child->Owner().InstanceId());
    }
}

bool Cover::Owns(int instanceId) const {
    return std::find(instanceIDs.begin(), instanceIDs.end(), instanceId) != instanceIDs.end();
}
