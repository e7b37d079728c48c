// What the HUD's writers mean on screen: ammunition and wheel texts, the kit selectors, the wheel's slots, the
// crosshair's spread, and the damage-direction markers (placement, merging and fading).

#include <gtest/gtest.h>

#include <cmath>

#include "app/GameTypes.h"
#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/ui/UICanvas.h"
#include "tests/support/WorldFixture.h"
#include "ui/HitMarker.h"
#include "ui/UIHud.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;
using WeaponsHelper::TypeOfAttack;

namespace {

// The same name is passed in every case, but only the melee row may print it. The two writers
// differ in one row: a reserve of 12.5 is rounded to 13 on the HUD and kept as 12.5 on the wheel.
TEST(UIHudTexts, AmmunitionAndWheelTexts) {
    struct Case {
        TypeOfAttack attack;
        float cur, reserve;
        const char* hud;
        const char* wheel;
    };
    const Case cases[] = {
        {TypeOfAttack::Bullets, 30.0f, 90.0f, "30/90", "30/90"},
        {TypeOfAttack::Bullets, 0.0f, 12.5f, "0/13", "0/12.5"},  // the wheel keeps the reserve's decimals
        {TypeOfAttack::Grenade, 2.0f, 5.0f, "2", "2"},           // grenades show what is in hand
        {TypeOfAttack::Melee, 0.0f, 0.0f, "Knife", "Knife"},
        {TypeOfAttack::Rockets, -0.2f, 3.0f, "0/3", "0/3"},  // never "-0"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIHelper::AmmoText(c.attack, c.cur, c.reserve, "Knife"), c.hud);
        EXPECT_EQ(UIHelper::WheelAmmoText(c.attack, c.cur, c.reserve, "Knife"), c.wheel);
    }
    EXPECT_EQ(UIHelper::PickUpTooltipText("E"), "Press ''E'' button to pick up item");
}

// A screen point moved onto the border of a rectangle about the centre, along the line from the centre; a
// point behind the camera is mirrored first.
TEST(UIHudScreenTarget, APointGoesToTheBorderAlongItsLineFromTheCentre) {
    const Vec3 centre(960.0f, 540.0f, 0.0f);
    // Half extents, not a full size: about the centre they give a border from 60 to 1860 across
    // and from 40 to 1040 up.
    const Vec2 bounds(900.0f, 500.0f);
    struct Case {
        const char* what;
        Vec3 point;
        Vec3 expected;
    };
    // The longer side relative to the bounds decides the edge. An offset of (1000, 100) is scaled
    // by 900/1000 to (900, 90), giving (1860, 630); (100, 1000) is scaled by 500/1000 to (50,
    // 500), giving (1010, 1040). A point inside the border is pushed outwards too: 460 above the
    // centre becomes 500. Behind the camera (1000, 100) first turns into (-1000, -100), hence (60,
    // 450).
    const Case cases[] = {
        {"right and a little up: the right edge", {1960, 640, 1}, {1860, 630, 0}},
        {"steeply up: the top edge", {1060, 1540, 1}, {1010, 1040, 0}},
        {"straight up: the top edge", {960, 1000, 1}, {960, 1040, 0}},
        {"straight down: the bottom edge", {960, 100, 1}, {960, 40, 0}},
        {"left: the left edge", {0, 540, 1}, {60, 540, 0}},
        {"behind the camera: mirrored", {1960, 640, -1}, {60, 450, 0}},
    };
    for (const Case& c : cases) {
        // GetScreenTarget rewrites the point in place, so it gets a copy and the case keeps the
        // original for the angle below.
        Vec3 p = c.point;
        float angle = 0.0f;
        UIHelper::GetScreenTarget(p, angle, centre, bounds);
        EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.what;
        EXPECT_EQ(p.z, 0.0f) << c.what;
        // The angle belongs to the offset after mirroring, so a point behind the camera is
        // expected to have the opposite direction.
        const Vec3 rel = (c.point.z < 0.0f ? -1.0f : 1.0f) * (c.point - centre);
        EXPECT_NEAR(angle, std::atan2(rel.y, rel.x), 1e-5f) << c.what;
    }
}

TEST(UIHudCrosshair, PartsSpreadTowardTheLayoutTimesTheMultiplier) {
    const std::array<Vec2, 5> layout{Vec2(0), Vec2(0, 20), Vec2(0, -20), Vec2(20, 0), Vec2(-20, 0)};
    std::array<Vec2, 5> at = layout;
    // Moved off its layout place of (0, 0), so that any write to the middle part would show in the
    // check below.
    at[0] = Vec2(3, 3);
    UIHelper::CalculateCrosshairPartsPositions(layout, 2.0f, at, 0.1f);  // half way to twice the layout
    EXPECT_NEAR(at[1].y, 30.0f, 1e-4f);
    EXPECT_NEAR(at[3].x, 30.0f, 1e-4f);
    EXPECT_EQ(at[0], Vec2(3, 3)) << "the middle never moves";
    // The spread is dropped for a multiplier this near 1, so the target is 20 and not 20 * 1.05 =
    // 21. The parts come back from 30, and the step of 1.0 is long enough to overshoot if it were
    // not limited.
    UIHelper::CalculateCrosshairPartsPositions(layout, 1.05f, at, 1.0f);  // within 0.1 of 1: no spread
    EXPECT_NEAR(at[1].y, 20.0f, 1e-4f) << "a long frame lands on the target, never past it";
    EXPECT_NEAR(at[4].x, -20.0f, 1e-4f);
}

// A world with just enough of the game for the HUD writers: a UI root with one hit marker and the
// wheel's kit selectors, and a player tied to that UI and to a camera. The tests call the writers
// directly and run frames only where the markers have to move or fade.
class UIHud : public testing_support::WorldFixture {
protected:
    UIHud() {
        RegisterGameTypes();
        SceneObject* root = W().CreateObject("UI Manager");
        root->AddComponent<UICanvas>();
        ui_ = root->AddComponent<UIManager>();
        SceneObject* marker = W().CreateObject("Marker", &root->GetTransform());
        marker->AddComponent<UIRect>();
        ui_->CharacterUI.hitMarkers = {marker->AddComponent<UIRawImage>()->HandleOf<UIRawImage>()};
        marker->SetActive(false);
        // Points into the UI manager's own data, so it is valid only as long as that component is.
        wheel_ = &ui_->CharacterUI.Inventory;
        for (auto* b : {&wheel_->HealthButton, &wheel_->UpHealthButton, &wheel_->DownHealthButton, &wheel_->AmmoButton,
                        &wheel_->UpAmmoButton, &wheel_->DownAmmoButton}) {
            SceneObject* o = W().CreateObject("Button", &root->GetTransform());
            o->AddComponent<UIImage>();
            *b = o->AddComponent<UIButton>()->HandleOf<UIButton>();
        }
        for (auto* t :
             {&wheel_->HealthKitsCount, &wheel_->CurrentHealthValue, &wheel_->AmmoKitsCount, &wheel_->CurrentAmmoValue})
            *t = W().CreateObject("Text", &root->GetTransform())->AddComponent<UIText>()->HandleOf<UIText>();
        for (auto* i : {&wheel_->HealthImage, &wheel_->AmmoImage})
            *i = W().CreateObject("Image", &root->GetTransform())->AddComponent<UIRawImage>()->HandleOf<UIRawImage>();

        SceneObject* player = W().CreateObject("Player");
        player_ = player->AddComponent<Controller>();
        // The controller and the camera rig stay disabled; the tests need the player for its
        // health, its marker list and its links to the UI and the camera.
        player_->SetEnabled(false);
        player_->health = 100.0f;
        player_->UIManager = ui_->HandleOf<UIManager>();
        // The eye is never moved or turned, so the bearings in HitFrom can be taken from the
        // origin with +z as forward.
        SceneObject* eye = W().CreateObject("Eye");
        eye->AddComponent<Camera>();
        auto* rig = eye->AddComponent<CameraController>();
        rig->SetEnabled(false);
        player_->CameraController = rig->HandleOf<CameraController>();
    }

    /// A hit from the attacker at this bearing (degrees clockwise from the view's forward) and distance.
    void HitFrom(float degrees, float distance = 20.0f) {
        // Degrees to radians. With sine on x and cosine on z, bearing 0 lies at +z, 90 at +x (the
        // right) and 180 at -z (behind).
        const float r = degrees * 0.017453292f;
        attacker_ = W().CreateObject("Attacker");
        const Vec3 at(std::sin(r) * distance, 0.0f, std::cos(r) * distance);
        attacker_->GetTransform().SetPosition(at);
        // The last point is on the same bearing but 1001 times as far out. For an attacker at 5 m
        // it lies at 5005 m, so a marker sized for a close attacker must get that from the
        // attacker's transform.
        CharacterHelper::CreateHitMarker(*player_, &attacker_->GetTransform(), at + at * 1000.0f);
    }
    // Leaves out handles whose marker is gone, so the size counts live markers. The list's order
    // is kept, and the tests rely on a new marker coming last.
    std::vector<HitMarker*> Markers() {
        std::vector<HitMarker*> out;
        for (const auto& h : player_->hitMarkers)
            if (HitMarker* m = h.Get()) out.push_back(m);
        return out;
    }
    static float Alpha(const HitMarker& m) { return m.image.Get()->color.a; }

    // Plain pointers to things the world owns; ResetWorld would leave them dangling.
    UIManager* ui_ = nullptr;
    UIHelper::Inventory* wheel_ = nullptr;
    Controller* player_ = nullptr;
    SceneObject* attacker_ = nullptr;
};

TEST_F(UIHud, MarkersSitOnTheScreenEdgeTowardTheDamage) {
    W().GetSystem<Display>().SetScreenSize(1920, 1080);
    HitFrom(90.0f);
    Frames(2);  // turned from where it stood the frame before
    ASSERT_EQ(Markers().size(), 1u);
    Vec3 p = Markers()[0]->Owner().GetTransform().Position();
    EXPECT_NEAR(p.x, 1920.0f, 0.5f) << "from the right: the right edge";
    EXPECT_NEAR(p.y, 540.0f, 0.5f);
    // The marker's right axis is the one that points inwards, so on the right edge it faces -x.
    EXPECT_NEAR(Markers()[0]->Owner().GetTransform().Right().x, -1.0f, 1e-3f) << "pointing at the centre";

    HitFrom(180.0f);  // 90 degrees from the first: a marker of its own
    Frames(1);
    ASSERT_EQ(Markers().size(), 2u);
    p = Markers()[1]->Owner().GetTransform().Position();
    EXPECT_NEAR(p.x, 960.0f, 0.5f) << "from behind: the bottom's middle";
    EXPECT_NEAR(p.y, 0.0f, 0.5f);

    // In circle mode the radius scales with the screen's height: 300 at 1080 px is 600 at 2160 px.
    W().GetSystem<Display>().SetScreenSize(3840, 2160);
    ui_->CharacterUI.hitIndicatorsBorder = UIHelper::HitIndicatorsBorder::Circle;
    // Straight ahead is straight up on the circle. It is also 90 degrees or more from both earlier
    // hits, so it gets a third marker instead of renewing one.
    HitFrom(0.0f);
    Frames(1);
    ASSERT_EQ(Markers().size(), 3u);
    p = Markers()[2]->Owner().GetTransform().Position();
    EXPECT_NEAR(p.x, 1920.0f, 0.5f);
    EXPECT_NEAR(p.y - 1080.0f, 600.0f, 0.5f);
}

TEST_F(UIHud, AHitFromNearlyTheSameWayRenewsTheMarker) {
    HitFrom(10.0f, 5.0f);
    Frames(1);
    ASSERT_EQ(Markers().size(), 1u);
    // Kept to tell a renewed marker from a replacement: the later comparison needs the same
    // object, not just the same count.
    HitMarker* first = Markers()[0];
    EXPECT_FLOAT_EQ(first->Owner().GetTransform().LocalScale().x, 1.5f) << "an attacker closer than 10 m";
    EXPECT_FLOAT_EQ(Alpha(*first), 0.0f) << "invisible for its first 0.1 s";
    // Nine more frames bring the marker's age to about 0.17 s, past the invisible start.
    Step(0.15f);
    EXPECT_FLOAT_EQ(Alpha(*first), 1.0f);
    // Another 150 frames make it about 2.67 s, just beyond the 0.1 s delay and the 2.5 s hold
    // together, so fading has begun.
    Step(2.5f);  // fading by now
    const float fading = Alpha(*first);
    EXPECT_LT(fading, 1.0f);

    HitFrom(50.0f);  // 40 degrees away: the same marker, opaque and held again
    Frames(2);
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_EQ(Markers()[0], first);
    EXPECT_FLOAT_EQ(Alpha(*first), 1.0f);
    // With the two frames above this is about 2.33 s since the second hit, still inside a renewed
    // hold; counted from the first hit, the marker would have been fading long ago.
    Step(2.3f);
    EXPECT_FLOAT_EQ(Alpha(*first), 1.0f) << "the 2.5 s hold starts again";

    // Renewing does not move the marker's reference direction: measured from the hit at 50 this
    // one would be only 20 degrees off and would merge.
    HitFrom(70.0f);  // 60 degrees from the marker (at 10): a second one
    Frames(1);
    EXPECT_EQ(Markers().size(), 2u);

    // Faded out, markers leave the list; a dead player's go at once.
    Step(8.0f);
    EXPECT_TRUE(Markers().empty());
    HitFrom(0.0f);
    Frames(1);
    // The marker is only a frame old here, so its disappearance within two frames cannot come from
    // fading.
    player_->health = 0.0f;
    Frames(2);
    EXPECT_TRUE(Markers().empty());
}

TEST_F(UIHud, KitSelectorsShowTheSelectedKitOrNothing) {
    // Passed by reference: the kit writers may correct the selection as well as show it.
    int current = 0;
    UIHelper::ShowHealthKits(*wheel_, {}, current);
    EXPECT_EQ(wheel_->HealthKitsCount.Get()->Text(), "0");
    EXPECT_EQ(wheel_->CurrentHealthValue.Get()->Text(), " ");
    EXPECT_FALSE(wheel_->CurrentHealthValue.Get()->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(wheel_->HealthImage.Get()->color.a, 0.0f);
    for (auto* b : {&wheel_->HealthButton, &wheel_->UpHealthButton, &wheel_->DownHealthButton})
        EXPECT_FALSE(b->Get()->Interactable());

    std::vector<CharacterHelper::Kit> kits(2);
    kits[0].AddedValue = 25;
    kits[1].AddedValue = 40;
    // The selection counts from 0 and the text from 1, so index 1 of two kits reads "2/2".
    current = 1;
    UIHelper::ShowHealthKits(*wheel_, kits, current);
    EXPECT_EQ(wheel_->HealthKitsCount.Get()->Text(), "2/2");
    EXPECT_EQ(wheel_->CurrentHealthValue.Get()->Text(), "+ 40");
    EXPECT_TRUE(wheel_->HealthButton.Get()->Interactable());

    // A selection left from a weapon with more kits starts again at the first.
    current = 3;
    // Index 3 is out of range for two kits, so it is set back to 0 in the caller's variable and
    // the first kit, worth 25, is shown.
    UIHelper::ShowAmmoKits(ui_->CharacterUI, kits, current, true);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(wheel_->AmmoKitsCount.Get()->Text(), "1/2");
    EXPECT_EQ(wheel_->CurrentAmmoValue.Get()->Text(), "+ 25");
    // The flag outweighs the list: both kits are still passed, yet the selector looks as it does
    // with none.
    UIHelper::ShowAmmoKits(ui_->CharacterUI, kits, current, false);  // a melee weapon in hand
    EXPECT_EQ(wheel_->AmmoKitsCount.Get()->Text(), "0");
    EXPECT_FALSE(wheel_->AmmoButton.Get()->Interactable());
    EXPECT_FLOAT_EQ(wheel_->AmmoImage.Get()->color.a, 0.0f);
}

TEST_F(UIHud, TheWheelShowsEachSlotsWeaponBareHandsOrNothing) {
    SceneObject* root = &ui_->Owner();
    for (std::size_t k = 0; k < 8; ++k) {
        SceneObject* b = W().CreateObject("Slot", &root->GetTransform());
        b->AddComponent<UIImage>();
        wheel_->WeaponsButtons[k] = b->AddComponent<UIButton>()->HandleOf<UIButton>();
        wheel_->WeaponImagePlaceholder[k] =
            W().CreateObject("Picture", &b->GetTransform())->AddComponent<UIRawImage>()->HandleOf<UIRawImage>();
        wheel_->WeaponAmmoText[k] =
            W().CreateObject("Ammo", &b->GetTransform())->AddComponent<UIText>()->HandleOf<UIText>();
        // Stale text, so the texts checked below must have been written by ShowImage.
        wheel_->WeaponAmmoText[k].Get()->SetText("old");
    }
    SceneObject* owner = W().CreateObject("Carrier");
    // No frame is run in this test: the slots are filled by hand and ShowImage is called directly
    // on the inactive carrier's inventory.
    owner->SetActive(false);
    auto* inventory = owner->AddComponent<InventoryManager>();
    inventory->FistIcon = std::make_shared<Texture>("fist", 2, 2);
    const auto picture = std::make_shared<Texture>("gun", 2, 2);
    // Makes a slot entry for a new inactive weapon. The entry holds only a handle, the object
    // itself belongs to the world, and only the first attack is filled in.
    auto weapon = [&](const char* name, TypeOfAttack type, float magazine, float reserve) {
        SceneObject* o = W().CreateObject(name);
        o->SetActive(false);
        auto* w = o->AddComponent<WeaponController>();
        w->weaponImage = picture;
        w->Attacks[0].AttackType = type;
        w->Attacks[0].curAmmo = magazine;
        w->Attacks[0].inventoryAmmo = reserve;
        CharacterHelper::Weapon entry;
        entry.weapon = o->GetHandle();
        return entry;
    };
    CharacterHelper::Weapon hands;
    // Bare hands are an entry with this flag and no weapon object, so code reading a slot cannot
    // expect a weapon behind each entry.
    hands.fistAttack = true;
    inventory->slots[0].weaponSlotInGame = {weapon("Rifle", TypeOfAttack::Bullets, 7, 30.5f)};
    inventory->slots[1].weaponSlotInGame = {hands};
    inventory->slots[2].weaponSlotInGame = {weapon("Knife", TypeOfAttack::Melee, 1, 0)};
    inventory->slots[3].weaponSlotInGame = {weapon("Pistol", TypeOfAttack::Bullets, 12, 48), hands,
                                            weapon("Nade", TypeOfAttack::Grenade, 2, 2)};
    // Counts from 0, so this is the grenade. The entries differ in their texts: the pistol would
    // read "12/48" and the hands a blank, so a wrong pick shows.
    inventory->slots[3].currentWeaponInSlot = 2;

    // The first argument picks which part of the wheel is rewritten; the kit sections have their
    // own calls further down.
    ui_->CharacterUI.ShowImage("weapon", *inventory);
    struct Slot {
        int k;
        const char* text;
        const Texture* shown;
    } const table[] = {
        {0, "7/30.5", picture.get()},  // the wheel gives the reserve in its shortest form
        {1, " ", inventory->FistIcon.get()},
        {2, "Knife", picture.get()},
        {3, "2", picture.get()},  // the slot's selected entry: grenades in the hand, no reserve
    };
    for (const Slot& s : table) {
        const auto k = static_cast<std::size_t>(s.k);
        EXPECT_EQ(wheel_->WeaponAmmoText[k].Get()->Text(), s.text) << s.k;
        EXPECT_EQ(wheel_->WeaponImagePlaceholder[k].Get()->texture.get(), s.shown) << s.k;
        EXPECT_FLOAT_EQ(wheel_->WeaponImagePlaceholder[k].Get()->color.a, 1.0f) << s.k;
        EXPECT_TRUE(wheel_->WeaponsButtons[k].Get()->Interactable()) << s.k;
    }
    // An empty slot: no picture, no text, a button that cannot be chosen.
    EXPECT_FALSE(wheel_->WeaponsButtons[4].Get()->Interactable());
    // Slot 4 was never given an entry. Its picture is hidden through its alpha, while its text
    // object is switched off.
    EXPECT_FLOAT_EQ(wheel_->WeaponImagePlaceholder[4].Get()->color.a, 0.0f);
    EXPECT_FALSE(wheel_->WeaponAmmoText[4].Get()->Owner().ActiveSelf());

    // The kit sections follow the inventory: the held entry's ammunition kits, the health kits.
    CharacterHelper::Kit kit;
    kit.AddedValue = 24;
    // Ammunition kits belong to one weapon entry, health kits to the whole inventory, so changing
    // the slot affects only the former.
    inventory->slots[0].weaponSlotInGame[0].WeaponAmmoKits = {kit};
    inventory->HealthKits = {kit, kit};
    inventory->currentSlot = 0;
    inventory->currentAmmoKit = 5;  // left from a weapon with more kits
    ui_->CharacterUI.ShowImage("ammo", *inventory);
    ui_->CharacterUI.ShowImage("health", *inventory);
    // The correction reaches the inventory itself: with one kit, index 5 becomes 0 and the text
    // reads "1/1".
    EXPECT_EQ(inventory->currentAmmoKit, 0);
    EXPECT_EQ(wheel_->AmmoKitsCount.Get()->Text(), "1/1");
    EXPECT_EQ(wheel_->CurrentAmmoValue.Get()->Text(), "+ 24");
    EXPECT_EQ(wheel_->HealthKitsCount.Get()->Text(), "1/2");
    // Moving to the hands must also clear the "1/1" left by the rifle.
    inventory->currentSlot = 1;  // bare hands take no ammunition
    ui_->CharacterUI.ShowImage("ammo", *inventory);
    EXPECT_EQ(wheel_->AmmoKitsCount.Get()->Text(), "0");
    // A name other than the three used above leaves the ammunition count as it was.
    ui_->CharacterUI.ShowImage("other", *inventory);
    EXPECT_EQ(wheel_->AmmoKitsCount.Get()->Text(), "0");
}

}  // namespace
