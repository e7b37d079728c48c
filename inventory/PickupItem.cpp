/*
 * Turns an object lying in the level into carried goods. OnEnable readies its physics and trigger
 * area, OnStart and OnLateUpdate keep a minimap blip on it, and PickUpObject does the taking.
 * PickUpObject first checks everything that could refuse the item, then sets taken_ and clears the
 * level-side state before branching on type. Ammunition goes through ApplyAmmo and a weapon
 * through PlaceWeaponInInventory, which meet in the inventory's ReserveAmmo: kits no carried
 * weapon accepted wait there until a matching weapon arrives. Health and ammunition objects are
 * destroyed afterwards, while a weapon's object lives on in the character's hand.
 */
#include "inventory/PickupItem.h"

#include <optional>

#include "character/Controller.h"
#include "common/HelperObjects.h"
#include "inventory/InventoryManager.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::TypeOfAttack;

namespace {

constexpr std::string_view kSource = "Pick-up";

// The item's solid box: the first box collider that is not its trigger area.
BoxCollider* SolidBox(SceneObject& object, const BoxCollider* area) {
    // With a null area the first box of any kind counts as the solid one.
    for (BoxCollider* box : object.GetComponents<BoxCollider>())
        if (box != area) return box;
    return nullptr;
}

// Copies the item's values, so the kit outlives the item object, which is destroyed after the
// pick-up. ApplyAmmo fills an empty pickUpId before stored kits are built here.
CharacterHelper::Kit AmmoKit(const PickupItem& item) {
    CharacterHelper::Kit kit;
    kit.AddedValue = item.ammoAmount;
    kit.Image = item.inventoryTexture;
    kit.ammoType = item.ammoName;
    kit.PickUpId = item.pickUpId;
    return kit;
}

// Raises the reserve and leaves the loaded rounds alone, except for grenades. A reserve of 30 plus
// 20 gives 50 with curAmmo unchanged; a grenade attack with 2 plus 3 ends with both values at 5.
void AddAmmo(WeaponsHelper::Attack& attack, int amount) {
    attack.inventoryAmmo += static_cast<float>(amount);
    // Grenades are held, not loaded: the reserve is what is in the hand.
    if (attack.AttackType == TypeOfAttack::Grenade) attack.curAmmo = attack.inventoryAmmo;
}

}  // namespace

// Runs again when a carried weapon becomes an item once more, so it has to restore everything
// PickUpObject changed: the taken flag, the body and the trigger area.
void PickupItem::OnEnable() {
    taken_ = false;
    SceneObject& object = Owner();
    // Lying on the ground
    if (RigidBody* body = object.GetComponent<RigidBody>()) {
        // Reverses the kinematic, gravity-free state a grenade's body gets when it is taken.
        body->isKinematic = false;
        body->useGravity = true;
        if (BoxCollider* box = SolidBox(object, pickUpArea.Get())) box->isTrigger = false;
    }
    if (TakenByCollider() && !pickUpArea) {
        if (BoxCollider* area = object.AddComponent<BoxCollider>()) {
            area->size = colliderSize;
            area->isTrigger = true;
            pickUpArea = Handle<BoxCollider>(area);
        }
    }
    if (type == TypeOfPickUp::Weapon)
        if (::WeaponController* weapon = object.GetComponent<::WeaponController>()) {
            // The weapon's own blip picture, if it has one, replaces blipTexture, from which
            // OnStart builds the blip.
            weaponController = Handle<::WeaponController>(weapon);
            if (weapon->blipImage) blipTexture = weapon->blipImage;
        }
}

void PickupItem::OnStart() {
    ::UIManager* ui = GetWorld().FindFirst<::UIManager>();
    uiManager = Handle<::UIManager>(ui);
    // An existing image also ends the method here, so a second blip is not created for the same
    // item.
    if (ui == nullptr || !blipTexture || ui->CharacterUI.mapMask.Empty() || !minimapImage.image.Empty()) return;
    Handle<UIRawImage> image;
    minimapImage = UIHelper::CreateNewBlip(*ui, image, blipTexture, Color::White(), "Pick-up Item Blip", true);
    if (!minimapImage.image.Empty()) ui->allMinimapImages.push_back(minimapImage);
}

void PickupItem::OnLateUpdate() {
    ::UIManager* ui = uiManager.Get();
    if (ui == nullptr || minimapImage.image.Empty() || ui->CharacterUI.mapMask.Empty()) return;
    ui->SetBlip(GetTransform(), "positionOnly", &minimapImage, nullptr);
}

void PickupItem::OnUpdate() {
    // Scaling by the frame time keeps the spin independent of frame rate: 90 degrees/s over a 0.02
    // s frame turns it 1.8 degrees.
    if (rotationSpeed != 0.0f) GetTransform().Rotate(kVec3Up, rotationSpeed * GetWorld().DeltaTime(), Space::World);
}

bool PickupItem::PickUpObject(SceneObject& character) {
    if (taken_) return false;
    ::Controller* controller = character.GetComponent<::Controller>();
    if (controller == nullptr) return false;
    InventoryManager* inventory = controller->inventoryManager.Get();
    // The inventory linked from the controller wins; a component on the character itself is only
    // the fallback.
    if (inventory == nullptr) inventory = character.GetComponent<InventoryManager>();
    if (inventory == nullptr) return false;
    if (type == TypeOfPickUp::Weapon && (inventorySlot < 1 || inventorySlot > InventoryManager::kSlots)) {
        // A weapon in no slot would sit in the hand outside the inventory and act beside the real one.
        Log::Warning(kSource, "<color=yellow>Inventory slot " + std::to_string(inventorySlot) +
                                  " is not 1 to 8</color> [" + Owner().Name() + "]; the weapon is left lying");
        return false;
    }
    ::WeaponController* weapon = Owner().GetComponent<::WeaponController>();
    if (type == TypeOfPickUp::Weapon && weapon == nullptr) {
        Log::Warning(kSource, "<color=yellow>Missing component</color> [WeaponController] on the weapon pick-up " +
                                  Owner().Name());
        return false;
    }
    // Every refusal lies above this line, so a rejected item keeps its trigger, blip and flag and
    // can be tried again. Setting the flag before the effects below makes a repeated call return
    // false.
    taken_ = true;
    World& world = GetWorld();
    if (BoxCollider* area = pickUpArea.Get()) world.Destroy(area);
    // An empty handle lets a later OnEnable add a new area when the method needs one.
    pickUpArea = {};
    // Taken, the item leaves the map (the UI root drops the record once its image is gone).
    if (UIRawImage* blip = minimapImage.image.Get()) world.Destroy(&blip->Owner());
    // With the image handle empty, OnLateUpdate returns early instead of moving a destroyed blip.
    minimapImage = {};
    target = character.GetHandle();
    SoundSource* audio = character.GetComponent<SoundSource>();

    switch (type) {
        case TypeOfPickUp::Weapon: {
            // Only this component is switched off; the object stays as the weapon. Enabling the
            // component again goes through OnEnable, which clears taken_.
            SetEnabled(false);
            Owner().GetTransform().SetParent(&CharacterHelper::HandOf(*controller, true), false);
            weapon->Controller = controller->HandleOf<::Controller>();
            weapon->WeaponManager = inventory->HandleOf<InventoryManager>();
            weapon->PickUpWeapon = false;
            weapon->SetEnabled(true);
            // Only the first attack decides whether the weapon is a grenade. Its body is added if
            // missing and made kinematic, so that physics does not pull it out of the hand.
            if (!weapon->Attacks.empty() && weapon->Attacks.front().AttackType == TypeOfAttack::Grenade)
                if (RigidBody* body = Owner().GetOrAddComponent<RigidBody>()) {
                    body->useGravity = false;
                    body->isKinematic = true;
                }
            // inventorySlot counts from 1 and the slots array from 0, so slot 3 becomes index 2.
            // The range check above keeps the result valid.
            PlaceWeaponInInventory(inventorySlot - 1, *inventory, *controller);
            // The sound comes from the character's source because the weapon object may have just
            // been deactivated.
            if (weapon->PickUpWeaponAudio && audio != nullptr) audio->PlayOneShot(weapon->PickUpWeaponAudio);
            break;
        }
        case TypeOfPickUp::Ammo:
            ApplyAmmo(*inventory, *controller);
            if (pickUpAudio && audio != nullptr) audio->PlayOneShot(pickUpAudio);
            world.Destroy(&Owner());
            break;
        case TypeOfPickUp::Health:
            if (autoApply) {
                controller->health += static_cast<float>(healthAmount);
                controller->ControlHealth("", std::nullopt);
            } else {
                // The kit is filled before the item is destroyed below, as its values come from
                // this object.
                CharacterHelper::Kit kit;
                kit.AddedValue = healthAmount;
                kit.Image = inventoryTexture;
                kit.PickUpId = pickUpId;
                if (pickUpAudio && audio != nullptr) audio->PlayOneShot(pickUpAudio);
                inventory->HealthKits.push_back(std::move(kit));
            }
            world.Destroy(&Owner());
            break;
    }
    return true;
}

// With autoApply, the first weapon that accepts the ammunition gets all of it and the search ends.
// Otherwise each accepting weapon receives its own kit with the same id: a box of 20 and two
// matching weapons give two kits of 20 that stand for one supply.
void PickupItem::ApplyAmmo(InventoryManager& inventory, Controller& /*controller*/) {
    // Copies of one kit offered to several weapons are used up together by their id, so they need one.
    if (!autoApply && pickUpId.empty()) pickUpId = Helper::GenerateRandomString(20, GetWorld().Rand());
    bool used = false;
    for (CharacterHelper::InventorySlot& slot : inventory.slots) {
        for (CharacterHelper::Weapon& entry : slot.weaponSlotInGame) {
            SceneObject* object = entry.weapon.Get();
            ::WeaponController* weapon = object != nullptr ? object->GetComponent<::WeaponController>() : nullptr;
            if (weapon == nullptr) continue;
            WeaponsHelper::Attack* attack = nullptr;
            // A named ammunition needs a non-melee attack that uses it, and weapons without one
            // are skipped. With no name, autoApply takes the weapon's current attack if its index
            // is valid; without autoApply attack stays null and every carried weapon gets a kit.
            if (!ammoName.empty()) {
                for (WeaponsHelper::Attack& a : weapon->Attacks)
                    if (a.AttackType != TypeOfAttack::Melee && a.ammoName == ammoName) {
                        attack = &a;
                        break;
                    }
                if (attack == nullptr) continue;
            } else if (autoApply) {
                if (weapon->currentAttack < 0 || weapon->currentAttack >= static_cast<int>(weapon->Attacks.size()))
                    continue;
                attack = &weapon->Attacks[static_cast<std::size_t>(weapon->currentAttack)];
            }
            if (autoApply) {
                // attack cannot be null here, since under autoApply both branches above either set
                // it or move on to the next weapon.
                AddAmmo(*attack, ammoAmount);
                return;
            }
            entry.WeaponAmmoKits.push_back(AmmoKit(*this));
            used = true;
        }
    }
    // Nothing carried takes it now: it waits in the reserve for a weapon that does.
    if (!used) inventory.ReserveAmmo.push_back(AmmoKit(*this));
}

// Adds the weapon to the end of the slot's list and then either activates it or stows it inactive.
// An index out of range changes nothing.
void PickupItem::PlaceWeaponInInventory(int slotNumber, InventoryManager& weaponManager, Controller& controller) {
    if (slotNumber < 0 || slotNumber >= InventoryManager::kSlots) return;
    ::WeaponController* weapon = Owner().GetComponent<::WeaponController>();
    CharacterHelper::Weapon entry;
    entry.weapon = Owner().GetHandle();
    // The reserve's kits of this weapon's ammunition go with it.
    if (const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr) {
        auto& reserve = weaponManager.ReserveAmmo;
        // erase returns the next element, so the iterator advances only when a kit stays;
        // advancing in both cases would skip the kit after each one moved. The kit is moved out
        // before its place is erased.
        for (auto it = reserve.begin(); it != reserve.end();) {
            if (it->ammoType == attack->ammoName) {
                entry.WeaponAmmoKits.push_back(std::move(*it));
                it = reserve.erase(it);
            } else {
                ++it;
            }
        }
    }
    CharacterHelper::InventorySlot& slot = weaponManager.slots[static_cast<std::size_t>(slotNumber)];
    slot.weaponSlotInGame.push_back(std::move(entry));
    // The newcomer becomes the slot's current weapon: as the second entry it gets index 1.
    slot.currentWeaponInSlot = static_cast<int>(slot.weaponSlotInGame.size()) - 1;

    // A first weapon is activated even without autoApply, and its slot becomes the current one.
    // Later weapons are activated only with autoApply.
    if (!weaponManager.hasAnyWeapon) {
        weaponManager.currentSlot = slotNumber;
        weaponManager.ActivateWeapon(slotNumber, false, false);
    } else if (autoApply) {
        weaponManager.ActivateWeapon(slotNumber, false, false);
    } else {
        // PickUpObject has already set this link; setting it here covers direct callers of this
        // public method.
        if (weapon != nullptr) weapon->Controller = controller.HandleOf<::Controller>();
        Owner().SetActive(false);
    }
    if (autoApply) weaponManager.SelectWeaponInInventory(slotNumber);
    controller.currentAnimatorLayer = controller.TypeOfCamera == CharacterHelper::CameraType::FirstPerson ? 1 : 2;
}
