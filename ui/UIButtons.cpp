/*
 * Connects the on-screen buttons to the character and its inventory, and decides which of them
 * show. SetMobileButtons is the set-up: it binds the actions, adds the pause listener and
 * refreshes the visibility. For a refresh, ManageUIButtons gathers the game's state into a
 * ButtonsState, ButtonsVisibility turns that into one flag per button without touching the scene,
 * and the flags are then applied. The bound actions hold handles and resolve them when they fire,
 * so a press after the character is gone does nothing.
 */
#include "ui/UIButtons.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/ui/UIEventTrigger.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

// The values are positions in uiButtons and in the visibility array, so the order of the UI's list
// must match them. They differ from the numbers given to st() in ButtonsVisibility, which index
// the settings' status list: reload is button 1 but status 4.
enum Button {
    kAim = 0,
    kReload = 1,
    kChangeView = 2,
    kChangeAttack = 3,
    kDropWeapon = 4,
    kAttack = 5,
    kSprint = 6,
    kCrouch = 7,
    kJump = 8,
    kPause = 9,
    kInventory = 10,
    kPickUp = 11,
    kUnused = 12,
    kWeaponDown = 13,
    kWeaponUp = 14,
    kCarInteraction = 15,
    kChangeMovement = 16,
};

/// The button at index i, or null.
UIButton* At(std::vector<Handle<UIButton>>& buttons, int i) {
    // Null stands for both an index past the end and an empty handle, so callers need one check.
    // The index must not be negative.
    return i < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(i)].Get() : nullptr;
}

}  // namespace

namespace UIHelper {

std::array<bool, kButtonCount> ButtonsVisibility(const ButtonsState& s, bool& stick) {
    using CharacterHelper::CameraType;
    // Common gate for the in-play buttons and the stick. Pause and inventory spell out their own
    // conditions instead: an open wheel hides pause but leaves the inventory button showing.
    const bool a = s.Playing();
    const auto st = [&s](int k) { return s.status[static_cast<std::size_t>(k)]; };
    std::array<bool, kButtonCount> v{};
    v[kAim] = a && st(5) && s.weaponHeld && s.aimMode && s.view != CameraType::TopDown;
    v[kReload] = a && st(4) && s.anyWeapon && !s.fistsHeld && s.weaponHeld && !s.grenade && !s.melee;
    v[kChangeView] = a && st(11) && s.enabledViews >= 2;
    // There must be something to switch to: a second attack, or two active bullet settings on a
    // single bullet attack. A weapon with one melee attack does not show the button.
    v[kChangeAttack] =
        a && st(19) && s.weaponHeld && (s.attackCount >= 2 || (s.attackCount == 1 && s.bullets && s.twoBulletSettings));
    v[kDropWeapon] = a && st(9) && s.slotHasWeapons && !s.fistsHeld && s.weaponHeld && !s.grenade;
    v[kAttack] = a && st(3) && s.canAttack && !s.autoAttack;
    v[kSprint] = a && st(0) && !s.runWithJoystick;
    v[kCrouch] = a && st(1) && s.view != CameraType::TopDown;
    v[kJump] = a && st(2);
    v[kPause] = s.mobile && !s.paused && !s.inCar && !s.wheelOpen && st(10);
    v[kInventory] = s.mobile && !s.inCar && !s.paused && st(7);
    // This flag can only hide the button, because ManageUIButtons skips the entry unless the game
    // is paused.
    v[kPickUp] = false;
    v[kUnused] = false;
    // Fists are not in weaponCount, so one gun plus fists does not show the switch buttons.
    v[kWeaponDown] = v[kWeaponUp] = a && st(16) && s.weaponCount > 1;
    v[kCarInteraction] = false;
    v[kChangeMovement] = a && st(20) && s.view != CameraType::FirstPerson;
    stick = a;
    return v;
}

// Settings may be null, in which case the display alone decides; mobileDebug turns the mobile
// controls on for other displays.
bool IsMobile(const ProjectSettings* projectSettings, World& world) {
    return world.GetSystem<Display>().IsMobile() || (projectSettings != nullptr && projectSettings->mobileDebug);
}

void SetMobileButtons(Controller& controller, GameManager* gameManager) {
    UIManager* ui = controller.UIManager.Get();
    InventoryManager* inventory = controller.Owner().GetComponent<InventoryManager>();
    if (ui == nullptr || inventory == nullptr) return;
    // Must come before the pause listener is added, because it clears the listeners of the pause
    // button too.
    Helper::AddButtonsEvents(ui->uiButtons, *inventory, controller);
    if (gameManager != nullptr)
        if (UIButton* pause = At(ui->uiButtons, kPause)) {
            // One pause listener however many characters are set up: the pause toggles, so a second one
            // would undo the first.
            pause->OnClick().RemoveAllListeners();
            // These stored calls are kept in a list beside the listeners, so a "Pause" entry has
            // to be removed separately.
            std::erase_if(pause->onClickCalls, [](const UIButtonCall& c) { return c.method == "Pause"; });
            Handle<GameManager> manager(gameManager);
            pause->OnClick().AddListener(*gameManager, [manager] {
                if (GameManager* m = manager.Get()) m->Pause(true);
            });
        }
    // No car interaction in this game.
    SetVisible(ui->uiButtons[kCarInteraction], false);
    // Comes last, so the visibility reflects the state at the end of the set-up.
    ManageUIButtons(controller, *inventory, *ui, false);
}

void ManageUIButtons(Controller& controller, InventoryManager& manager, UIManager& uiManager, bool /*isMultiplayer*/) {
    // A shorter list is left untouched as a whole, since the loop at the end indexes it without
    // further checks.
    if (static_cast<int>(uiManager.uiButtons.size()) < kButtonCount) return;
    const ProjectSettings* settings = uiManager.projectSettings.get();
    // Used when the UI has no settings. It has to be a named local, because ps may refer to it for
    // the rest of the function.
    const ProjectSettings defaults;
    const ProjectSettings& ps = settings != nullptr ? *settings : defaults;

    ButtonsState s;
    s.mobile = IsMobile(settings, uiManager.GetWorld());
    s.wheelOpen = uiManager.CharacterUI.Inventory.IsOpen();
    const GameManager* gm = uiManager.gameManager.Get();
    // Either source is enough: the character's own pause flag or the game manager's. A missing
    // manager counts as not paused.
    s.paused = controller.isPause || (gm != nullptr && gm->isPause);
    for (int k = 0; k < static_cast<int>(s.status.size()); ++k) s.status[static_cast<std::size_t>(k)] = ps.IsActive(k);
    s.runWithJoystick = ps.runWithJoystick;
    s.view = controller.TypeOfCamera;
    const auto& cp = controller.CameraParameters;
    // The change-view button needs at least two of these; with first and third person enabled the
    // count is 2 and it can show.
    s.enabledViews = (cp.activeFP ? 1 : 0) + (cp.activeTP ? 1 : 0) + (cp.activeTD ? 1 : 0);

    // The inventory: what is carried and what is in the hand.
    s.weaponCount = 0;
    // Counts over every slot, not just the current one, because the weapon up and down buttons
    // depend on the total.
    for (const auto& slot : manager.slots)
        for (const auto& entry : slot.weaponSlotInGame)
            if (!entry.fistAttack) ++s.weaponCount;
    s.anyWeapon = s.weaponCount > 0;
    if (manager.currentSlot >= 0 && manager.currentSlot < static_cast<int>(manager.slots.size())) {
        const auto& slot = manager.slots[static_cast<std::size_t>(manager.currentSlot)];
        s.slotHasWeapons = !slot.weaponSlotInGame.empty();
        const int i = slot.currentWeaponInSlot;
        // An index outside the slot, such as -1 or 0 in an empty slot, counts as fists, which
        // hides reload and drop. If currentSlot itself is out of range, this is skipped and the
        // defaults stay.
        s.fistsHeld = i < 0 || i >= static_cast<int>(slot.weaponSlotInGame.size()) ||
                      slot.weaponSlotInGame[static_cast<std::size_t>(i)].fistAttack;
    }
    if (const WeaponController* weapon = manager.ActiveWeapon()) {
        s.weaponHeld = true;
        s.attackCount = static_cast<int>(weapon->Attacks.size());
        s.aimMode = weapon->activeAimMode;
        // A weapon without a current attack still counts as held, but its attack type flags keep
        // their defaults.
        if (const WeaponsHelper::Attack* attack = weapon->CurrentAttack()) {
            s.grenade = attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade;
            s.melee = attack->AttackType == WeaponsHelper::TypeOfAttack::Melee;
            s.bullets = attack->AttackType == WeaponsHelper::TypeOfAttack::Bullets;
            s.autoAttack = attack->autoAttack;
            s.twoBulletSettings = attack->BulletsSettings.size() >= 2 && attack->BulletsSettings[0].Active &&
                                  attack->BulletsSettings[1].Active;
        }
    }
    // Bare fists can attack, and a carried weapon is enough even when none is in the hand.
    s.canAttack = s.weaponHeld || s.fistsHeld || s.anyWeapon;

    bool stick = false;
    const auto visible = ButtonsVisibility(s, stick);
    for (int i = 0; i < kButtonCount; ++i) {
        // Whether the pick-up button shows is the pick-up logic's call; pause only hides it.
        if (i == kPickUp && !s.paused) continue;
        SetVisible(uiManager.uiButtons[static_cast<std::size_t>(i)], visible[static_cast<std::size_t>(i)]);
    }
    SetVisible(uiManager.moveStick, stick);
    SetVisible(uiManager.moveStickOutline, stick);
}

}  // namespace UIHelper

namespace Helper {

// Each click binding clears the button's listeners first, and each trigger binding clears its
// entries, so a second call with the same settings replaces the actions instead of stacking them.
// Buttons absent from the list are skipped.
void AddButtonsEvents(std::vector<Handle<UIButton>>& buttons, InventoryManager& manager, Controller& controller) {
    const Handle<InventoryManager> inventory(&manager);
    const Handle<Controller> character(&controller);
    // An empty action only clears the button. The lambda captures by reference, which suffices
    // because it is used only during this call.
    const auto click = [&buttons, &controller](int index, std::function<void()> action) {
        UIButton* b = At(buttons, index);
        if (b == nullptr) return;
        b->OnClick().RemoveAllListeners();
        if (action) b->OnClick().AddListener(controller, std::move(action));
    };
    // Turns an inventory method into a listener. The handle is resolved at each click rather than
    // now, so the listener may outlive the inventory.
    const auto onInventory = [inventory](void (InventoryManager::*action)()) {
        return [inventory, action] {
            if (InventoryManager* m = inventory.Get()) (m->*action)();
        };
    };
    const ProjectSettings* settings = nullptr;
    if (const UIManager* ui = controller.UIManager.Get()) settings = ui->projectSettings.get();
    const ProjectSettings defaults;
    const ProjectSettings& ps = settings != nullptr ? *settings : defaults;

    click(kAim, onInventory(&InventoryManager::UIAim));
    click(kReload, onInventory(&InventoryManager::UIReload));
    click(kChangeView, [character] {
        if (Controller* c = character.Get()) c->ChangeCameraType();
    });
    click(kChangeAttack, onInventory(&InventoryManager::UIChangeAttackType));
    click(kDropWeapon, [inventory] {
        if (InventoryManager* m = inventory.Get()) m->DropWeapon(true);
    });
    click(kJump, [character] {
        if (Controller* c = character.Get()) c->Jump();
    });
    // The game manager's pause is added by the character's set-up, alone.
    click(kPause, {});
    click(kPickUp, onInventory(&InventoryManager::UIPickUp));
    click(kWeaponDown, onInventory(&InventoryManager::WeaponDown));
    click(kWeaponUp, onInventory(&InventoryManager::WeaponUp));
    click(kChangeMovement, [character] {
        if (Controller* c = character.Get()) c->ChangeMovementType();
    });

    // Attack is bound to press and release in all settings, since it needs a separate call to end.
    if (UIButton* b = At(buttons, kAttack)) addEventTriger(*b, manager, controller, kAttack);
    if (UIButton* b = At(buttons, kSprint)) {
        // In hold mode Sprint receives true on press and false on release, both marked "press". In
        // click mode each tap sends true marked "click" and no false ever follows, so Sprint has
        // only that word to tell the modes apart.
        if (ps.holdSprintButton) {
            addEventTriger(*b, manager, controller, kSprint);
        } else {
            click(kSprint, [character] {
                if (Controller* c = character.Get()) c->Sprint(true, "click");
            });
        }
    }
    if (UIButton* b = At(buttons, kCrouch)) {
        // Same split as sprint: two calls for a held button, one "click" call for a tap.
        if (ps.holdCrouchButton) {
            addEventTriger(*b, manager, controller, kCrouch);
        } else {
            click(kCrouch, [character] {
                if (Controller* c = character.Get()) c->Crouch(true, "click");
            });
        }
    }
    if (UIButton* b = At(buttons, kInventory)) {
        // Holding uses separate activate and deactivate calls, while a tap goes through the single
        // UIInventory call.
        if (ps.holdInventoryButton) {
            addEventTriger(*b, manager, controller, kInventory);
        } else {
            click(kInventory, onInventory(&InventoryManager::UIInventory));
        }
    }
}

// Gives a button separate actions for press and release; type is one of the Button values. An
// existing trigger is reused and its entries cleared, so repeated set-up does not make one press
// act twice.
void addEventTriger(UIButton& button, InventoryManager& manager, Controller& controller, int type) {
    UIEventTrigger* trigger = button.Owner().GetComponent<UIEventTrigger>();
    if (trigger == nullptr) trigger = button.Owner().AddComponent<UIEventTrigger>();
    if (trigger == nullptr) return;
    trigger->ClearEntries();
    const Handle<InventoryManager> inventory(&manager);
    const Handle<Controller> character(&controller);
    // As in AddButtonsEvents, but with the signature a trigger entry needs; the pointer data is
    // ignored.
    const auto onInventory = [inventory](void (InventoryManager::*action)()) {
        return [inventory, action](const PointerEventData&) {
            if (InventoryManager* m = inventory.Get()) (m->*action)();
        };
    };
    // Sprint and Crouch share one signature, so one helper serves both. The flag is fixed at
    // binding time: true for the press entry, false for the release entry.
    const auto onCharacter = [character](void (Controller::*method)(bool, std::string_view), bool active) {
        return [character, method, active](const PointerEventData&) {
            if (Controller* c = character.Get()) (c->*method)(active, "press");
        };
    };
    switch (type) {
        case kAttack:
            trigger->AddEntry(UIEventKind::PointerDown, onInventory(&InventoryManager::UIAttack));
            trigger->AddEntry(UIEventKind::PointerUp, onInventory(&InventoryManager::UIEndAttack));
            break;
        case kSprint:
            trigger->AddEntry(UIEventKind::PointerDown, onCharacter(&Controller::Sprint, true));
            trigger->AddEntry(UIEventKind::PointerUp, onCharacter(&Controller::Sprint, false));
            break;
        case kCrouch:
            trigger->AddEntry(UIEventKind::PointerDown, onCharacter(&Controller::Crouch, true));
            trigger->AddEntry(UIEventKind::PointerUp, onCharacter(&Controller::Crouch, false));
            break;
        case kInventory:
            trigger->AddEntry(UIEventKind::PointerDown, onInventory(&InventoryManager::UIActivateInventory));
            trigger->AddEntry(UIEventKind::PointerUp, onInventory(&InventoryManager::UIDeactivateInventory));
            break;
        // Any other type leaves the trigger empty, because its earlier entries are already
        // cleared.
        default: break;
    }
}

}  // namespace Helper
