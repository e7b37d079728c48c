// The inventory's side of picking items up: looking at an item and pressing the pick-up button, walking
// into one, and the tooltip that offers it.

#include <string>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperGeometry.h"
#include "common/HelperObjects.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;

namespace {

// The same index serves the keyboard and the gamepad tables, both for the press test and for the
// button name in the tooltip.
constexpr int kPickUpSlot = 8;
constexpr float kLookReach = 100.0f;   // the look-at ray. [Units: m]
constexpr float kTopDownAhead = 2.0f;  // the free top-down view looks down this far ahead of the head

// Indexes the name table with the enumerator's numeric value, so the table must follow the
// enumerators from 0. A value past the end, or a negative one after the cast to size_t, gives an
// empty view.
template <class E>
std::string_view NameOf(E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < std::size(EnumNames<E>::names) ? EnumNames<E>::names[i] : std::string_view{};
}

}  // namespace

// Leaves its answer in enablePickUpTooltip for UpdateTooltip. OnUpdate runs UpdateTooltip before
// this test, so the tooltip follows the look ray one frame later.
void InventoryManager::CheckPickUp() {
    ::Controller* character = Controller.Get();
    if (character == nullptr || Paused() || CameraPaused() || character->TypeOfCamera == CameraType::TopDown) return;
    const ::WeaponController* weapon = ActiveWeapon();
    // While the weapon is still being taken, is reloading or is aimed in first person, the offer
    // is withdrawn and no press is read.
    if (weapon != nullptr && (!hasWeaponTaken || weapon->isReloadEnabled ||
                              (weapon->isAimEnabled && character->TypeOfCamera == CameraType::FirstPerson))) {
        enablePickUpTooltip = false;
        return;
    }

    // The look ray
    World& world = GetWorld();
    const Transform* head =
        character->BodyObjects.Head.Get() != nullptr ? &character->BodyObjects.Head.Get()->GetTransform() : nullptr;
    // The head comes from the assigned body object, then from the animated skeleton, and last from
    // the character's own position.
    if (head == nullptr)
        if (AnimationStateMachine* anim = character->anim.Get()) head = anim->GetBone(HumanBone::Head);
    const Vec3 headPosition = head != nullptr ? head->Position() : character->GetTransform().Position();
    const bool topDownLikeThirdPerson =
        character->TypeOfCamera == CameraType::ThirdPerson && character->emulateTDModeLikeTP;
    Vec3 origin;
    Vec3 direction;
    if (topDownLikeThirdPerson) {
        origin = headPosition + character->GetTransform().Forward() * kTopDownAhead;
        direction = kVec3Down;
    } else {
        // The character's own camera has priority; the world's main camera is looked up only
        // without it, and with neither there is no ray to cast.
        const SceneObject* eye = character->thisCamera.Get();
        const Camera* main = eye == nullptr ? Camera::Main(world) : nullptr;
        const Transform* t = eye != nullptr ? &eye->GetTransform() : main != nullptr ? &main->GetTransform() : nullptr;
        if (t == nullptr) return;
        origin = t->Position();
        direction = t->Forward();
    }
    RaycastHit hit;
    if (!world.GetSystem<PhysicsWorld>().Raycast(origin, direction, hit, kLookReach,
                                                 Helper::LayerMask(world.GetLayers())))
        return;  // empty sky keeps the offer as it was

    PickupItem* item = hit.collider != nullptr ? hit.collider->Owner().GetComponent<PickupItem>() : nullptr;
    if (item == nullptr) {
        enablePickUpTooltip = false;
        return;
    }
    // DropWeapon keeps a dropped weapon's item disabled for a second, so a weapon just thrown is
    // passed over here.
    if (!item->IsActiveAndEnabled() || item->method == PickupItem::PickUpMethod::Collider) return;
    // In third person the camera stands away from the character, so reach counts from the head.
    // With the camera 3 m behind the head and an item 9 m ahead on the same line, hit.distance is
    // 12 but the reach is 9, which a limit of 10 accepts.
    const float reach = character->TypeOfCamera == CameraType::ThirdPerson && !character->emulateTDModeLikeTP
                            ? Distance(headPosition, hit.point)
                            : hit.distance;
    if (reach > static_cast<float>(item->distance)) {
        enablePickUpTooltip = false;
        return;
    }
    enablePickUpTooltip = true;

    bool pressed = pickUpUiButton;
    if (const ProjectSettings* settings = character->projectSettings.get()) {
        const InputSystem& input = world.GetSystem<InputSystem>();
        pressed = pressed ||
                  InputHelper::WasKeyboardOrMouseButtonPressed(input, settings->KeyboardControl(kPickUpSlot)) ||
                  InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kPickUpSlot));
    }
    if (!pressed) return;
    const std::string id = item->pickUpId;
    if (item->PickUpObject(Owner())) currentPickUpId = item->pickUpId.empty() ? id : item->pickUpId;
    // Cleared even when PickUpObject refuses, so one tap on the screen button makes one attempt at
    // the item.
    pickUpUiButton = false;
}

void InventoryManager::OnTriggerEnter(Collider& other) {
    PickupItem* item = other.Owner().GetComponent<PickupItem>();
    // No button is needed here. The Enabled test keeps a weapon that was just dropped from being
    // taken back by the character walking into it.
    if (item == nullptr || !item->Enabled() || !item->TakenByCollider()) return;
    if (item->PickUpObject(Owner())) currentPickUpId = item->pickUpId;
}

void InventoryManager::UpdateTooltip() {
    ::UIManager* ui = UI();
    const ::Controller* character = Controller.Get();
    UIText* tooltip = ui != nullptr ? ui->CharacterUI.infoTooltip.Get() : nullptr;
    if (tooltip == nullptr || character == nullptr) return;
    SceneObject& object = tooltip->Owner();
    // Showing tests the whole hierarchy, because a switched-off parent hides the text too. Hiding
    // looks at and changes the object's own flag alone, so the parents stay as they are.
    if (enablePickUpTooltip && !object.ActiveInHierarchy()) {
        UIHelper::EnableAllParents(&object);
        std::string_view name;
        // The name is chosen at the moment the tooltip appears; changing between keyboard and
        // gamepad shows at its next appearance.
        if (const ProjectSettings* settings = character->projectSettings.get()) {
            const ::CameraController* rig = character->CameraController.Get();
            name = rig != nullptr && rig->useGamepad ? NameOf(settings->GamepadButton(kPickUpSlot))
                                                     : NameOf(settings->KeyboardButton(kPickUpSlot));
        }
        tooltip->SetText("Press ''" + std::string(name) + "'' button to pick up item");
    } else if (!enablePickUpTooltip && object.ActiveSelf()) {
        object.SetActive(false);
    }
}
