/*
 * Turns callbacks into short lines such as "ball hit walker", owner first, in the order they
 * arrive. Several recorders can share one list, which the test owns and must keep alive as long as
 * they may write to it.
 */
#pragma once
// A component that writes every trigger and collision callback it gets into a shared list.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

namespace physics_test {

class EventRecorder final : public platform::Component {
    PLATFORM_COMPONENT(EventRecorder)

    std::vector<std::string>* events = nullptr;

    void OnTriggerEnter(platform::Collider& other) override { Add("enter", other); }
    void OnTriggerStay(platform::Collider& other) override { Add("stay", other); }
    void OnTriggerExit(platform::Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(const platform::Collision& c) override {
        if (events) events->push_back(Owner().Name() + " hit " + c.object->Name());
        // Stored even without a list; a later hit overwrites it.
        lastCollision = c;
    }

    platform::Collision lastCollision;

private:
    void Add(const char* what, platform::Collider& other) {
        if (events) events->push_back(Owner().Name() + " " + what + " " + other.Owner().Name());
    }
};

}  // namespace physics_test
