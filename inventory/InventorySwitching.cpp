// The inventory's set-up, the carried weapons' creation, finding, activating, taking and dropping a weapon,
// the hand animations, the crosshair, the frame update and the HUD texts.

#include <algorithm>
#include <cmath>
#include <string>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/HelperAnimation.h"
#include "common/HelperObjects.h"
#include "input/InputHelper.h"
#include "input/ProjectSettings.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Format.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "ui/UIButtons.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;
using WeaponsHelper::TypeOfAttack;

namespace {

constexpr std::string_view kSource = "Inventory";

// Button slots of the input settings.
constexpr int kAttackSlot = 3;
constexpr int kAimSlot = 5;
constexpr int kDropSlot = 9;
// Next and previous have different indices in the keyboard and gamepad tables, whereas attack, aim
// and drop use one index for both.
constexpr int kKeyboardNextSlot = 16;
constexpr int kKeyboardPreviousSlot = 17;
constexpr int kGamepadNextSlot = 14;
constexpr int kGamepadPreviousSlot = 15;
// An index for ProjectSettings::IsActive, not a button slot, although it has the same number as
// the keyboard's next-weapon slot.
constexpr int kSwitchWeaponActivity = 16;

constexpr int kArmsLayer = 2;  // the weapon arms layer of the character's graph
constexpr float kDropSpeed = 5.0f;
constexpr float kSwitchAfterAim = 0.1f;  // seconds between the hands' return from aiming and the switch
constexpr float kDropPause = 1.0f;       // seconds before a dropped weapon can be taken or another dropped

const WeaponsHelper::Attack* CurrentAttackOf(const WeaponController* weapon) {
    return weapon != nullptr ? weapon->CurrentAttack() : nullptr;
}

// No weapon, or a weapon without a current attack, counts as not a grenade, so callers need no
// null test of their own.
bool IsGrenadeWeapon(const WeaponController* weapon) {
    const WeaponsHelper::Attack* attack = CurrentAttackOf(weapon);
    return attack != nullptr && attack->AttackType == TypeOfAttack::Grenade;
}

// Resolves the entry's handle on each call. Bare-hands entries and entries whose object no longer
// exists both give null.
WeaponController* WeaponOf(const CharacterHelper::Weapon* entry) {
    if (entry == nullptr) return nullptr;
    SceneObject* o = entry->weapon.Get();
    return o != nullptr ? o->GetComponent<WeaponController>() : nullptr;
}

// The placement record the weapon uses now; null when its list is empty.
const WeaponsHelper::WeaponInfo* CurrentInfo(const WeaponController& weapon) {
    // CurrentWeaponInfo has priority and WeaponInfos serves while it is empty. The index is
    // clamped into the list: with three records, 5 gives record 2 and -1 gives record 0. The
    // pointer points into the weapon's own vector, so do not keep it across a wait.
    const auto& infos = weapon.CurrentWeaponInfo.empty() ? weapon.WeaponInfos : weapon.CurrentWeaponInfo;
    if (infos.empty()) return nullptr;
    const auto index = static_cast<std::size_t>(std::clamp(weapon.settingsSlotIndex, 0, int(infos.size()) - 1));
    return &infos[index];
}

// A missing clip counts as 0 seconds, so TakeWeapon then has no clip time to wait for.
float ClipLength(const std::shared_ptr<const AnimationClip>& clip) { return clip ? clip->Length() : 0.0f; }

std::string WholeNumber(float value) { return FormatF0(value); }

}  // namespace

// ---- Queries ----

::WeaponController* InventoryManager::ActiveWeapon() const { return WeaponController.Get(); }

// The result points into weaponSlotInGame, so adding or erasing an entry of that slot invalidates
// it. DropWeapon therefore moves the kits out of the entry before it erases it.
CharacterHelper::Weapon* InventoryManager::CurrentEntry() {
    if (currentSlot < 0 || currentSlot >= static_cast<int>(slots.size())) return nullptr;
    CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
    if (slot.currentWeaponInSlot < 0 || slot.currentWeaponInSlot >= static_cast<int>(slot.weaponSlotInGame.size()))
        return nullptr;
    return &slot.weaponSlotInGame[static_cast<std::size_t>(slot.currentWeaponInSlot)];
}

// Goes through the non-const overload, which must therefore go on changing nothing.
const CharacterHelper::Weapon* InventoryManager::CurrentEntry() const {
    return const_cast<InventoryManager*>(this)->CurrentEntry();
}

::UIManager* InventoryManager::UI() const {
    const ::Controller* c = Controller.Get();
    return c != nullptr ? c->UIManager.Get() : nullptr;
}

// Without a character the answer is false, so a caller that needs the character must test for it
// itself. The queries below follow the same rule.
bool InventoryManager::Paused() const {
    const ::Controller* c = Controller.Get();
    return c != nullptr && c->isPause;
}

bool InventoryManager::CameraPaused() const {
    const ::Controller* c = Controller.Get();
    const ::CameraController* rig = c != nullptr ? c->CameraController.Get() : nullptr;
    return rig != nullptr && rig->cameraPause;
}

bool InventoryManager::AdjustmentScene() const {
    const ::Controller* c = Controller.Get();
    return c != nullptr && c->AdjustmentScene;
}

bool InventoryManager::WeaponAiming() const {
    const ::WeaponController* w = ActiveWeapon();
    return w != nullptr && w->isAimEnabled;
}

bool InventoryManager::WeaponReloading() const {
    const ::WeaponController* w = ActiveWeapon();
    return w != nullptr && w->isReloadEnabled;
}

// Bare hands and entries without an attack are not empty grenades; the current attack must be of
// the grenade type with curAmmo at 0 or below.
bool InventoryManager::EmptyGrenade(const CharacterHelper::Weapon* entry) {
    const ::WeaponController* w = WeaponOf(entry);
    const WeaponsHelper::Attack* attack = CurrentAttackOf(w);
    return attack != nullptr && attack->AttackType == TypeOfAttack::Grenade && attack->curAmmo <= 0.0f;
}

void InventoryManager::ManageUIButtons() {
    ::Controller* c = Controller.Get();
    ::UIManager* ui = UI();
    if (c != nullptr && ui != nullptr) UIHelper::ManageUIButtons(*c, *this, *ui, false);
}

// ---- Set-up ----

void InventoryManager::InitializeParameters(bool resetWeapons) {
    ::Controller* character = Controller.Get();
    if (character == nullptr || character->AdjustmentScene) return;
    currentIKWeight = 0.0f;
    // TakeWeapon sets this again when the take animation has run; until then changing and dropping
    // the weapon are refused.
    hasWeaponTaken = false;

    if (resetWeapons) {
        // A fresh start: nothing is in the hand until the search below takes the first usable entry.
        WeaponController = {};
        // Must be cleared before the search: SearchSlots passes over an entry whose object is
        // still currentWeapon.
        currentWeapon = {};
        InstantiateWeaponsAtStart();
        // The search starts before slot 0, so it wraps to slot 0 and takes the first usable entry there or
        // after it; slot 7's later entries are not looked at first.
        currentSlot = kSlots - 1;
        slots[static_cast<std::size_t>(currentSlot)].currentWeaponInSlot = 0;
        // SearchSlots steps before it looks, so from slot 7 the first visit is (7 + 1) % 8 = 0 and
        // the eighth is slot 7 itself. With no usable entry anywhere it ends with bare hands.
        SearchSlots(true);
    } else if (const CharacterHelper::Weapon* entry = CurrentEntry(); entry != nullptr && !entry->fistAttack) {
        // The slot and its current index are kept from before, so the same entry comes back
        // through the full activation, take animation included.
        ActivateWeapon(currentSlot, false, false);
    } else {
        ActivateHandsOnlyMode(false);
    }

    if (::UIManager* ui = UI()) UIHelper::SetVisible(ui->CharacterUI.WeaponAmmo, true);
    if (lineRenderer == nullptr) Helper::SetLineRenderer(lineRenderer, Owner());
    Owner().GetOrAddComponent<SoundSource>();
    CharacterHelper::SetMeleeCollider(LeftHandCollider.Get(), character, FistDamage, 3);
    CharacterHelper::SetMeleeCollider(RightHandCollider.Get(), character, FistDamage, 3);

    // Set-up runs again at each re-enabling; the flag limits the wiring of the UI to the first
    // time.
    if (!fistInstance) {
        CharacterHelper::SetInventoryUI(*character, *this);
        fistInstance = true;
    }
    DeactivateInventory();
}

void InventoryManager::InstantiateWeaponsAtStart() {
    ::Controller* character = Controller.Get();
    // hasAnyWeapon and the slots stay untouched on this return, so a remote character gets no
    // entries from its designer lists here.
    if (character == nullptr || character->AdjustmentScene || character->isRemoteCharacter) return;
    hasAnyWeapon = false;
    // Entries are appended to weaponSlotInGame and the list is not cleared first, so a second run
    // on the same slots would add every weapon again.
    for (int s = 0; s < kSlots; ++s) {
        // The designer list is copied: creating a weapon may not disturb the walk over it.
        const auto entries = slots[static_cast<std::size_t>(s)].weaponSlotInInspector;
        for (const WeaponsHelper::WeaponSlotInInventory& entry : entries) {
            const SceneObject* weapon = entry.weapon.Get();
            // A weapon has priority over the fistAttack mark: an entry with both set becomes a
            // weapon entry, and only one without a weapon can become bare hands.
            if (weapon == nullptr) {
                if (!entry.fistAttack) continue;
                CharacterHelper::Weapon hands;
                hands.fistAttack = true;
                slots[static_cast<std::size_t>(s)].weaponSlotInGame.push_back(std::move(hands));
                // Counted here because bare hands do not go through InstantiateWeapon, which
                // counts its own entries.
                ++allWeaponsCount;
                continue;
            }
            if (weapon->GetComponent<::WeaponController>() == nullptr) {
                // The message counts slots from 1, so index 0 is reported as slot 1.
                Log::Warning(kSource, "<color=yellow>Missing component</color> [WeaponController] on the weapon " +
                                          weapon->Name() + " of slot " + std::to_string(s + 1) + "; left out");
                continue;
            }
            WeaponsHelper::InstantiateWeapon(*weapon, s, *this, *character);
        }
    }
}

SceneObject* WeaponsHelper::InstantiateWeapon(const SceneObject& weapon, int slot, InventoryManager& manager,
                                              Controller& controller) {
    const ::WeaponController* original = weapon.GetComponent<::WeaponController>();
    // Refused before anything is created, so a bad template or slot leaves the world and the slots
    // as they were.
    if (original == nullptr || slot < 0 || slot >= InventoryManager::kSlots) return nullptr;
    World& world = controller.GetWorld();
    // Created inactive: it stays hidden until it becomes the active weapon, and its pick-up parts go before
    // any of their callbacks run.
    InstantiateOptions options;
    options.name = weapon.Name();
    options.inactive = true;
    SceneObject* copy = world.Instantiate(weapon, options);
    if (copy == nullptr) return nullptr;
    if (PickupItem* pickup = copy->GetComponent<PickupItem>()) {
        // The area is reached through the item, so it has to be removed while the item still
        // exists.
        if (BoxCollider* area = pickup->pickUpArea.Get()) world.RemoveComponentNow(area);
        world.RemoveComponentNow(pickup);
    }

    CharacterHelper::InventorySlot& s = manager.slots[static_cast<std::size_t>(slot)];
    // The slot points at its first entry after each creation, not at the one just added.
    s.currentWeaponInSlot = 0;
    CharacterHelper::Weapon carried;
    // The slot keeps a handle and not the object itself, which is why the code that reads entries
    // tests Get() for null.
    carried.weapon = copy->GetHandle();
    s.weaponSlotInGame.push_back(std::move(carried));
    manager.hasAnyWeapon = true;
    ++manager.allWeaponsCount;

    ::WeaponController* w = copy->GetComponent<::WeaponController>();
    w->OriginalScript = Handle<::WeaponController>(original);
    // A grenade attack has a single count, taken from inventoryAmmo; the others start with a full
    // magazine and keep inventoryAmmo as their reserve. With maxAmmo 30 and inventoryAmmo 90 the
    // HUD shows 30/90, and a grenade attack with inventoryAmmo 3 shows 3.
    for (Attack& attack : w->Attacks)
        attack.curAmmo = attack.AttackType == TypeOfAttack::Grenade ? attack.inventoryAmmo : attack.maxAmmo;
    Transform& hand = CharacterHelper::HandOf(controller, true);
    // With false the weapon keeps its local placement, so it sits in the hand as the template
    // defines it and not where it was in the world.
    if (copy->GetTransform().Parent() != &hand) copy->GetTransform().SetParent(&hand, false);
    w->Controller = controller.HandleOf<::Controller>();
    w->WeaponManager = manager.HandleOf<InventoryManager>();
    w->SetEnabled(true);
    return copy;
}

// ---- Finding the next weapon ----

int CharacterHelper::FindWeapon(const std::vector<InventorySlot>& slots, int slot, int startIndex, bool plus) {
    // Walks one slot in one direction without wrapping and returns the first usable index, or -1.
    // A start outside the list, such as -1 or the entry count, ends the loop at once, so callers
    // may pass the neighbour of the current index unchecked.
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return -1;
    const std::vector<Weapon>& entries = slots[static_cast<std::size_t>(slot)].weaponSlotInGame;
    const int count = static_cast<int>(entries.size());
    for (int i = startIndex; i >= 0 && i < count; i += plus ? 1 : -1) {
        const Weapon& entry = entries[static_cast<std::size_t>(i)];
        if (entry.fistAttack) return i;
        const ::WeaponController* weapon = WeaponOf(&entry);
        const WeaponsHelper::Attack* attack = CurrentAttackOf(weapon);
        // The object of this entry is gone; the walk goes on past it.
        if (weapon == nullptr) continue;
        // Ammunition decides for grenades alone. A gun with no rounds left can still be selected,
        // but a grenade entry needs at least one to throw.
        if (attack == nullptr || attack->AttackType != TypeOfAttack::Grenade || attack->curAmmo > 0.0f) return i;
    }
    return -1;
}

void InventoryManager::FindWeapon(bool plus, bool sendToNetwork) {
    if (currentSlot < 0 || currentSlot >= kSlots) currentSlot = 0;
    CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
    // With three entries and index 1, plus starts at 2. From index 2 it starts at 3, past the end,
    // and the search moves on to the other slots. A single entry has no neighbour to try.
    if (slot.weaponSlotInGame.size() > 1) {
        const int start = slot.currentWeaponInSlot + (plus ? 1 : -1);
        const int found = CharacterHelper::FindWeapon(slots, currentSlot, start, plus);
        if (found != -1) {
            slot.currentWeaponInSlot = found;
            const bool hands = slot.weaponSlotInGame[static_cast<std::size_t>(found)].fistAttack;
            // The two flags are set as opposites and describe the pending switch. ChooseWeapon
            // reads them, perhaps some frames later if an aim has to end first.
            hideAllWeapons = hands;
            hasWeaponChanged = !hands;
            GetNewWeapon(sendToNetwork);
            return;
        }
    }
    SearchSlots(plus);
}

// Leaves the current slot, then visits the slots one by one and takes the first usable entry of
// each as its candidate. The result is handed on through currentSlot, currentWeaponInSlot and the
// two pending-switch flags.
void InventoryManager::SearchSlots(bool plus) {
    MarkSlot(currentSlot, "norm");
    hasAnyWeapon = false;
    // The slot being left goes back to its first entry, so coming back to it does not resume at
    // the entry last used.
    slots[static_cast<std::size_t>(currentSlot)].currentWeaponInSlot = 0;
    const SceneObject* active = currentWeapon.Get();
    // Eight visits end at the starting slot. Going up from slot 2 the order is 3, 4, 5, 6, 7, 0,
    // 1, 2.
    for (int visit = 0; visit < kSlots; ++visit) {
        // kSlots is added before the modulo because -1 % 8 is -1 in C++; going down from slot 0
        // gives (0 + 8 - 1) % 8 = 7.
        currentSlot = plus ? (currentSlot + 1) % kSlots : (currentSlot + kSlots - 1) % kSlots;
        CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
        // Going down starts at a slot's last entry. In an empty slot the start is 0 or -1, and
        // both make FindWeapon return -1.
        const int start = plus ? 0 : static_cast<int>(slot.weaponSlotInGame.size()) - 1;
        const int found = CharacterHelper::FindWeapon(slots, currentSlot, start, plus);
        if (found == -1) continue;
        slot.currentWeaponInSlot = found;
        const CharacterHelper::Weapon& entry = slot.weaponSlotInGame[static_cast<std::size_t>(found)];
        if (entry.fistAttack) {
            hideAllWeapons = true;
            hasWeaponChanged = false;
            GetNewWeapon(false);
            return;
        }
        // The weapon already in the hand is no result, so the search moves on to the next slot.
        if (active == nullptr || entry.weapon.Get() != active) {
            hasWeaponChanged = true;
            hideAllWeapons = false;
            GetNewWeapon(false);
            // Set again after the call because GetNewWeapon may only have started the wait for an
            // aim to end; ActivateWeapon has then not yet restored the flag cleared above.
            hasAnyWeapon = true;
            return;
        }
    }
    // Nothing new in any slot: the hands go empty (the same weapon comes back at the next press).
    hideAllWeapons = true;
    // Eight steps have brought currentSlot back to the slot the search began in.
    hasWeaponChanged = false;
    GetNewWeapon(false);
}

void InventoryManager::GetNewWeapon(bool sendToNetwork) {
    if (::WeaponController* weapon = ActiveWeapon(); weapon != nullptr && weapon->isAimEnabled) {
        // The aim ends at once; the switch waits for the hands to come back from it.
        weapon->Aim(true, false, false);
        // The two flags and currentSlot keep the request during the wait; the routine gets no copy
        // of it.
        StartRoutine(SwitchWeaponTimeOut(), "SwitchWeaponTimeOut");
        return;
    }
    ChooseWeapon(sendToNetwork);
}

Routine InventoryManager::SwitchWeaponTimeOut() {
    // The hands finish lowering the weapon first; the switch follows a moment later.
    while (const ::WeaponController* weapon = ActiveWeapon()) {
        // The weapon is looked up again each frame, so the loop also ends when it disappears
        // during the wait.
        if (weapon->setHandsPositionsAim) break;
        co_await NextFrame{};
    }
    co_await Seconds(kSwitchAfterAim);
    // Acts on the flags as they are now, so a selection made during the wait replaces the earlier
    // one.
    ChooseWeapon(false);
}

// A pending weapon has priority over pending bare hands, and with neither flag set nothing
// happens. Each request is cleared once carried out, here for a weapon and inside
// ActivateHandsOnlyMode for the hands.
void InventoryManager::ChooseWeapon(bool sendToNetwork) {
    if (hasWeaponChanged) {
        ActivateWeapon(currentSlot, false, sendToNetwork);
        hasWeaponChanged = false;
    } else if (hideAllWeapons) {
        ActivateHandsOnlyMode(sendToNetwork);
    }
}

// ---- Activation ----

void InventoryManager::NullWeapons() {
    // Only the objects are hidden. WeaponController and currentWeapon keep their values, and it is
    // for the caller to set or clear them.
    for (CharacterHelper::InventorySlot& slot : slots)
        for (CharacterHelper::Weapon& entry : slot.weaponSlotInGame)
            if (SceneObject* o = entry.weapon.Get()) o->SetActive(false);
}

// Hides the old weapon, publishes the new one in WeaponController, then sets up animations, camera
// and crosshair and starts TakeWeapon. The handle has to be set early because those steps find the
// weapon through ActiveWeapon. The weapon may fire only when TakeWeapon and then ShootingTimeout
// have finished.
void InventoryManager::ActivateWeapon(int slot, bool isGrenade, bool /*sendToNetwork*/) {
    ::Controller* character = Controller.Get();
    if (character == nullptr || slot < 0 || slot >= kSlots) return;
    CharacterHelper::InventorySlot& s = slots[static_cast<std::size_t>(slot)];
    // Checked here and not through CurrentEntry, because slot is a parameter and may differ from
    // currentSlot.
    if (s.currentWeaponInSlot < 0 || s.currentWeaponInSlot >= static_cast<int>(s.weaponSlotInGame.size())) return;
    CharacterHelper::Weapon& entry = s.weaponSlotInGame[static_cast<std::size_t>(s.currentWeaponInSlot)];
    SceneObject* object = entry.weapon.Get();
    if (object == nullptr) {
        // A bare-hands entry (or a weapon that is gone) is held as empty hands.
        ActivateHandsOnlyMode(false);
        return;
    }
    // TakeWeapon looks up the active weapon after its wait, so a routine left from the previous
    // weapon would mark the new one as taken too early.
    StopRoutine(takeRoutine_);
    // This hides the weapon being activated as well, for instance when the next grenade comes from
    // the same entry; the next step shows it again.
    NullWeapons();

    object->SetActive(true);
    ::WeaponController* weapon = object->GetComponent<::WeaponController>();
    if (weapon == nullptr) {
        ActivateHandsOnlyMode(false);
        return;
    }
    WeaponController = Handle<::WeaponController>(weapon);
    // Stays false until ShootingTimeout finds the arms back in the idle state.
    weapon->canAttack = false;
    weapon->Controller = character->HandleOf<::Controller>();
    weapon->WeaponManager = HandleOf<InventoryManager>();
    weapon->SetEnabled(true);

    AnimationStateMachine* anim = character->anim.Get();
    const CameraType view = character->TypeOfCamera;
    const WeaponsHelper::WeaponInfo* info = CurrentInfo(*weapon);
    // The next grenade comes from the weapon already set up, so its clips, head bobbing, scope and
    // currentWeapon are left as they are.
    if (!isGrenade) {
        // Also clears the NoWeapons parameter that ActivateHandsOnlyMode set. TakeWeapon is
        // cleared too, and SetWeaponAnimations raises it again a little later through
        // SetAnimParameters.
        ResetAnimatorParameters();
        SetWeaponAnimations(false, view);
        if (::CameraController* rig = character->CameraController.Get()) rig->InitializeHeadBobbingValues(weapon);
        // Outside first person the arms layer is faded in only if the weapon allows hand IK in the
        // present stance. A standing character whose weapon has disableIkInNormalState set starts
        // no fade here.
        if (view != CameraType::FirstPerson && !character->isRemoteCharacter && info != nullptr) {
            const bool ikStanding = !character->isCrouch && !info->disableIkInNormalState;
            const bool ikCrouching = character->isCrouch && !info->disableIkInCrouchState;
            if (ikStanding || ikCrouching) {
                // Only one fade may run: two with different targets would pull the layer weight in
                // opposite directions.
                StopRoutine(layersRoutine_);
                layersRoutine_ = StartRoutine(ChangeAnimatorLayers(1.0f));
            }
        }
        currentWeapon = object->GetHandle();
        // DropWeapon puts the object back on the "Default" layer when it leaves the hand.
        Helper::ChangeLayersRecursively(object->GetTransform(), "Character");
        if (anim != nullptr) anim->SetBool("HasWeaponTaken", false);
        currentIKWeight = 0.0f;
        // A scope weapon's screen shows what the aim camera renders into the scope texture, made once: the
        // picture on the screen object is what this platform draws in place of a material's main texture.
        if (SceneObject* scopeScreen = weapon->useScope ? weapon->ScopeScreen.Get() : nullptr) {
            if (!ScopeScreenTexture)
                ScopeScreenTexture = std::make_shared<RenderTexture>(1024, 1024, 24, "Scope Screen");
            if (UIRawImage* picture = scopeScreen->GetComponent<UIRawImage>()) picture->texture = ScopeScreenTexture;
        }
        if (weapon->useAimTexture && weapon->aimCrosshairTexture)
            if (::UIManager* ui = UI())
                if (UIRawImage* aim = ui->CharacterUI.aimPlaceholder.Get()) {
                    // The fill images on both sides of the aim picture take this weapon's colour
                    // along with its texture.
                    aim->texture = weapon->aimCrosshairTexture;
                    for (const Handle<UIImage>* fill : {&ui->leftFillImageComponent, &ui->rightFillImageComponent})
                        if (UIImage* image = fill->Get()) image->color = weapon->fillColor;
                }
    }

    ManageUIButtons();
    SetCrosshair();
    // Both are decided afresh at the end of TakeWeapon.
    firstLayerSet = false;
    hasWeaponTaken = false;

    // In the adjustment scene the arms go straight to idle and no take routine starts, so
    // hasWeaponTaken and canAttack stay false.
    if (character->AdjustmentScene) {
        if (anim != nullptr) {
            anim->Play("Idle", 1);
            anim->Play("Idle", 2);
        }
    } else if (isGrenade) {
        // The next grenade plays the take clip only if its attack asks for it. Otherwise the arms
        // blend to idle, and TakeWeapon gets true, which makes it skip the clip's wait.
        const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
        if (attack != nullptr && attack->useTakeAnimation) {
            PlayTake();
            takeRoutine_ = StartRoutine(TakeWeapon(false), "TakeWeapon");
        } else {
            if (anim != nullptr) {
                anim->CrossFade("Idle", 0.5f, 1);
                anim->CrossFade("Idle", 0.5f, 2);
            }
            takeRoutine_ = StartRoutine(TakeWeapon(true), "TakeWeapon");
        }
    } else {
        PlayTake();
        takeRoutine_ = StartRoutine(TakeWeapon(false), "TakeWeapon");
    }

    if (anim != nullptr) anim->SetBool("CanWalkWithWeapon", true);
    // Each unit of weight adds 3 percent to the divider: weight 0 gives 1.0 and weight 10 gives
    // 1.3. Bare hands set it back to 1.
    character->speedDivider = 1.0f + 0.03f * static_cast<float>(weapon->weaponWeight);
    hasAnyWeapon = true;

    // The camera's Aim is a toggle, so it is called only while the aim is on, which ends an aim
    // carried over from before the switch. Third person with isAlwaysTpAimEnabled keeps its aim.
    if (!character->isRemoteCharacter && !isGrenade)
        if (::CameraController* rig = character->CameraController.Get())
            if (rig->isCameraAimEnabled && !(view == CameraType::ThirdPerson && character->isAlwaysTpAimEnabled))
                rig->Aim();
}

void InventoryManager::PlayTake() {
    if (AnimationStateMachine* anim = Controller.Get() != nullptr ? Controller.Get()->anim.Get() : nullptr) {
        anim->Play("Take Weapon", 1);
        anim->Play("Take Weapon", 2);
    }
}

// Waits for the take clip, marks the weapon as taken and hands over to ShootingTimeout. Despite
// its name, isGrenade only means that the wait is left out: grenades with a take animation pass
// false.
Routine InventoryManager::TakeWeapon(bool isGrenade) {
    ::Controller* character = Controller.Get();
    ::WeaponController* weapon = ActiveWeapon();
    if (character == nullptr || weapon == nullptr) co_return;
    const WeaponsHelper::WeaponInfo* info = CurrentInfo(*weapon);
    // Copied into plain values before the wait, because info points into the weapon, which may be
    // gone afterwards.
    const bool ikOffStanding = info != nullptr && info->disableIkInNormalState;
    const bool ikOffCrouching = info != nullptr && info->disableIkInCrouchState;
    float takeTime = ClipLength(weapon->weaponAnimations.take);
    // Standing with hand IK switched off halves the wait: a clip of 1.2 s is given 0.6 s.
    if (!character->isCrouch && ikOffStanding) takeTime *= 0.5f;
    if (!isGrenade) co_await Seconds(takeTime);

    // Both are looked up again, since the weapon or the character may have disappeared during the
    // wait.
    weapon = ActiveWeapon();
    character = Controller.Get();
    if (weapon == nullptr || character == nullptr) co_return;
    hasWeaponTaken = true;
    currentIKWeight = 0.0f;
    weapon->canDrawGrenadesPath = true;
    if (AnimationStateMachine* anim = character->anim.Get()) anim->SetBool("HasWeaponTaken", false);
    // The conditional covers the whole expression: when crouching, only ikOffCrouching counts;
    // when standing, ikOffStanding counts and the view must not be third person.
    firstLayerSet =
        character->isCrouch ? ikOffCrouching : ikOffStanding && character->TypeOfCamera != CameraType::ThirdPerson;
    StartRoutine(ShootingTimeout(), "ShootingTimeout");
}

Routine InventoryManager::ShootingTimeout() {
    // The weapon may fire once the arms have left the take animation.
    for (;;) {
        ::WeaponController* weapon = ActiveWeapon();
        const ::Controller* character = Controller.Get();
        if (weapon == nullptr || character == nullptr) co_return;
        const AnimationStateMachine* anim = character->anim.Get();
        // Layer 1 is read only when the graph has at least two layers. With no graph, or a smaller
        // one, there is no take animation to wait for and the weapon may fire at once.
        if (anim == nullptr || anim->LayerCount() < 2 || anim->CurrentState(1).IsName("Idle")) {
            weapon->canAttack = true;
            co_return;
        }
        co_await NextFrame{};
    }
}

void InventoryManager::ActivateHandsOnlyMode(bool /*sendToNetwork*/) {
    ::Controller* character = Controller.Get();
    NullWeapons();
    AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr;
    // Stays set until ResetAnimatorParameters clears it at the next full weapon activation.
    if (anim != nullptr) anim->SetBool("NoWeapons", true);
    // A take still waiting belongs to the weapon being put away.
    StopRoutine(takeRoutine_);
    if (character != nullptr) character->speedDivider = 1.0f;
    PlayTake();
    currentIKWeight = 0.0f;
    SetHandsAnimations();
    if (character != nullptr)
        if (::CameraController* rig = character->CameraController.Get()) rig->InitializeHeadBobbingValues(nullptr);
    ManageUIButtons();
    if (character != nullptr && character->TypeOfCamera == CameraType::ThirdPerson) {
        // In third person the arms layer fades out, so that it no longer overlays the body's own
        // movement; a fade still running is replaced.
        StopRoutine(layersRoutine_);
        layersRoutine_ = StartRoutine(ChangeAnimatorLayers(0.0f));
    }
    if (FistIcon)
        if (::UIManager* ui = UI())
            if (UIRawImage* picture = ui->CharacterUI.WeaponAmmoImagePlaceholder.Get()) picture->texture = FistIcon;
    // The request is now carried out; left set, it would make a later ChooseWeapon put the weapons
    // away again.
    hideAllWeapons = false;
    hasAnyWeapon = false;
    WeaponController = {};
    currentWeapon = {};
}

// ---- Next and previous ----

void InventoryManager::WeaponUp() {
    const ::WeaponController* weapon = ActiveWeapon();
    const ::Controller* character = Controller.Get();
    const AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr;
    const bool attacking = anim != nullptr && anim->GetBool("Attack");
    // hasWeaponTaken is tested only with a weapon in the hand, because with bare hands no take
    // routine sets it. An attack in progress blocks the change except for a grenade weapon.
    if (AdjustmentScene() || WeaponReloading() || (weapon != nullptr && !hasWeaponTaken) || Paused() ||
        inventoryIsOpened || (attacking && !IsGrenadeWeapon(weapon)))
        return;
    FindWeapon(true, true);
    // FindWeapon may have moved currentSlot, so the wheel is given the slot that holds the new
    // entry.
    SelectWeaponInInventory(currentSlot);
    ShowImage("weapon");
}

void InventoryManager::WeaponDown() {
    const ::WeaponController* weapon = ActiveWeapon();
    const ::Controller* character = Controller.Get();
    const AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr;
    const bool attacking = anim != nullptr && anim->GetBool("Attack");
    // Unlike WeaponUp, this refuses during any attack, a grenade throw included.
    if (AdjustmentScene() || WeaponReloading() || (weapon != nullptr && !hasWeaponTaken) || Paused() ||
        inventoryIsOpened || attacking)
        return;
    FindWeapon(false, true);
    SelectWeaponInInventory(currentSlot);
    ShowImage("weapon");
}

// ---- Dropping ----

void InventoryManager::DropWeapon(bool getNewWeapon) {
    ::Controller* character = Controller.Get();
    ::WeaponController* weapon = ActiveWeapon();
    // The object and the component are taken as plain pointers first, because the handles to them
    // are cleared before the throw is finished.
    SceneObject* object = currentWeapon.Get();
    CharacterHelper::Weapon* entry = CurrentEntry();
    if (character == nullptr || weapon == nullptr || object == nullptr || entry == nullptr) return;
    // A weapon whose current attack is a grenade cannot be dropped, nor one whose take animation
    // is still running, nor a second weapon within the pause after the last drop.
    if (Paused() || CameraPaused() || character->AdjustmentScene || !canDropWeapon || !hasAnyWeapon ||
        entry->fistAttack || !hasWeaponTaken || IsGrenadeWeapon(weapon))
        return;
    // Aiming or reloading blocks only the drop that takes a new weapon; a call with false goes
    // through in both states.
    if (getNewWeapon && (weapon->isAimEnabled || weapon->isReloadEnabled)) return;
    World& world = GetWorld();

    // The weapon leaves the hand
    if (weapon->DropWeaponAudio)
        if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->PlayOneShot(weapon->DropWeaponAudio);
    Helper::ChangeLayersRecursively(object->GetTransform(), "Default");
    // Cleared before the next weapon is looked for. Otherwise the switch could wait for the aim of
    // the weapon just thrown, and SearchSlots would still compare entries with it.
    WeaponController = {};
    currentWeapon = {};
    weapon->SetEnabled(false);

    // It becomes a pick-up item again, switched on a second later
    PickupItem* pickup = object->GetComponent<PickupItem>();
    // Copies made by InstantiateWeapon lost their item when they were created and get a new one
    // with fixed settings. A weapon that still has its item keeps its settings apart from the
    // slot.
    if (pickup == nullptr) {
        pickup = object->AddComponent<PickupItem>();
        if (pickup != nullptr) {
            pickup->SetEnabled(false);
            pickup->type = PickupItem::TypeOfPickUp::Weapon;
            pickup->distance = 10;
            pickup->rotationSpeed = 0.0f;
            if (weapon->blipImage) pickup->blipTexture = weapon->blipImage;
            pickup->method = PickupItem::PickUpMethod::Both;
            // The item counts slots from 1, so the current slot 0 is stored as 1.
            pickup->inventorySlot = currentSlot + 1;
        }
    } else {
        pickup->SetEnabled(false);
        pickup->inventorySlot = currentSlot + 1;
    }
    // An existing id is kept; only an item without one gets a random id.
    if (pickup != nullptr && pickup->pickUpId.empty())
        pickup->pickUpId = Helper::GenerateRandomString(20, world.Rand());
    if (pickup != nullptr) DropIdMultiplayer = pickup->pickUpId;

    // Thrown forward
    const SceneObject* direction = character->DirectionObject.Get();
    // The throw follows the character's direction object, or the character itself without one. In
    // first person the camera decides, so looking up throws the weapon upwards.
    Vec3 forward = direction != nullptr ? direction->GetTransform().Forward() : character->GetTransform().Forward();
    if (character->TypeOfCamera == CameraType::FirstPerson)
        if (const SceneObject* camera = character->thisCamera.Get()) forward = camera->GetTransform().Forward();
    DropDirection = forward * kDropSpeed;
    // A trigger collider does not stop anything; as a solid box the weapon can land on the ground.
    if (BoxCollider* box = object->GetComponent<BoxCollider>()) box->isTrigger = false;
    // Detached with its world placement kept, so the throw starts from the hand and the body no
    // longer moves with the character.
    object->GetTransform().SetParent(nullptr, true);
    if (RigidBody* body = object->GetOrAddComponent<RigidBody>()) {
        // A kinematic body ignores gravity and forces, so this has to be off for the weapon to fly
        // and fall.
        body->isKinematic = false;
        body->useGravity = true;
        body->SetVelocity(DropDirection);
    }

    // Its kits stay with the character
    for (CharacterHelper::Kit& kit : entry->WeaponAmmoKits) ReserveAmmo.push_back(std::move(kit));
    CharacterHelper::InventorySlot& slot = slots[static_cast<std::size_t>(currentSlot)];
    slot.weaponSlotInGame.erase(slot.weaponSlotInGame.begin() + slot.currentWeaponInSlot);

    if (getNewWeapon) {
        // After the erase the same index names the following entry. Dropping index 0 of three
        // leaves index 0 on the old second entry; dropping index 2 leaves two entries, so the
        // index goes back to 0.
        if (slot.currentWeaponInSlot >= static_cast<int>(slot.weaponSlotInGame.size())) slot.currentWeaponInSlot = 0;
        const int found = CharacterHelper::FindWeapon(slots, currentSlot, slot.currentWeaponInSlot, true);
        if (found != -1) {
            slot.currentWeaponInSlot = found;
            if (slot.weaponSlotInGame[static_cast<std::size_t>(found)].fistAttack)
                ActivateHandsOnlyMode(false);
            else
                ActivateWeapon(currentSlot, false, false);
        } else {
            // Nothing from that index upwards is usable, so the search goes on through the other
            // slots and comes back to this one last, from its first entry.
            FindWeapon(true, false);
        }
    } else {
        slot.currentWeaponInSlot = 0;
        ActivateHandsOnlyMode(false);
    }
    ShowImage("weapon");

    canDropWeapon = false;
    // The routine gets a handle because the object may be destroyed during the pause.
    StartRoutine(DropTimeOut(object->GetHandle()), "DropTimeOut");
}

Routine InventoryManager::DropTimeOut(Handle<SceneObject> dropped) {
    co_await Seconds(kDropPause);
    if (SceneObject* o = dropped.Get())
        if (PickupItem* pickup = o->GetComponent<PickupItem>()) pickup->SetEnabled(true);
    // Restored even if the dropped object is gone; otherwise no further weapon could be dropped.
    canDropWeapon = true;
}

// ---- Animations ----

void InventoryManager::ApplyOverrides() {
    ::Controller* character = Controller.Get();
    if (character == nullptr || !character->newController) return;
    // The two methods that set clips fill ClipOverrides first and come here last, so one call
    // applies the whole set.
    character->ClipOverrides.ApplyTo(*character->newController);
}

void InventoryManager::SetWeaponAnimations(bool changeAttack, CameraType cameraType) {
    ::Controller* character = Controller.Get();
    // Reads the weapon through ActiveWeapon, so WeaponController must already point at the new
    // weapon.
    const ::WeaponController* weapon = ActiveWeapon();
    if (character == nullptr || weapon == nullptr) return;
    const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
    Helper::AnimationClipOverrides& clips = character->ClipOverrides;
    auto set = [&clips](std::string_view slot, const std::shared_ptr<const AnimationClip>& clip) {
        // A missing clip leaves the slot as it is: a weapon without a run clip keeps the one set
        // last.
        if (clip) clips.Set(slot, clip);
    };
    auto at = [](const std::vector<std::shared_ptr<const AnimationClip>>& list, int index) {
        // An index outside the list gives an empty pointer, which set then ignores.
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)]
                                                                   : std::shared_ptr<const AnimationClip>{};
    };
    if (attack != nullptr) {
        const auto& viewList = cameraType == CameraType::ThirdPerson ? attack->tpAttacks
                               : cameraType == CameraType::TopDown   ? attack->tdAttacks
                                                                     : attack->fpAttacks;
        // A bullet attack picks its clip by bullet type, so type 1 uses the second clip of the
        // view's list. A grenade fills the whole-body slots from the third-person lists and the
        // arms slot from the first-person list, whatever the view is. Other attacks use the first
        // clip of the view's list.
        if (attack->AttackType == TypeOfAttack::Bullets) {
            set("_WeaponAttack", at(viewList, attack->currentBulletType));
        } else if (attack->AttackType == TypeOfAttack::Grenade) {
            set("_GrenadeFullBody", at(attack->tpAttacks, 0));
            set("_GrenadeCrouchFullBody", at(attack->tpCrouchAttacks, 0));
            set("_WeaponAttack", at(attack->fpAttacks, 0));
        } else {
            set("_WeaponAttack", at(viewList, 0));
        }
        if (attack->AttackType != TypeOfAttack::Melee && attack->AttackType != TypeOfAttack::Grenade)
            set("_WeaponReload", attack->reloadAnimation);
    }
    set("_WeaponIdle", weapon->weaponAnimations.idle);
    // A change of attack on the same weapon leaves its walk, run and take clips in place.
    if (!changeAttack) {
        set("_WeaponWalk", weapon->weaponAnimations.fpWalk);
        set("_WeaponRun", weapon->weaponAnimations.fpRun);
        set("_TakeWeapon", weapon->weaponAnimations.take);
    }
    ApplyOverrides();
    StartRoutine(SetAnimParameters(), "SetAnimParameters");
}

Routine InventoryManager::SetAnimParameters() {
    // The first wait ends with this frame and the second with the next. TakeWeapon, cleared by
    // ResetAnimatorParameters during activation, thus stays false through a full frame before it
    // is raised.
    co_await EndOfFrame{};
    co_await EndOfFrame{};
    if (const ::Controller* character = Controller.Get())
        if (AnimationStateMachine* anim = character->anim.Get()) anim->SetBool("TakeWeapon", true);
}

void InventoryManager::SetHandsAnimations() {
    ::Controller* character = Controller.Get();
    if (character == nullptr) return;
    // Bare hands use the same clip slots as the weapons, so a hand clip that is not assigned
    // leaves the last weapon's clip in its slot.
    if (HandsIdle) character->ClipOverrides.Set("_WeaponIdle", HandsIdle);
    if (HandsWalk) character->ClipOverrides.Set("_WeaponWalk", HandsWalk);
    if (HandsRun) character->ClipOverrides.Set("_WeaponRun", HandsRun);
    ApplyOverrides();
}

void InventoryManager::ResetAnimatorParameters() {
    const ::Controller* character = Controller.Get();
    AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr;
    if (anim == nullptr) return;
    static constexpr std::string_view kReset[] = {
        "Aim", "TakeWeapon", "Attack", "Reload", "Pause", "HasWeaponTaken", "CanWalkWithWeapon", "NoWeapons"};
    // A character's graph may lack some of these parameters; those are passed over.
    for (std::string_view name : kReset)
        if (anim->HasParameter(name)) anim->SetBool(name, false);
}

Routine InventoryManager::ChangeAnimatorLayers(float value) {
    for (;;) {
        const ::Controller* character = Controller.Get();
        AnimationStateMachine* anim = character != nullptr ? character->anim.Get() : nullptr;
        // The arms layer has index 2, so the graph needs at least three layers.
        if (anim == nullptr || anim->LayerCount() <= kArmsLayer) co_return;
        // Each frame covers a share of the remaining way. At 0.02 s per frame the share is 0.2, so
        // a fade from 0 to 1 goes 0.2, 0.36, 0.488 and so on; a frame of 0.1 s or longer arrives
        // in one step.
        const float weight = Lerp(anim->GetLayerWeight(kArmsLayer), value, Clamp01(10.0f * GetWorld().DeltaTime()));
        // The steps shrink with the distance, so the last 0.1 is jumped; this lets the routine end
        // and gives the layer its exact weight.
        if (std::abs(weight - value) < 0.1f) {
            anim->SetLayerWeight(kArmsLayer, value);
            co_return;
        }
        anim->SetLayerWeight(kArmsLayer, weight);
        co_await NextFrame{};
    }
}

// ---- Crosshair and bare-hand aim ----

void InventoryManager::SetCrosshair() {
    ::UIManager* ui = UI();
    const ::WeaponController* weapon = ActiveWeapon();
    const ::Controller* character = Controller.Get();
    if (ui == nullptr || weapon == nullptr || character == nullptr || character->AdjustmentScene) return;
    const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
    if (attack == nullptr) return;
    const float size = attack->CrosshairSize;
    UIHelper::CharacterUI& hud = ui->CharacterUI;
    auto piece = [size](UIImage* image, const std::shared_ptr<const Sprite>& sprite) {
        if (image == nullptr) return;
        if (UIRect* rect = image->Owner().GetComponent<UIRect>()) rect->SetSizeDelta(Vec2{size, size});
        // Assigned even when the attack has no picture for this side, so the previous weapon's
        // picture does not stay behind.
        image->sprite = sprite;
    };
    piece(hud.topCrosshairPart.Get(), attack->UpPart);
    piece(hud.bottomCrosshairPart.Get(), attack->DownPart);
    piece(hud.leftCrosshairPart.Get(), attack->LeftPart);
    piece(hud.rightCrosshairPart.Get(), attack->RightPart);
    if (UIImage* middle = hud.middleCrosshairPart.Get()) {
        if (UIRect* rect = middle->Owner().GetComponent<UIRect>()) rect->SetSizeDelta(Vec2{size, size});
        if (UIOutline* outline = middle->Owner().GetComponent<UIOutline>()) outline->SetEnabled(true);
        const bool topDownCursor = character->TypeOfCamera == CameraType::TopDown || character->emulateTDModeLikeTP;
        if (!topDownCursor) {
            middle->sprite = attack->MiddlePart;
        } else if (character->CameraParameters.CursorImage) {
            middle->sprite = character->CameraParameters.CursorImage;
            // The cursor picture has a fixed size of 70 by 70, which replaces the attack's
            // crosshair size set above.
            if (UIRect* rect = middle->Owner().GetComponent<UIRect>()) rect->SetSizeDelta(Vec2{70.0f, 70.0f});
        }
    }
}

void InventoryManager::Aim() {
    ::Controller* character = Controller.Get();
    if (character == nullptr) return;
    ::CameraController* rig = character->CameraController.Get();
    // Bare hands aim only with the camera: not top-down, not paused, not with a wall in the way.
    const bool canAim = character->TypeOfCamera != CameraType::TopDown && !character->isPause &&
                        (rig == nullptr || !rig->cameraOcclusion);
    const CharacterHelper::Weapon* entry = CurrentEntry();
    // An empty slot counts as bare hands here; a weapon entry does not use this path.
    if (!canAim || (entry != nullptr && !entry->fistAttack)) return;
    if (rig != nullptr) rig->Aim();
}

void InventoryManager::PlayAttackSound() {
    const CharacterHelper::Weapon* entry = CurrentEntry();
    if (entry != nullptr && !entry->fistAttack) {
        ::WeaponController* weapon = WeaponOf(entry);
        const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
        // A weapon without an attack sound stays silent and does not fall back to the punch's
        // sound.
        if (attack == nullptr || !attack->AttackAudio) return;
        if (SoundSource* audio = weapon->Owner().GetComponent<SoundSource>()) {
            audio->loop = false;
            audio->PlayOneShot(attack->AttackAudio);
        }
    } else if (fistAttackAudio) {
        // The punch sounds from the character's own source, which InitializeParameters makes sure
        // exists; a weapon's attack uses the source on the weapon.
        if (SoundSource* audio = Owner().GetComponent<SoundSource>()) audio->PlayOneShot(fistAttackAudio);
    }
}

// ---- Animation events of the weapon in the hand ----

void InventoryManager::AddBullet() {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->AddRound();
}

void InventoryManager::ChangeMagazineVisibility(std::string value) {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->ChangeMagazineVisibility(value);
}

void InventoryManager::DropMagazine() {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->DropMagazine();
}

void InventoryManager::ChangeParent(std::string side) {
    ::WeaponController* weapon = ActiveWeapon();
    ::Controller* character = Controller.Get();
    if (weapon == nullptr || character == nullptr) return;
    if (side == "rightAndPlace") {
        weapon->ReturnToHand();
        return;
    }
    if (side != "left" && side != "right") return;
    Transform& hand = CharacterHelper::HandOf(*character, side == "right");
    // With true the weapon keeps its world placement, so it does not jump when the animation
    // passes it from hand to hand.
    if (weapon->GetTransform().Parent() != &hand) weapon->GetTransform().SetParent(&hand, true);
}

void InventoryManager::SpawnShell() {
    if (::WeaponController* weapon = ActiveWeapon()) weapon->SpawnShell();
}

// ---- The frame ----

void InventoryManager::OnUpdate() {
    const ::Controller* character = Controller.Get();
    // The steps below count on this test: FrameInputs uses the character without a null test of
    // its own.
    if (inMultiplayerLobby || character == nullptr || character->isRemoteCharacter || character->AdjustmentScene ||
        !character->ActiveCharacter)
        return;
    UpdateGrenadeArc();
    if (::WeaponController* weapon = ActiveWeapon(); weapon != nullptr && weapon->resetBobbing) {
        // A weapon asks once for its bobbing to be taken again (its values changed).
        weapon->resetBobbing = false;
        if (::CameraController* rig = character->CameraController.Get()) rig->InitializeHeadBobbingValues(weapon);
    }
    UpdateTooltip();
    FlashEffect();
    CheckPickUp();
    FrameInputs();
    MeleeAttackTimeout();
    WheelInput();
    // Runs last so that the texts show what this frame's inputs did to the weapon and its
    // ammunition.
    UpdateHud();
}

void InventoryManager::FrameInputs() {
    const ::Controller* character = Controller.Get();
    const ProjectSettings* settings = character->projectSettings.get();
    if (settings == nullptr) return;
    const InputSystem& input = GetWorld().GetSystem<InputSystem>();

    // The drop is handled before the weapon change, so when both are pressed in one frame the
    // change is judged on what the hand holds after the drop.
    if (InputHelper::WasKeyboardOrMouseButtonPressed(input, settings->KeyboardControl(kDropSlot)) ||
        InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kDropSlot), *character))
        DropWeapon(true);

    if (settings->IsActive(kSwitchWeaponActivity)) {
        // Next is tested first; pressed together with previous, it wins.
        if (InputHelper::WasKeyboardOrMouseButtonPressed(input, settings->KeyboardControl(kKeyboardNextSlot)) ||
            InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kGamepadNextSlot), *character))
            WeaponUp();
        else if (InputHelper::WasKeyboardOrMouseButtonPressed(input,
                                                              settings->KeyboardControl(kKeyboardPreviousSlot)) ||
                 InputHelper::WasGamepadButtonPressed(input, settings->GamepadControl(kGamepadPreviousSlot),
                                                      *character))
            WeaponDown();
    }

    // The rest is for bare hands only. The test comes after the drop and the change, so it sees
    // the weapon as they left it.
    if (ActiveWeapon() != nullptr) return;
    const bool touch = GetWorld().GetSystem<Display>().IsMobile() || settings->mobileDebug;
    // In touch mode the punch comes from the on-screen button alone, and the keyboard, mouse and
    // gamepad are not read for punching or aiming.
    if (touch) {
        if (uiButtonAttack) Punch();
        return;
    }
    // This reads the held state, so Punch is called on each frame the button is down, whereas the
    // aim below reacts to the moment of pressing.
    if (InputHelper::IsKeyboardOrMouseButtonPressed(input, settings->KeyboardControl(kAttackSlot)) ||
        InputHelper::IsGamepadButtonPressed(input, settings->GamepadControl(kAttackSlot), *character))
        Punch();
    const ButtonControl aimPad = settings->GamepadControl(kAimSlot);
    // A key or mouse press toggles the aim. Clearing the flag means that a gamepad button let go
    // later does not end an aim chosen this way.
    if (InputHelper::WasKeyboardOrMouseButtonPressed(input, settings->KeyboardControl(kAimSlot))) {
        Aim();
        activeAimByGamepadButton = false;
    } else if (InputHelper::WasGamepadButtonPressed(input, aimPad, *character)) {
        const ::CameraController* rig = character->CameraController.Get();
        // The gamepad aims while its button is held. Aim is a toggle, so it is called only when
        // the camera is not aiming yet; on release, only when it still is.
        if (rig == nullptr || !rig->isCameraAimEnabled) Aim();
        activeAimByGamepadButton = true;
    } else if (activeAimByGamepadButton && InputHelper::WasGamepadButtonRealised(input, aimPad)) {
        const ::CameraController* rig = character->CameraController.Get();
        if (rig != nullptr && rig->isCameraAimEnabled) Aim();
        activeAimByGamepadButton = false;
    }
}

void InventoryManager::UpdateHud() {
    ::UIManager* ui = UI();
    // With the wheel open the ammunition text and the pictures are left as they are.
    if (ui == nullptr || inventoryIsOpened) return;
    UIHelper::CharacterUI& hud = ui->CharacterUI;
    const ::WeaponController* weapon = ActiveWeapon();
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    if (UIText* text = hud.WeaponAmmo.Get()) {
        if (weapon == nullptr || attack == nullptr) {
            text->SetText(" ");
        } else if (attack->AttackType == TypeOfAttack::Melee) {
            text->SetText(weapon->Owner().Name());
        } else {
            // A gun with 12 rounds loaded and 60 in reserve shows "12/60", a grenade weapon with 3
            // left shows "3", and an empty magazine turns the text red.
            std::string ammo = WholeNumber(attack->curAmmo);
            if (attack->AttackType != TypeOfAttack::Grenade) ammo += "/" + WholeNumber(attack->inventoryAmmo);
            text->SetText(ammo);
            text->color = attack->curAmmo > 0.0f ? Color::White() : Color::Red();
        }
    }
    if (UIRawImage* picture = hud.WeaponAmmoImagePlaceholder.Get()) {
        // Set each frame, so the picture follows the active weapon even when a switch did not set
        // it itself.
        picture->texture = weapon != nullptr ? weapon->weaponImage : FistIcon;
    }
    if (UIRawImage* attackPicture = hud.attackImage.Get()) {
        const bool show = attack != nullptr && attack->attackImage != nullptr;
        if (show) attackPicture->texture = attack->attackImage;
        // The object is switched only when its state differs, not on each frame.
        if (attackPicture->Owner().ActiveSelf() != show) attackPicture->Owner().SetActive(show);
    }
}

void RegisterInventoryTypes() {
    platform::TypeOf<InventoryManager>();
    platform::TypeOf<PickupItem>();
}
