#pragma once
// A hit collider on one ragdoll bone of a player character or an AI soldier (exactly one owner is set).
//
// Bullets find the owner through it and scale their damage by damageMultiplayer. Melee volumes (tagged
// "Melee Collider") that enter it hurt the owner once per swing: the first bone a swing touches records the
// attacker and deals the damage, further bones only join the record, and the owner's first collider
// (checkColliders) drops the record once the attacker is gone or its volume is switched off, so the next
// swing hurts again. Flames (tagged "Fire") burn through the first collider only, once per physics step;
// for a soldier that collider is also its hearing trigger.

#include "platform/core/Component.h"

class AIController;
class Controller;

class BodyPartCollider : public platform::Component {
    PLATFORM_COMPONENT(BodyPartCollider)

    enum class BodyPart { Head = 0, Hands = 1, Legs = 2, Body = 3 };

    platform::Handle<::Controller> controller;      ///< owner when the bone belongs to a player character
    platform::Handle<::AIController> aiController;  ///< owner when the bone belongs to an AI soldier
    BodyPart bodyPart = BodyPart::Head;
    /// The owner's first collider: it alone does the per-frame clean-up and the fire, smoke and hearing work.
    bool checkColliders = false;
    /// Factor by which a weapon multiplies its damage when its bullet hits this bone; set by the set-up.
    float damageMultiplayer = 2.0f;

    static void Describe(auto& f) {
        f.Field("controller", &BodyPartCollider::controller)
            .Field("aiController", &BodyPartCollider::aiController)
            .Field("bodyPart", &BodyPartCollider::bodyPart)
            .Field("checkColliders", &BodyPartCollider::checkColliders)
            .Field("damageMultiplayer", &BodyPartCollider::damageMultiplayer)
            .AtLeast(0);
    }

    void OnUpdate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};

PLATFORM_ENUM_NAMES(BodyPartCollider::BodyPart, "Head", "Hands", "Legs", "Body")

// The description names both owners, so it is built only in BodyPartCollider.cpp, which sees all three types.
extern template const platform::TypeInfo& platform::TypeOf<BodyPartCollider>();
