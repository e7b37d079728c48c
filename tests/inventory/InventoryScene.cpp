/*
 * Builds the world that the inventory tests run in and reads back what the inventory holds. The
 * fixture lays the floor, MakePlayer adds a wired character, and templates and entries are added
 * before the first frame, whose set-up turns designer entries into carried weapons. EntryName and
 * InHand then report the result by object name, which lets tests compare plain strings. The order
 * matters: an entry added after that set-up has missed it.
 */
#include "tests/inventory/InventoryScene.h"

#include "platform/audio/SoundSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"

namespace inventory_tests {

using platform::Vec3;

// The box is 1 high and centred at -0.5, so its top lies at height 0, where the character's feet
// start. It reaches 30 to each side of the origin.
InventoryFixture::InventoryFixture() {
    platform::SceneObject* floor = W().CreateObject("Floor");
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<platform::BoxCollider>()->size = Vec3{60.0f, 1.0f, 60.0f};
}

// Runs at least one frame before looking, then stops at the first frame in which no inventory
// holds a weapon that is still barred from attacking. Bare hands count as ready. The limit of 600
// frames keeps a weapon that never becomes ready from hanging the run; the method then simply
// returns, so callers check the outcome themselves.
void InventoryFixture::TakeFully() {
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        bool done = true;
        for (InventoryManager* inventory : W().FindAll<InventoryManager>()) {
            const WeaponController* w = inventory->ActiveWeapon();
            if (w != nullptr && !w->canAttack) done = false;
        }
        if (done) return;
    }
}

// The UI comes first because the controller needs a handle to it. The links are set before any
// frame runs, since the set-up in the first frame depends on them.
Player MakePlayer(platform::World& world, const Vec3& position) {
    Player p;
    platform::SceneObject* uiRoot = world.CreateObject("UI Manager");
    p.ui = uiRoot->AddComponent<UIManager>();
    platform::SceneObject* wheel = world.CreateObject("Wheel", &uiRoot->GetTransform());
    // The wheel starts closed; its buttons are still created and linked beneath it.
    wheel->SetActive(false);
    p.ui->CharacterUI.Inventory.MainObject = wheel->GetHandle();
    for (int i = 0; i < 8; ++i) {
        platform::SceneObject* b = world.CreateObject("Slot " + std::to_string(i + 1), &wheel->GetTransform());
        b->AddComponent<platform::UIImage>();
        p.ui->CharacterUI.Inventory.WeaponsButtons[static_cast<std::size_t>(i)] =
            b->AddComponent<platform::UIButton>()->HandleOf<platform::UIButton>();
    }
    platform::SceneObject* ammo = world.CreateObject("Ammo", &uiRoot->GetTransform());
    p.ui->CharacterUI.WeaponAmmo = ammo->AddComponent<platform::UIText>()->HandleOf<platform::UIText>();

    p.root = world.CreateObject("Player");
    p.root->GetTransform().SetPosition(position);
    auto* mover = p.root->AddComponent<platform::CapsuleMover>();
    // Centre 1 and height 2 put the capsule between 0 and 2 above the root, so the root's position
    // is at the feet.
    mover->center = Vec3{0.0f, 1.0f, 0.0f};
    mover->height = 2.0f;
    mover->radius = 0.35f;
    // Must follow the three assignments above, which are plain fields and tell the mover nothing
    // by themselves.
    mover->ShapeChanged();
    p.root->AddComponent<platform::SoundSource>();
    p.inventory = p.root->AddComponent<InventoryManager>();
    p.controller = p.root->AddComponent<Controller>();
    p.controller->inventoryManager = p.inventory->HandleOf<InventoryManager>();
    p.controller->CharacterController = mover->HandleOf<platform::CapsuleMover>();
    p.controller->UIManager = p.ui->HandleOf<UIManager>();
    // The link runs both ways: the controller finds the inventory and the inventory finds the
    // controller.
    p.inventory->Controller = p.controller->HandleOf<Controller>();
    p.hand = world.CreateObject("RightHand", &p.root->GetTransform());
    p.hand->GetTransform().SetLocalPosition({0.3f, 1.2f, 0.2f});
    p.controller->BodyObjects.RightHand = p.hand->GetHandle();
    return p;
}

platform::SceneObject* MakeWeaponTemplate(platform::World& world, const std::string& name,
                                          WeaponsHelper::TypeOfAttack type, const std::string& ammoName,
                                          float inventoryAmmo) {
    platform::SceneObject* t = world.CreateTemplate(name);
    auto* weapon = t->AddComponent<WeaponController>();
    // Relies on a new WeaponController already having one attack.
    WeaponsHelper::Attack& attack = weapon->Attacks[0];
    attack.AttackType = type;
    attack.ammoName = ammoName;
    attack.inventoryAmmo = inventoryAmmo;
    // Nothing is loaded at first; the ammunition starts wholly in the reserve.
    attack.curAmmo = 0.0f;
    return t;
}

void AddEntry(InventoryManager& inventory, int slot, const platform::SceneObject* weapon) {
    auto& entries = inventory.slots[static_cast<std::size_t>(slot)].weaponSlotInInspector;
    // Slots start with one empty designer entry; the first real entry replaces it.
    if (entries.size() == 1 && !entries[0].weapon && !entries[0].fistAttack) entries.clear();
    WeaponsHelper::WeaponSlotInInventory entry;
    if (weapon != nullptr) entry.weapon = weapon->GetHandle();
    // A null weapon means bare hands. This flag also protects the entry: a later call for the same
    // slot no longer sees it as the empty designer entry and appends after it.
    entry.fistAttack = weapon == nullptr;
    entries.push_back(entry);
}

PickupItem* MakeItem(platform::World& world, PickupItem::TypeOfPickUp type, const Vec3& position,
                     PickupItem::PickUpMethod method) {
    platform::SceneObject* o = world.CreateObject("Item", nullptr);
    // Kept inactive while it is assembled, so that activation at the end finds the type, method
    // and size already set. Fields a test sets afterwards must be ones the item reads only later.
    o->SetActive(false);
    o->GetTransform().SetPosition(position);
    o->AddComponent<platform::BoxCollider>()->size = Vec3{0.3f};
    o->AddComponent<platform::RigidBody>();
    auto* item = o->AddComponent<PickupItem>();
    item->type = type;
    item->method = method;
    item->colliderSize = Vec3{1.5f};
    o->SetActive(true);
    return item;
}

// Reads the carried list, not the designer one, so it has entries only after set-up. An index out
// of range, bare hands and a destroyed weapon all give an empty name; the slot itself is not
// checked.
std::string EntryName(const InventoryManager& inventory, int slot, int index) {
    const auto& entries = inventory.slots[static_cast<std::size_t>(slot)].weaponSlotInGame;
    if (index < 0 || index >= static_cast<int>(entries.size())) return "";
    const platform::SceneObject* o = entries[static_cast<std::size_t>(index)].weapon.Get();
    return o != nullptr ? o->Name() : "";
}

std::string InHand(const InventoryManager& inventory) {
    const WeaponController* w = inventory.ActiveWeapon();
    return w != nullptr ? w->Owner().Name() : "hands";
}

}  // namespace inventory_tests
