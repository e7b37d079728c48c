// The body-part set-up of an AI soldier: a hit collider on every ragdoll bone of a humanoid, or on every
// listed collider of another body.

#include <string>

#include "ai/AIController.h"
#include "ai/AIHelper.h"
#include "character/BodyPartCollider.h"
#include "common/Helper.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace {

// Prepares the colliders through which a soldier takes hits. One overload of ManageBodyColliders
// takes humanoid bones in a fixed order and lets PartFor derive body part and multiplier from the
// index; the other takes listed colliders that bring their own multiplier. Both give each object a
// BodyPartCollider that points back to the soldier, and enter it through Enlist in
// allBodyColliders.
constexpr std::size_t kBodyPartCount = 11;
const std::string kSource = "Enemy";

/// Adds the collider to the soldier's list once, so that a repeated set-up does not list it twice.
void Enlist(AIController& ai, BodyPartCollider* part) {
    const auto handle = part->HandleOf<BodyPartCollider>();
    for (const auto& h : ai.allBodyColliders)
        if (h == handle) return;
    ai.allBodyColliders.push_back(handle);
}

struct PartOfEntry {
    BodyPartCollider::BodyPart part;
    float multiplier;
};

// Entries 0-1 body (0 the hips), 2 head, 3-6 legs, 7-10 hands.
PartOfEntry PartFor(std::size_t index, const AIController& ai) {
    using BP = BodyPartCollider::BodyPart;
    // The position in the list alone decides, so reordering the bones changes the damage they
    // take: index 5 fails the first two tests and gets the legs' multiplier.
    if (index <= 1) return {BP::Body, ai.bodyMultiplier};
    if (index == 2) return {BP::Head, ai.headMultiplier};
    if (index <= 6) return {BP::Legs, ai.legsMultiplier};
    return {BP::Hands, ai.handsMultiplier};
}

}  // namespace

void Helper::ManageBodyColliders(const std::vector<platform::Handle<platform::SceneObject>>& BodyParts,
                                 AIController& aiController) {
    const std::string& who = aiController.Owner().Name();
    // A wrong count is reported but does not stop the set-up. With 9 bones, entries 0 to 8 are
    // fitted and two hand entries go without; with 13 the last two are ignored.
    if (BodyParts.size() < kBodyPartCount)
        platform::Log::Error(kSource, "<color=red>Missing body parts</color> [BodyParts] of " + who + ": " +
                                          std::to_string(BodyParts.size()) + " of " + std::to_string(kBodyPartCount) +
                                          " bones listed; the rest get no hit collider");
    else if (BodyParts.size() > kBodyPartCount)
        platform::Log::Warning(kSource, "[" + who + "] BodyParts lists " + std::to_string(BodyParts.size()) +
                                            " bones; only the first " + std::to_string(kBodyPartCount) +
                                            " get hit colliders");

    BodyPartCollider* first = nullptr;
    for (std::size_t i = 0; i < BodyParts.size() && i < kBodyPartCount; ++i) {
        platform::SceneObject* bone = BodyParts[i].Get();
        if (bone == nullptr) continue;  // an empty entry gets no collider

        BodyPartCollider* part = bone->GetOrAddComponent<BodyPartCollider>();
        const PartOfEntry kind = PartFor(i, aiController);
        part->aiController = aiController.HandleOf<AIController>();
        part->bodyPart = kind.part;
        part->damageMultiplayer = kind.multiplier;
        Enlist(aiController, part);
        // Only the hips' entry is remembered; if it is empty, checkColliders is raised on no part.
        if (i == 0) first = part;

        // A missing collider or rigid body is only logged; the part is already enlisted by then
        // and stays so.
        if (bone->GetComponent<platform::Collider>() == nullptr)
            platform::Log::Error(
                kSource, "<color=red>Missing component</color> [Collider] on the bone " + bone->Name() + " of " + who);
        if (platform::RigidBody* body = bone->GetComponent<platform::RigidBody>())
            body->SetKinematic(true);  // the ragdoll stays inert while the soldier lives
        else
            platform::Log::Error(
                kSource, "<color=red>Missing component</color> [RigidBody] on the bone " + bone->Name() + " of " + who);
    }
    if (first != nullptr) first->checkColliders = true;
}

void Helper::ManageBodyColliders(const std::vector<AIHelper::GenericCollider>& colliders, AIController& aiController) {
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        platform::SceneObject* object = colliders[i].collider.Get();
        if (object == nullptr) continue;
        BodyPartCollider* part = object->GetOrAddComponent<BodyPartCollider>();
        // Written on every entry and not just the first, so a repeated set-up with another order
        // moves the flag to the new first one. An empty entry 0 leaves it down on all the others.
        part->checkColliders = i == 0;
        part->aiController = aiController.HandleOf<AIController>();
        part->damageMultiplayer = colliders[i].damageMultiplier;
        Enlist(aiController, part);
    }
}
