// The inventory wheel (a modal menu that picks a slot; the switch happens when it closes), the on-screen
// button handlers and the IK pass that keeps the hands on the weapon.

#include <array>
#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "character/HandsIK.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "ui/UIHud.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;

namespace {

// Opens and closes the slot wheel, turns stick, key and button input into a chosen slot and entry,
// and blends the hands, head and fingers onto the weapon. ActivateInventory stores the selection
// it starts from, SelectWeaponInInventory moves currentSlot and records in hasWeaponChanged and
// hideAllWeapons what has to happen, and DeactivateInventory then either undoes the choice or
// calls GetNewWeapon. While the wheel is open, WheelInput runs CheckInventoryButtons, which polls
// the pad before it updates the arrows. OnIK works apart from this: it moves the blend weights
// over time and poses the character on one animator layer.
constexpr int kInventorySlot = 7;
constexpr int kHealthKitPadSlot = 12;
constexpr int kAmmoKitPadSlot = 13;
constexpr int kWheelAxis = 2;     // picks a slot
constexpr int kMovementAxis = 0;  // its vertical cycles the entries of the slot
constexpr int kInventoryActivity = 7;
// Allowed difference on each axis, not an angle. It is wide enough that neighbouring points
// overlap and every unit direction matches at least one of them.
constexpr float kCompassTolerance = 0.4f;
// Used twice for the vertical axis: as the band around zero that counts as released and as the
// permitted distance from a full push at 1 or -1.
constexpr float kCycleTolerance = 0.1f;

// The compass points of the wheel's slots, in the order they are tested.
struct CompassPoint {
    int slot;
    Vec2 direction;
};
// Order decides where two points overlap. Direction (0.35, 0.94) is within 0.4 of both slot 1 and
// slot 2 on each axis, and slot 1 wins because it comes first. Slot 0 is tested last, so it loses
// both of its shared borders.
constexpr std::array<CompassPoint, 8> kCompass = {{
    {1, {0.0f, 1.0f}},
    {2, {0.707f, 0.707f}},
    {3, {1.0f, 0.0f}},
    {4, {0.707f, -0.707f}},
    {5, {0.0f, -1.0f}},
    {6, {-0.707f, -0.707f}},
    {7, {-1.0f, 0.0f}},
    {0, {-0.707f, 0.707f}},
}};

// The remainder of a negative number is negative in C++, so count is added before the second
// remainder: with 4 entries, -1 gives -1, then 3. A count of zero would divide by zero, so callers
// return early on empty lists.
int Wrap(int value, int count) { return ((value % count) + count) % count; }

}  // namespace

int InventoryManager::CompassSlot(const Vec2& direction) {
    for (const CompassPoint& p : kCompass)
        if (std::abs(direction.x - p.direction.x) <= kCompassTolerance &&
            std::abs(direction.y - p.direction.y) <= kCompassTolerance)
            return p.slot;
    // Reached by input that is not of unit length, such as (0, 0), which is too far from every
    // point. Callers must test for -1 before indexing slots.
    return -1;
}

// ---- The wheel's pictures ----

void InventoryManager::ShowImage(std::string_view type) {
    if (const ::UIManager* ui = UI()) ui->CharacterUI.ShowImage(type, *this);
}

void InventoryManager::MarkSlot(int slot, std::string_view type) {
    if (const ::UIManager* ui = UI()) Helper::ChangeButtonColor(*ui, slot, type);
}

// ---- Opening and closing ----

void InventoryManager::ActivateInventory() {
    ::Controller* character = Controller.Get();
    ::UIManager* ui = UI();
    if (character == nullptr || ui == nullptr) return;
    const ::WeaponController* weapon = ActiveWeapon();
    // The wheel stays shut during a reload, and during aiming when the weapon uses an aim texture.
    // Aiming without one does not block it.
    if (weapon != nullptr && ((weapon->isAimEnabled && weapon->useAimTexture) || weapon->isReloadEnabled)) return;
    // A held weapon whose hasWeaponTaken is still false also blocks opening. With no active weapon
    // that flag is not looked at.
    if ((weapon != nullptr && !hasWeaponTaken) || Paused() || inventoryIsOpened || character->AdjustmentScene) return;

    // Slot and entry are saved together, as DeactivateInventory restores both. This has to come
    // before CheckInventoryButtons, which reads the pad and may move the selection during this
    // same call.
    previousSlot = currentSlot;
    previousWeaponInSlot = slots[static_cast<std::size_t>(currentSlot)].currentWeaponInSlot;
    inventoryIsOpened = true;
    ManageUIButtons();
    CheckInventoryButtons();
    DeselectAllSlots(currentSlot);
    // A current slot holding an empty grenade entry is left in its normal colour, even though it
    // is the current one.
    if (!EmptyGrenade(CurrentEntry())) MarkSlot(currentSlot, "high");
    ShowImage("weapon");
    ShowImage("health");
    ShowImage("ammo");
    UIHelper::SetVisible(ui->CharacterUI.Inventory.MainObject, true);
    character->hasMoveButtonPressed = false;
    // Pairs with DeactivateInventory, which releases the camera again. Another way of closing the
    // wheel would have to do the same.
    if (::CameraController* rig = character->CameraController.Get()) rig->cameraPause = true;
    closeInventory = false;
}

void InventoryManager::DeactivateInventory() {
    ::Controller* character = Controller.Get();
    ::UIManager* ui = UI();
    if (character == nullptr || ui == nullptr || !ui->CharacterUI.Inventory.MainObject) return;
    UIHelper::SetVisible(ui->CharacterUI.Inventory.MainObject, false);
    // Kept because the flag is cleared on the next line. The undo below needs it: when the wheel
    // was not open, the saved slot and entry may belong to an earlier opening.
    const bool wasOpen = inventoryIsOpened;
    inventoryIsOpened = false;
    if (::CameraController* rig = character->CameraController.Get()) rig->cameraPause = false;

    if (wasOpen && EmptyGrenade(CurrentEntry())) {
        // No grenades left: the choice is undone.
        MarkSlot(previousSlot, "high");
        // Both slots are recoloured before currentSlot is overwritten. If they are the same slot,
        // this second call wins and the empty grenade slot stays normal, as it was on opening.
        MarkSlot(currentSlot, "norm");
        currentSlot = previousSlot;
        slots[static_cast<std::size_t>(currentSlot)].currentWeaponInSlot = previousWeaponInSlot;
        hasWeaponChanged = false;
    } else {
        MarkSlot(currentSlot, "high");
    }
    DeselectAllSlots(currentSlot);
    ManageUIButtons();
    // The actual switch. Until here, browsing has only changed indices, pictures and flags;
    // hideAllWeapons covers the choice of fists, for which hasWeaponChanged is false.
    if (hasWeaponChanged || hideAllWeapons) GetNewWeapon(false);
}

void InventoryManager::CheckInventoryButtons() {
    // Comes first because it can change currentSlot, the entry index and gamepadInput, all of
    // which decide what is shown below.
    InventoryGamepadInputs();
    ::UIManager* ui = UI();
    if (ui == nullptr) return;
    UIHelper::Inventory& wheel = ui->CharacterUI.Inventory;
    // Kit arrows need at least two kits to cycle through, and they disappear while the selection
    // stick is tilted. The weapon arrows further down ignore the stick.
    const bool healthArrows = HealthKits.size() > 1 && !gamepadInput;
    UIHelper::SetVisible(wheel.UpHealthButton, healthArrows);
    UIHelper::SetVisible(wheel.DownHealthButton, healthArrows);
    const CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
    const CharacterHelper::Weapon* entry = CurrentEntry();
    const bool ammoArrows =
        !slot.weaponSlotInGame.empty() && !gamepadInput && entry != nullptr && entry->WeaponAmmoKits.size() > 1;
    UIHelper::SetVisible(wheel.UpAmmoButton, ammoArrows);
    UIHelper::SetVisible(wheel.DownAmmoButton, ammoArrows);
    const bool several = slot.weaponSlotInGame.size() > 1;
    UIHelper::SetVisible(wheel.UpWeaponButton, several);
    UIHelper::SetVisible(wheel.DownWeaponButton, several);
    UIHelper::SetVisible(wheel.WeaponsCount, several);
    // The index counts from zero, so the first of three entries is shown as "1/3".
    if (UIText* count = wheel.WeaponsCount.Get(); count != nullptr && several)
        count->SetText(std::to_string(slot.currentWeaponInSlot + 1) + "/" +
                       std::to_string(slot.weaponSlotInGame.size()));
}

void InventoryManager::InventoryGamepadInputs() {
    const ::Controller* character = Controller.Get();
    const ProjectSettings* settings = character != nullptr ? character->projectSettings.get() : nullptr;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    // Without a pad, gamepadInput must be cleared here, or the kit arrows would stay hidden after
    // the pad is unplugged.
    if (settings == nullptr || input.CurrentGamepad() == nullptr) {
        gamepadInput = false;
        return;
    }
    const Vec2 stick = InputHelper::ReadAxis(input, *settings, kWheelAxis);
    // Tells whether the stick is in use in this call, so it drops back to false once the stick is
    // centred. The length test also keeps a zero vector away from Normalize.
    gamepadInput = Length(stick) > 0.0f;
    if (gamepadInput) {
        // Normalizing makes the direction count and not the tilt: (0.2, 0.2) becomes about (0.707,
        // 0.707) and picks slot 2.
        const int slot = CompassSlot(Normalize(stick));
        // Pointing at an empty slot keeps the previous selection.
        if (slot != -1 && !slots[static_cast<std::size_t>(slot)].weaponSlotInGame.empty()) {
            SelectWeaponInInventory(slot);
            DeselectAllSlots(slot);
            MarkSlot(slot, "high");
        }
    }
    const float vertical = InputHelper::ReadAxis(input, *settings, kMovementAxis).y;
    // A latch gives one step per push. A reading of 0.95 steps once and sets it; holding the stick
    // or easing back to 0.5 does nothing more; a reading within 0.1 of zero releases it for the
    // next step.
    if (std::abs(vertical) <= kCycleTolerance) {
        verticalPushed_ = false;
    } else if (!verticalPushed_ && std::abs(vertical + 1.0f) <= kCycleTolerance) {
        verticalPushed_ = true;
        DownInventoryValue("weapon");
    } else if (!verticalPushed_ && std::abs(vertical - 1.0f) <= kCycleTolerance) {
        verticalPushed_ = true;
        UpInventoryValue("weapon");
    }
    canChangeWeaponInSlot = !verticalPushed_;
    // character cannot be null here, as settings was obtained through it and has been checked.
    if (InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kHealthKitPadSlot), *character))
        UseKit("health");
    if (InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kAmmoKitPadSlot), *character)) {
        // The entry is looked up again at this point because the stick handling above may have
        // changed the selection.
        const CharacterHelper::Weapon* entry = CurrentEntry();
        if (entry != nullptr && !entry->WeaponAmmoKits.empty()) UseKit("ammo");
    }
}

// ---- Selection ----

void InventoryManager::SelectWeaponInInventory(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    CharacterHelper::InventorySlot& s = slots[static_cast<std::size_t>(slot)];
    if (s.weaponSlotInGame.empty()) return;
    // An index left outside the list, for example after the list has shrunk, falls back to the
    // first entry. The emptiness test above guarantees that entry 0 exists.
    if (s.currentWeaponInSlot < 0 || s.currentWeaponInSlot >= static_cast<int>(s.weaponSlotInGame.size()))
        s.currentWeaponInSlot = 0;
    const CharacterHelper::Weapon& entry = s.weaponSlotInGame[static_cast<std::size_t>(s.currentWeaponInSlot)];
    // Fists have no weapon object to switch to, so the choice is carried by hideAllWeapons alone.
    if (entry.fistAttack) {
        hideAllWeapons = true;
        hasWeaponChanged = false;
    } else if (const SceneObject* object = entry.weapon.Get()) {
        weaponId = object->InstanceId();
        // An empty grenade can be pointed at, and currentSlot still moves to it below, but no
        // switch is requested. DeactivateInventory goes back to the saved slot if this is still
        // the choice on closing.
        if (EmptyGrenade(&entry)) {
            hasWeaponChanged = false;
        } else {
            hideAllWeapons = false;
            // Picking the weapon that is already current clears the flag, so returning to it
            // before closing cancels an earlier pick.
            hasWeaponChanged = currentWeapon.Get() == nullptr || currentWeapon.Get() != object;
        }
    }
    // previousSlot is the slot the wheel opened with. On the pad path, InventoryGamepadInputs
    // resets the other slots itself through DeselectAllSlots.
    if (!gamepadInput && previousSlot != slot) MarkSlot(previousSlot, "norm");
    currentSlot = slot;
    // Drawn after currentSlot is set, because ShowImage hands this manager to the UI and it should
    // already hold the new slot.
    ShowImage("ammo");
    MarkSlot(slot, "high");
}

// Resets colours only and leaves the selection alone. The slot passed in is skipped, not
// highlighted, so callers mark it themselves.
void InventoryManager::DeselectAllSlots(int curSlot) {
    for (int s = 0; s < kSlots; ++s)
        if (s != curSlot) MarkSlot(s, "norm");
    // The kit buttons keep the look the content gave them.
}

void InventoryManager::UpInventoryValue(std::string_view type) {
    if (type == "weapon") {
        CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
        const int count = static_cast<int>(slot.weaponSlotInGame.size());
        if (count == 0) return;
        // The index has to move before SelectWeaponInInventory, which reads it to set weaponId and
        // the switch flags. With 3 entries, index 2 goes to 3 and wraps to 0.
        slot.currentWeaponInSlot = Wrap(slot.currentWeaponInSlot + 1, count);
        ShowImage("weapon");
        SelectWeaponInInventory(currentSlot);
    } else if (type == "health") {
        if (HealthKits.empty()) return;
        // Health kits form one list for the whole character, and this only picks one. Using it is
        // left to UseKit.
        currentHealthKit = Wrap(currentHealthKit + 1, static_cast<int>(HealthKits.size()));
        ShowImage("health");
    } else if (type == "ammo") {
        // Ammo kits belong to the current weapon entry, so the range of currentAmmoKit depends on
        // which entry is selected.
        const CharacterHelper::Weapon* entry = CurrentEntry();
        if (entry == nullptr || entry->WeaponAmmoKits.empty()) return;
        currentAmmoKit = Wrap(currentAmmoKit + 1, static_cast<int>(entry->WeaponAmmoKits.size()));
        ShowImage("ammo");
    }
}

void InventoryManager::DownInventoryValue(std::string_view type) {
    if (type == "weapon") {
        CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
        const int count = static_cast<int>(slot.weaponSlotInGame.size());
        if (count == 0) return;
        // Stepping back from index 0 gives -1, which Wrap turns into the last entry.
        slot.currentWeaponInSlot = Wrap(slot.currentWeaponInSlot - 1, count);
        ShowImage("weapon");
        SelectWeaponInInventory(currentSlot);
    } else if (type == "health") {
        if (HealthKits.empty()) return;
        currentHealthKit = Wrap(currentHealthKit - 1, static_cast<int>(HealthKits.size()));
        ShowImage("health");
    } else if (type == "ammo") {
        const CharacterHelper::Weapon* entry = CurrentEntry();
        if (entry == nullptr || entry->WeaponAmmoKits.empty()) return;
        currentAmmoKit = Wrap(currentAmmoKit - 1, static_cast<int>(entry->WeaponAmmoKits.size()));
        ShowImage("ammo");
    }
}

// ---- Wheel input ----

void InventoryManager::WheelInput() {
    const ::Controller* character = Controller.Get();
    ::UIManager* ui = UI();
    const ProjectSettings* settings = character->projectSettings.get();
    if (ui == nullptr || !ui->CharacterUI.Inventory.MainObject || settings == nullptr) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();
    // mobileDebug sends a desktop build down the touch path, where the key and pad bindings for
    // the wheel are not read.
    const bool touch = GetWorld().GetSystem<Display>().IsMobile() || settings->mobileDebug;
    const ButtonControl key = settings->KeyboardControl(kInventorySlot);
    const ButtonControl pad = settings->GamepadControl(kInventorySlot);
    if (!touch) {
        if (settings->holdInventoryButton) {
            // Turning the activity off counts as letting go, so a wheel opened by holding the
            // button closes then too.
            const bool held =
                settings->IsActive(kInventoryActivity) && (InputHelper::IsKeyboardOrMouseButtonPressed(input, key) ||
                                                           InputHelper::IsGamepadButtonPressed(input, pad, *character));
            if (held && !inventoryIsOpened && !wheelHeld_) {
                ActivateInventory();
                // Records whether ActivateInventory really opened the wheel. If it refused, for
                // instance during a reload, the flag stays false and opening is tried again on the
                // next call while the button is held. Once set, it prevents reopening until
                // release, even if something else closes the wheel meanwhile.
                wheelHeld_ = inventoryIsOpened;
            } else if (!held && wheelHeld_) {
                wheelHeld_ = false;
                DeactivateInventory();
            }
        } else if (settings->IsActive(kInventoryActivity) &&
                   (InputHelper::WasKeyboardOrMouseButtonPressed(input, key) ||
                    InputHelper::WasGamepadButtonPressed(input, pad, *character))) {
            UIInventory();
        }
    } else if (settings->holdInventoryButton) {
        // pressedUIInventoryButton is compared with the open state, so each change acts once. On
        // touch without the hold setting, nothing opens or closes the wheel here; that is left to
        // UIInventory.
        if (pressedUIInventoryButton && !inventoryIsOpened)
            ActivateInventory();
        else if (!pressedUIInventoryButton && inventoryIsOpened)
            DeactivateInventory();
    }
    // Tested after the input above, so a wheel opened in this call is refreshed at once and one
    // just closed is not. This call is also what polls the pad while the wheel is open.
    if (inventoryIsOpened && !character->AdjustmentScene) CheckInventoryButtons();
}

// ---- On-screen buttons ----

void InventoryManager::UIInventory() {
    if (inventoryIsOpened)
        DeactivateInventory();
    else
        ActivateInventory();
}

void InventoryManager::UIAttack() {
    // The press is stored on the manager even with no active weapon, and copied to the weapon when
    // there is one. UIEndAttack must clear both copies.
    uiButtonAttack = true;
    if (::WeaponController* weapon = ActiveWeapon()) weapon->uiButtonAttack = true;
}

void InventoryManager::UIEndAttack() {
    uiButtonAttack = false;
    if (::WeaponController* weapon = ActiveWeapon()) {
        weapon->uiButtonAttack = false;
        weapon->wasEmptyMagSoundPlayed = false;
    }
}

void InventoryManager::UIAim() {
    // With no weapon active, the request goes to the manager's own Aim.
    if (::WeaponController* weapon = ActiveWeapon())
        weapon->Aim(false, false, false);
    else
        Aim();
}

void InventoryManager::UIReload() {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->Reload();
}

void InventoryManager::UIChangeAttackType() {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->ChangeAttack();
}

// ---- IK pass ----

void InventoryManager::OnIK(int layerIndex) {
    ::Controller* character = Controller.Get();
    if (inMultiplayerLobby || character == nullptr) return;
    AnimationStateMachine* anim = character->anim.Get();
    if (anim == nullptr) return;
    const float dt = GetWorld().DeltaTime();
    ::WeaponController* weapon = ActiveWeapon();
    const CameraType view = character->TypeOfCamera;
    const bool thirdPerson = view == CameraType::ThirdPerson;

    // Hand weight: up while the hands should be on the weapon, down otherwise.
    const CharacterHelper::Weapon* entry = CurrentEntry();
    // An open wheel counts as a weapon entry, so browsing over fists does not by itself lower the
    // hands from the weapon still held.
    const bool weaponEntry = (entry != nullptr && !entry->fistAttack) || inventoryIsOpened;
    bool handsOnWeapon = false;
    bool ikOffForState = false;
    if (weapon != nullptr) {
        // The weapon's current infos take precedence; WeaponInfos is the fallback when that list
        // is empty.
        const auto& infos = weapon->CurrentWeaponInfo.empty() ? weapon->WeaponInfos : weapon->CurrentWeaponInfo;
        const WeaponsHelper::WeaponInfo* info = nullptr;
        // The clamp needs a non-empty list, since its upper bound would otherwise be -1. With no
        // infos, info stays null and IK is allowed in both stances.
        if (!infos.empty())
            info = &infos[static_cast<std::size_t>(std::clamp(weapon->settingsSlotIndex, 0, int(infos.size()) - 1))];
        const bool ikStanding = info == nullptr || !info->disableIkInNormalState;
        const bool ikCrouching = info == nullptr || !info->disableIkInCrouchState;
        ikOffForState = character->isCrouch ? !ikCrouching : !ikStanding;
        const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
        const bool alwaysAim = character->isAlwaysTpAimEnabled && attack != nullptr &&
                               attack->AttackType != WeaponsHelper::TypeOfAttack::Melee;
        // Aiming overrides a stance that disables IK, and so does always-aim with a non-melee
        // attack. When crouched, disableIkInCrouchState matters in third person only; the other
        // views keep the hands on.
        handsOnWeapon = weapon->isAimEnabled || alwaysAim || (!character->isCrouch && ikStanding) ||
                        (character->isCrouch && (!thirdPerson || ikCrouching));
    }
    if (weaponEntry && weapon != nullptr && !weapon->isReloadEnabled && !anim->GetBool("Pause") && handsOnWeapon) {
        // In third person the weight climbs to 2 until the animator reports the weapon as taken.
        // At one unit per second from 0, that takes about two seconds instead of one, after which
        // the target is 1.
        const float target = thirdPerson && !anim->GetBool("HasWeaponTaken") ? 2.0f : 1.0f;
        // When crouched in third person, the weight waits until layer 0 is in one of these three
        // states. In other states it holds its value instead of falling.
        const bool crouchStates =
            !(thirdPerson && character->isCrouch) || anim->CurrentState(0).IsName("Crouch_Idle") ||
            anim->CurrentState(0).IsName("Crouch_Aim_Idle") || anim->CurrentState(0).IsName("Crouch_Walk_Forward");
        if (crouchStates) currentIKWeight += dt * (weapon->canceledReload ? 5.0f : 1.0f);
        if (currentIKWeight >= target) {
            // The 1.9 lies just under the third-person target of 2, so the parameter is set there
            // after the long climb. The other views set it on reaching 1.
            if (!thirdPerson || currentIKWeight > 1.9f) anim->SetBool("HasWeaponTaken", true);
            // Brings the weight back from as much as 2, or from a frame's overshoot, to full
            // strength.
            currentIKWeight = 1.0f;
            weapon->canceledReload = false;
            firstLayerSet = true;
        }
    } else {
        currentIKWeight = std::max(0.0f, currentIKWeight - dt);
        // With IK disabled for the stance, the climb above may never run, so the animator
        // parameter is set once the weight has run out.
        if (currentIKWeight <= 0.0f && ikOffForState) anim->SetBool("HasWeaponTaken", true);
    }

    // Arms layers
    if (!character->isRemoteCharacter && anim->LayerCount() > 3 && layerIndex == character->currentAnimatorLayer) {
        if (view == CameraType::TopDown) {
            anim->SetLayerWeight(2, 1.0f);
        } else if (thirdPerson && ikOffForState && firstLayerSet) {
            // The weight can exceed 1 during the climb to 2, hence the cap. firstLayerSet holds
            // this back until the hands have been fully on the weapon once.
            anim->SetLayerWeight(2, std::min(1.0f, currentIKWeight));
        }
        const bool hands = weapon == nullptr;
        // Layer 3 takes what layer 2 leaves: a weight of 0.3 there gives 0.7 here. First person
        // and empty hands switch it off.
        anim->SetLayerWeight(
            3, view == CameraType::FirstPerson || hands ? 0.0f : std::abs(anim->GetLayerWeight(2) - 1.0f));
    }

    // The head looks along the weapon while aiming it
    const bool aimingGun = weapon != nullptr && weapon->isAimEnabled && weapon->CurrentAttack() != nullptr &&
                           weapon->CurrentAttack()->AttackType != WeaponsHelper::TypeOfAttack::Melee &&
                           weapon->CurrentAttack()->AttackType != WeaponsHelper::TypeOfAttack::Grenade;
    // The head turns in slowly and lets go quickly: at a dt of 0.02, a step up covers 1.4% of the
    // remaining distance and a step down 10%. In first person the weight never rises, and while
    // aiming it is held.
    if (view != CameraType::FirstPerson)
        currentHeadIKWeight =
            aimingGun ? Lerp(currentHeadIKWeight, 1.0f, 0.7f * dt) : Lerp(currentHeadIKWeight, 0.0f, 5.0f * dt);
    else if (!aimingGun)
        currentHeadIKWeight = Lerp(currentHeadIKWeight, 0.0f, 5.0f * dt);

    // Hands on the weapon's targets, the head along the weapon, then the fingers' grip: on the view's layer
    // only, as the fingers bend from their pose once per pass.
    if (layerIndex != character->currentAnimatorLayer) return;
    if (weapon == nullptr) {
        Helper::FingersRotate(nullptr, *anim, "Null");
        return;
    }
    if (weapon->ActiveDebug) return;
    // This is the manager's own hasWeaponTaken, separate from the animator parameter
    // "HasWeaponTaken" set above.
    if (hasWeaponTaken && weapon->CanUseIK) {
        Transform* right = weapon->IkObjects.RightObject.Get() != nullptr
                               ? &weapon->IkObjects.RightObject.Get()->GetTransform()
                               : nullptr;
        Transform* left = weapon->IkObjects.LeftObject.Get() != nullptr
                              ? &weapon->IkObjects.LeftObject.Get()->GetTransform()
                              : nullptr;
        // Both targets are required. If either is absent, the hands and the look direction are
        // left alone, but the fingers are still posed.
        if (right != nullptr && left != nullptr) {
            Helper::HandsIK(*character, *weapon, *this, left, right, &CharacterHelper::HandOf(*character, false),
                            &CharacterHelper::HandOf(*character, true), currentIKWeight, true);
            const SceneObject* marker = character->DirectionObject.Get();
            const Vec3 facing =
                marker != nullptr ? marker->GetTransform().Forward() : character->GetTransform().Forward();
            // The look target lies 3 units ahead of the weapon: from (0, 1, 0) facing (0, 0, 1) it
            // is (0, 1, 3). The facing comes from DirectionObject when there is one, otherwise
            // from the character.
            anim->SetLookAtPosition(weapon->GetTransform().Position() + 3.0f * facing);
            anim->SetLookAtWeight(currentHeadIKWeight);
        }
    }
    // During a reload the fingers get the same "Null" mode as empty hands, so the weapon grip is
    // not requested until the reload ends.
    Helper::FingersRotate(weapon->CurrentInfo(), *anim, weapon->isReloadEnabled ? "Null" : "Weapon");
}
