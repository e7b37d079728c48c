// The body-part set-up of a player character: a hit collider on every ragdoll bone.

#include <string>

#include "character/BodyPartCollider.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace {

// What one bone receives: the body part it counts as and the damage multiplier copied from the
// character.
struct PartOfEntry {
    BodyPartCollider::BodyPart part;
    float multiplier;
};

// Entries 0-1 body (0 the hips), 2 head, 3-6 legs, 7-10 hands.
PartOfEntry PartFor(std::size_t index, const Controller& c) {
    using BP = BodyPartCollider::BodyPart;
    // The tests run in ascending order, so each needs only its upper bound: index 5 fails the
    // first two and lands in legs, index 8 falls through to hands.
    if (index <= 1) return {BP::Body, c.bodyMultiplier};
    if (index == 2) return {BP::Head, c.headMultiplier};
    if (index <= 6) return {BP::Legs, c.legsMultiplier};
    return {BP::Hands, c.handsMultiplier};
}

// 2 body + 1 head + 4 legs + 4 hands; keep it in step with the ranges in PartFor.
constexpr std::size_t kBodyPartCount = 11;

}  // namespace

void Helper::ManageBodyColliders(const std::vector<platform::Handle<platform::SceneObject>>& BodyParts,
                                 Controller& controller) {
    const std::string source = "Controller";
    // A wrong count is only reported. With 9 bones, entries 0-8 are still set up and the last two
    // hand entries get nothing.
    if (BodyParts.size() < kBodyPartCount)
        platform::Log::Error(source, "<color=red>Missing body parts</color> [BodyParts] of " +
                                         controller.Owner().Name() + ": " + std::to_string(BodyParts.size()) + " of " +
                                         std::to_string(kBodyPartCount) +
                                         " bones listed; the rest get no hit collider");
    else if (BodyParts.size() > kBodyPartCount)
        platform::Log::Warning(source, "[" + controller.Owner().Name() + "] BodyParts lists " +
                                           std::to_string(BodyParts.size()) + " bones; only the first " +
                                           std::to_string(kBodyPartCount) + " get hit colliders");

    BodyPartCollider* first = nullptr;
    for (std::size_t i = 0; i < BodyParts.size() && i < kBodyPartCount; ++i) {
        platform::SceneObject* bone = BodyParts[i].Get();
        if (bone == nullptr) continue;  // an empty entry gets no collider

        // Reuses a part already on the bone, so a second call overwrites its values instead of
        // stacking another component.
        BodyPartCollider* part = bone->GetOrAddComponent<BodyPartCollider>();
        const PartOfEntry kind = PartFor(i, controller);
        // This handle makes the part's trigger callbacks report melee and fire contacts to this
        // character.
        part->controller = controller.HandleOf<Controller>();
        part->bodyPart = kind.part;
        part->damageMultiplayer = kind.multiplier;
        if (i == 0) first = part;

        if (bone->GetComponent<platform::Collider>() == nullptr)
            platform::Log::Error(source, "<color=red>Missing component</color> [Collider] on the bone " + bone->Name() +
                                             " of " + controller.Owner().Name());
        if (platform::RigidBody* body = bone->GetComponent<platform::RigidBody>())
            body->SetKinematic(true);  // the ragdoll stays inert while the character lives
        else
            platform::Log::Error(source, "<color=red>Missing component</color> [RigidBody] on the bone " +
                                             bone->Name() + " of " + controller.Owner().Name());
    }
    // Only the hips part clears ended melee records and passes on fire. The records are shared by
    // the whole character, and with the flag on every bone, fire touching three bones would report
    // damage three times. Melee contacts ignore the flag, so every part still notes them. The null
    // check covers an empty list or an empty entry 0.
    if (first != nullptr) first->checkColliders = true;
}
