// Carried weapons: creation at start, next and previous, the wheel, dropping, and switching while aiming.

#include <gtest/gtest.h>

#include "platform/display/Texture.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/UIGraphic.h"
#include "tests/inventory/InventoryScene.h"

namespace inventory_tests {
namespace {

using WeaponsHelper::TypeOfAttack;

// Checks how a character's weapons are created, cycled, picked in the wheel and dropped, with
// weapon templates built in code and put into numbered slots. Entries go in before the first
// frame, because that frame makes the carried copies and takes the first usable one. From then on
// a test drives the inventory and reads back the current slot and what is in the hand. TakeFully
// stands before steps that need the weapon ready, such as a drop, which is refused during the
// take. Tests with several cases reset the world and must then make the player anew. The compass
// check needs no world at all.
class Switching : public PlayerFixture {
protected:
    int Slot() const { return p.inventory->currentSlot; }
    int Entry() const { return p.inventory->slots[static_cast<std::size_t>(Slot())].currentWeaponInSlot; }
};

TEST_F(Switching, WeaponsAreCreatedInTheHandAndTheFirstUsableOneIsTaken) {
    platform::SceneObject* pistol = MakeWeaponTemplate(W(), "Pistol");
    pistol->AddComponent<PickupItem>();  // a template that also lies in levels as an item
    AddEntry(inv(), 2, pistol);
    AddEntry(inv(), 7, MakeWeaponTemplate(W(), "Rifle"));
    AddEntry(inv(), 7, MakeWeaponTemplate(W(), "Shotgun"));
    // Has no WeaponController, so no carried entry may come of it: slot 4 must end up empty rather
    // than hold an entry that cannot be used.
    platform::SceneObject* broken = W().CreateTemplate("NoController");
    AddEntry(inv(), 4, broken);
    Frames(1);

    EXPECT_EQ(EntryName(inv(), 2, 0), "Pistol") << "named like the template";
    EXPECT_TRUE(inv().slots[4].weaponSlotInGame.empty()) << "a weapon without its component is left out";
    // Pistol, Rifle and Shotgun count; the rejected template in slot 4 does not.
    EXPECT_EQ(inv().allWeaponsCount, 3);
    // Slot 7's later entries are not looked at first: the search wraps to slot 0 and finds slot 2.
    EXPECT_EQ(Slot(), 2);
    EXPECT_EQ(InHand(inv()), "Pistol");
    platform::SceneObject* held = inv().currentWeapon.Get();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetTransform().Parent(), &p.hand->GetTransform());
    EXPECT_EQ(held->GetComponent<PickupItem>(), nullptr) << "a carried copy is no item";
    EXPECT_FLOAT_EQ(inv().ActiveWeapon()->Attacks[0].curAmmo, inv().ActiveWeapon()->Attacks[0].maxAmmo);
    EXPECT_FALSE(inv().slots[7].weaponSlotInGame[0].weapon.Get()->ActiveSelf()) << "the others are put away";
    EXPECT_FLOAT_EQ(p.controller->speedDivider, 1.15f) << "weight 5 slows by 1 + 0.03 * 5";

    // The weapon is in the hand from the first frame, but it counts as taken and may attack only
    // once the take has run.
    TakeFully();
    EXPECT_TRUE(inv().hasWeaponTaken);
    EXPECT_TRUE(inv().ActiveWeapon()->canAttack);
}

TEST_F(Switching, AScopeWeaponShowsTheScopeTextureMadeOnceOnItsOwnScreen) {
    // A scope rifle in slot 0 whose screen is a picture inside the weapon, and a pistol in slot 1.
    platform::SceneObject* scoped = MakeWeaponTemplate(W(), "Scoped Rifle");
    // Made a child of the template so that each carried copy brings a screen of its own.
    platform::SceneObject* screen = W().CreateObject("Scope Screen", &scoped->GetTransform());
    screen->AddComponent<platform::UIRawImage>();
    WeaponController* rifle = scoped->GetComponent<WeaponController>();
    rifle->useScope = true;
    rifle->ScopeScreen = screen->GetHandle();
    AddEntry(inv(), 0, scoped);
    AddEntry(inv(), 1, MakeWeaponTemplate(W(), "Pistol"));
    Frames(1);
    ASSERT_EQ(InHand(inv()), "Scoped Rifle");
    // Kept to compare identity later: a second texture of the same size would pass the size checks
    // but not this one.
    const auto texture = inv().ScopeScreenTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 1024);
    EXPECT_EQ(texture->Height(), 1024);
    // Read from the carried weapon, not from the template: its handle must lead to the copy's
    // child, or the picture would be set on an object nobody holds.
    const platform::SceneObject* held = inv().ActiveWeapon()->ScopeScreen.Get();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, screen) << "the carried copy's own screen";
    EXPECT_EQ(held->GetComponent<platform::UIRawImage>()->texture, texture);

    // Taken again, the same texture serves: it is made once.
    TakeFully();
    inv().WeaponUp();
    Frames(30);
    inv().WeaponDown();
    Frames(30);
    ASSERT_EQ(InHand(inv()), "Scoped Rifle");
    EXPECT_EQ(inv().ScopeScreenTexture, texture);
}

TEST_F(Switching, NextAndPreviousVisitTheSlotsWithWrapping) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "A"));
    AddEntry(inv(), 3, MakeWeaponTemplate(W(), "B"));
    AddEntry(inv(), 7, MakeWeaponTemplate(W(), "C"));
    AddEntry(inv(), 7, MakeWeaponTemplate(W(), "D"));
    Frames(1);
    ASSERT_EQ(InHand(inv()), "A");

    // Inside this test the name hides the Step(seconds) call the other tests use, so time has to
    // pass through TakeFully or Frames.
    struct Step {
        bool next;
        const char* expected;
        int slot;
    };
    // Within slot 7 the entries are walked first; from its last one the next press wraps to slot 0, and
    // previous from slot 0 starts at slot 7's last entry.
    const Step steps[] = {{true, "B", 3},  {true, "C", 7},  {true, "D", 7}, {true, "A", 0},
                          {false, "D", 7}, {false, "C", 7}, {false, "B", 3}};
    for (const Step& s : steps) {
        // Finishes the take before each press, so that each row starts from a weapon fully in
        // hand.
        TakeFully();
        s.next ? inv().WeaponUp() : inv().WeaponDown();
        EXPECT_EQ(InHand(inv()), s.expected) << (s.next ? "next" : "previous");
        EXPECT_EQ(Slot(), s.slot);
    }
}

TEST_F(Switching, SearchTable) {
    struct Case {
        const char* name;
        bool grenadeWithoutAmmo;
        // Adds an entry with a null template, which stands for bare hands.
        bool handsEntry;
        bool secondWeapon;
        const char* first;   // in hand after the set-up
        const char* second;  // after next
        const char* third;   // after next again
    };
    // In the last row W is in slot 1, the empty grenade in slot 2 and V in slot 5: next from 1
    // passes over 2 and takes 5, and next from 5 wraps round to 1.
    const Case cases[] = {
        {"single weapon toggles with empty hands", false, false, false, "W", "hands", "W"},
        {"bare hands are an entry of their own", false, true, false, "W", "hands", "W"},
        {"an empty grenade weapon is skipped", true, false, true, "W", "V", "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld({});
        // The old player belonged to the world just reset, so its pointers must not be used again.
        p = MakePlayer(W());
        AddEntry(inv(), 1, MakeWeaponTemplate(W(), "W"));
        if (c.handsEntry) AddEntry(inv(), 4, nullptr);
        if (c.grenadeWithoutAmmo) AddEntry(inv(), 2, MakeWeaponTemplate(W(), "G", TypeOfAttack::Grenade, "g", 0.0f));
        if (c.secondWeapon) AddEntry(inv(), 5, MakeWeaponTemplate(W(), "V"));
        Frames(1);
        EXPECT_EQ(InHand(inv()), c.first);
        TakeFully();
        inv().WeaponUp();
        EXPECT_EQ(InHand(inv()), c.second);
        TakeFully();
        inv().WeaponUp();
        EXPECT_EQ(InHand(inv()), c.third);
    }

    // Only bare hands, or nothing at all: hands only after the search.
    ResetWorld({});
    p = MakePlayer(W());
    // The hands entry makes slot 3 current although nothing is held; the world after it has no
    // entries and must also end with empty hands.
    AddEntry(inv(), 3, nullptr);
    Frames(1);
    EXPECT_EQ(InHand(inv()), "hands");
    EXPECT_EQ(Slot(), 3);
    ResetWorld({});
    p = MakePlayer(W());
    Frames(1);
    EXPECT_EQ(InHand(inv()), "hands");
    EXPECT_FALSE(inv().hasAnyWeapon);
}

// The result is an index within the given slot, or -1. Here entry 0 is a grenade with none left,
// entry 1 bare hands and entry 2 a grenade with three left, so a search from 0 stops at 1.
TEST_F(Switching, StaticFindSkipsEmptyGrenadesAndStaysInTheSlot) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "G", TypeOfAttack::Grenade, "g", 0.0f));
    AddEntry(inv(), 0, nullptr);
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "K", TypeOfAttack::Grenade, "g", 3.0f));
    Frames(1);
    const auto& slots = inv().slots;
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 0, 0, true), 1) << "the empty grenade is passed over";
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 0, 2, true), 2) << "grenades left: usable";
    // With the last argument false, the same start does not get as far as entry 1.
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 0, 0, false), -1);
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 0, 3, true), -1) << "a start past the end finds nothing";
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 1, 0, true), -1) << "an empty slot";
    EXPECT_EQ(CharacterHelper::FindWeapon(slots, 9, 0, true), -1) << "no such slot";
}

TEST_F(Switching, SwitchingWhileAimingWaitsForTheHandsThenATenth) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "A"));
    AddEntry(inv(), 1, MakeWeaponTemplate(W(), "B"));
    Frames(1);
    TakeFully();
    WeaponController* a = inv().ActiveWeapon();
    a->isAimEnabled = true;
    a->setHandsPositionsAim = false;  // the hands are still on their way out of the aim
    inv().WeaponUp();
    // Much longer than the 0.1 s delay, which shows that the wait hangs on the hands and not on
    // time since the press.
    Step(0.5f);
    EXPECT_EQ(InHand(inv()), "A") << "no switch before the hands are back";
    a->setHandsPositionsAim = true;
    a->isAimEnabled = false;
    // Two steps of 0.07 s straddle the delay: 0.07 s is too early, 0.14 s is past it.
    Step(0.07f);
    EXPECT_EQ(InHand(inv()), "A");
    Step(0.07f);
    EXPECT_EQ(InHand(inv()), "B") << "0.1 s after the hands returned";
}

TEST_F(Switching, DropIsRefusedUnlessAWeaponIsFullyInHand) {
    platform::SceneObject* rifle = MakeWeaponTemplate(W(), "Rifle");
    AddEntry(inv(), 0, rifle);
    // A second entry in the same slot, so that the drop has something to fall back on without
    // leaving slot 0.
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "Spare"));
    AddEntry(inv(), 1, MakeWeaponTemplate(W(), "Nade", TypeOfAttack::Grenade, "g", 2.0f));
    Frames(1);
    inv().DropWeapon(true);
    EXPECT_EQ(inv().slots[0].weaponSlotInGame.size(), 2u) << "during the take";
    TakeFully();

    struct Gate {
        const char* name;
        bool aiming;
        bool reloading;
    };
    // One flag is set at a time and both are cleared afterwards, so each refusal has a single
    // cause and the real drop below meets neither.
    for (const Gate g : {Gate{"aiming", true, false}, Gate{"reloading", false, true}}) {
        inv().ActiveWeapon()->isAimEnabled = g.aiming;
        inv().ActiveWeapon()->isReloadEnabled = g.reloading;
        inv().DropWeapon(true);
        EXPECT_EQ(inv().slots[0].weaponSlotInGame.size(), 2u) << g.name;
        inv().ActiveWeapon()->isAimEnabled = false;
        inv().ActiveWeapon()->isReloadEnabled = false;
    }

    CharacterHelper::Kit kit;
    kit.PickUpId = "box";
    // Attached to the entry about to be removed; the drop has to move it to ReserveAmmo or the
    // ammunition would vanish with the entry.
    inv().slots[0].weaponSlotInGame[0].WeaponAmmoKits.push_back(kit);
    // Fetched before the drop, because afterwards currentWeapon refers to the spare.
    platform::SceneObject* dropped = inv().currentWeapon.Get();
    inv().DropWeapon(true);
    ASSERT_EQ(inv().slots[0].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(InHand(inv()), "Spare") << "the slot's next entry is taken";
    ASSERT_EQ(inv().ReserveAmmo.size(), 1u) << "its kits stay with the character";
    EXPECT_EQ(dropped->GetTransform().Parent(), nullptr);
    // Detached from the hand and no longer kinematic, the weapon is moved by physics from here on.
    EXPECT_FALSE(dropped->GetComponent<platform::RigidBody>()->isKinematic);
    PickupItem* item = dropped->GetComponent<PickupItem>();
    ASSERT_NE(item, nullptr);
    // The weapon came from slot 0 and its item stores 1, so this number cannot be used directly as
    // a slot index.
    EXPECT_EQ(item->inventorySlot, 1);
    EXPECT_EQ(item->pickUpId.size(), 20u);
    EXPECT_FALSE(item->Enabled()) << "not yet an item";

    // With the spare fully taken, the next refusal can only come from the pause after a drop.
    TakeFully();
    inv().DropWeapon(true);
    EXPECT_EQ(InHand(inv()), "Spare") << "within a second of the last drop";
    Step(1.05f);
    EXPECT_TRUE(item->Enabled()) << "an item again after a second";
    EXPECT_TRUE(inv().canDropWeapon);

    // Grenades and bare hands are never dropped.
    inv().WeaponUp();
    TakeFully();
    // Without this check the refusal below could pass for the wrong weapon. The pause is over and
    // the take is done, so only the weapon's type is left to refuse the drop.
    ASSERT_EQ(InHand(inv()), "Nade");
    inv().DropWeapon(true);
    EXPECT_EQ(InHand(inv()), "Nade");
}

TEST_F(Switching, TheWheelSelectsAndTheSwitchHappensOnClosing) {
    AddEntry(inv(), 0, MakeWeaponTemplate(W(), "A"));
    AddEntry(inv(), 2, MakeWeaponTemplate(W(), "B"));
    AddEntry(inv(), 5, MakeWeaponTemplate(W(), "G", TypeOfAttack::Grenade, "g", 0.0f));
    Frames(1);
    TakeFully();

    inv().ActivateInventory();
    ASSERT_TRUE(inv().inventoryIsOpened);
    EXPECT_TRUE(p.ui->CharacterUI.Inventory.MainObject.Get()->ActiveSelf());
    inv().SelectWeaponInInventory(4);  // empty: nothing changes
    EXPECT_EQ(Slot(), 0);
    // Goes through the button's own click, which also checks that button 2 is wired to slot 2.
    p.ui->CharacterUI.Inventory.WeaponsButtons[2].Get()->OnClick().Invoke();
    EXPECT_EQ(Slot(), 2);
    EXPECT_EQ(InHand(inv()), "A") << "the switch waits for the wheel to close";
    inv().DeactivateInventory();
    EXPECT_EQ(InHand(inv()), "B");
    EXPECT_FALSE(p.ui->CharacterUI.Inventory.MainObject.Get()->ActiveSelf());

    // An empty grenade chosen in the wheel is undone when it closes.
    TakeFully();
    inv().ActivateInventory();
    inv().SelectWeaponInInventory(5);
    // Closing finds no grenade to take, so the slot returns from 5 to 2 and B stays in hand.
    inv().DeactivateInventory();
    EXPECT_EQ(Slot(), 2);
    EXPECT_EQ(InHand(inv()), "B");

    // Cycling an empty list does nothing.
    inv().currentSlot = 4;
    // Slot 4 has no entries and no kits are carried, so stepping must cope with lists of size zero
    // and leave the indices at 0.
    inv().UpInventoryValue("weapon");
    inv().DownInventoryValue("health");
    inv().UpInventoryValue("ammo");
    EXPECT_EQ(inv().slots[4].currentWeaponInSlot, 0);
    EXPECT_EQ(inv().currentHealthKit, 0);
}

TEST(Compass, EachSlotHasItsPointAndTheGapsSelectNothing) {
    struct Case {
        float x, y;
        int slot;
    };
    // Slots run clockwise in steps of 45 degrees with up as 1, so right is 3 and up-left comes
    // round to 0. The last two directions lie about halfway between two points, and the lower slot
    // answers: 1 rather than 2, then 2 rather than 3.
    const Case cases[] = {{0, 1, 1},         {0.707f, 0.707f, 2},   {1, 0, 3},  {0.707f, -0.707f, 4},
                          {0, -1, 5},        {-0.707f, -0.707f, 6}, {-1, 0, 7}, {-0.707f, 0.707f, 0},
                          {0.38f, 0.92f, 1}, {0.92f, 0.38f, 2}};
    for (const Case& c : cases) EXPECT_EQ(InventoryManager::CompassSlot({c.x, c.y}), c.slot) << c.x << ", " << c.y;
    // Between two points by more than the tolerance on both axes, e.g. a direction pushed nowhere.
    EXPECT_EQ(InventoryManager::CompassSlot({0.0f, 0.0f}), -1);
}

}  // namespace
}  // namespace inventory_tests
