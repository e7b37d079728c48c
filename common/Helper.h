#pragma once
// Shared records and helpers used by the character, the AI soldiers, the weapons and the UI.
//
// This header holds what the damage paths share: who hurt whom (ActorID), the melee attackers a body is
// touching (Attacker), and the set-up of a body's hit colliders; it also brings in the geometry, object,
// view, physics and animation helpers and the shared records, so that gameplay code includes one header.

#include <string>
#include <vector>

#include "common/HelperAnimation.h"
#include "common/HelperGeometry.h"
#include "common/HelperObjects.h"
#include "common/HelperPhysics.h"
#include "common/HelperRecords.h"
#include "common/HelperViews.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class AIController;
class BodyPartCollider;
class Controller;

namespace AIHelper {
struct GenericCollider;
}

namespace Helper {

/// An axis of the object's own frame.
enum class RotationAxes { X = 0, Y = 1, Z = 2 };

/// Names an attacker for team play; damage entries pass it along untouched. Single-player callers pass none
/// (an empty std::optional at the damage entries).
struct ActorID {
    int actorID = 0;   ///< the attacker's identity (the instance id of its object for type "instanceID")
    std::string type;  ///< what actorID is ("instanceID")

    /// Two records name the same attacker when both fields are equal.
    bool operator==(const ActorID&) const = default;

    static void Describe(auto& f) { f.Field("actorID", &ActorID::actorID).Field("type", &ActorID::type); }
};

/// A melee attacker whose damage volume is touching a body. One record per attacker, so that one swing
/// hurts the body once however many of its bones the volume touches; the record is dropped when the
/// attacker is gone or its volume is switched off between swings.
struct Attacker {
    platform::Handle<platform::SceneObject> attackerGO;  ///< the attacker's root object
    platform::Handle<platform::SceneObject> collider;    ///< the object carrying the attacker's melee volume
    /// The body's hit colliders this volume touches.
    std::vector<platform::Handle<BodyPartCollider>> collidersThatTakingDamage;
};

/// Gives every bone listed in BodyParts a hit collider owned by controller, with the part and damage factor
/// of its place in the list (0-1 body, 2 head, 3-6 legs, 7-10 hands), and makes the bone's rigid body
/// kinematic so the ragdoll stays inert while the character lives. The collider of entry 0 does the
/// per-frame and per-step work for the whole body (`checkColliders`). Empty entries are skipped; a bone
/// without a rigid body is reported and left as it is. Defined with the character
/// (character/BodyColliders.cpp).
void ManageBodyColliders(const std::vector<platform::Handle<platform::SceneObject>>& BodyParts, Controller& controller);

/// The same for a humanoid soldier; each new collider also joins the soldier's allBodyColliders. Defined with
/// the soldiers (ai/AIBodyColliders.cpp).
void ManageBodyColliders(const std::vector<platform::Handle<platform::SceneObject>>& BodyParts,
                         AIController& aiController);
/// A soldier without a humanoid skeleton: one hit collider per listed collider object, in order, with the
/// entry's damage factor; the first does the per-frame work for the body. Body parts keep their default
/// (head), and rigid bodies are left as they are.
void ManageBodyColliders(const std::vector<AIHelper::GenericCollider>& colliders, AIController& aiController);

}  // namespace Helper

PLATFORM_ENUM_NAMES(Helper::RotationAxes, "X", "Y", "Z")
