/*
 * Burns whoever stays in a box trigger, by an amount proportional to the step's length.
 * OnTriggerStay may run several times per step for one victim, so FirstThisStep keeps the ids
 * already burnt and lets each through once. OnPhysicsUpdate empties that list and has to run
 * before the step's trigger calls.
 */
#include "props/DamageZone.h"

#include <algorithm>
#include <optional>

#include "ai/AIController.h"
#include "character/Controller.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

using namespace platform;

void DamageZone::OnStart() {
    if (BoxCollider* box = Owner().GetComponent<BoxCollider>()) {
        box->isTrigger = true;
        box->ShapeChanged();
    } else {
        Log::Warning("DamageZone", "<color=yellow>Missing component</color> [BoxCollider] on " + Owner().Name() +
                                       ". The zone will not burn anyone.");
    }
}

void DamageZone::OnPhysicsUpdate() { burntThisStep_.clear(); }

bool DamageZone::FirstThisStep(int instanceId) {
    // Characters and soldiers share this list, under the ids of their controller components and
    // not of the colliders' objects.
    if (std::find(burntThisStep_.begin(), burntThisStep_.end(), instanceId) != burntThisStep_.end()) return false;
    burntThisStep_.push_back(instanceId);
    return true;
}

void DamageZone::OnTriggerStay(Collider& other) {
    const float step = GetWorld().DeltaTime();
    SceneObject& object = other.Owner();
    if (object.CompareTag("Player")) {
        if (Controller* c = object.GetComponent<Controller>()) {
            if (FirstThisStep(c->InstanceId())) {
                const float damage = static_cast<float>(DamagePerSecond) * step;
                c->Damage(damage, "fire", std::nullopt);
                ++hits_;
                dealt_ += damage;
            }
        } else if (std::find(warnedObjects_.begin(), warnedObjects_.end(), object.InstanceId()) ==
                   warnedObjects_.end()) {
            // Remembered for the zone's lifetime, because this callback repeats every step and
            // would flood the log.
            warnedObjects_.push_back(object.InstanceId());
            Log::Warning("DamageZone", "<color=yellow>Missing component</color> [Controller] on " + object.Name() +
                                           ", tagged Player. It is not burnt.");
        }
    }
    // Searched up the parents, so that a soldier's body parts all lead to the same AIController
    // and thus to one id.
    if (AIController* ai = object.GetComponentInParent<AIController>()) {
        if (FirstThisStep(ai->InstanceId())) {
            // At a rate of 5 and a step of 0.02 s a soldier takes 5 * 0.2 * 0.02 = 0.02, a player
            // 0.1.
            const float damage = static_cast<float>(DamagePerSecond) * kSoldierRateFraction * step;
            ai->Damage(damage, "fire", std::nullopt);
            ++hits_;
            dealt_ += damage;
        }
    }
}
