// The bot's buttons: what it presses for the state of the player's weapon, health, kits and pickups. It plays
// level 1 without its chasers; the weapon and the inventory's state are set by hand before each frame. And its
// way between the two navigation meshes of level 3.

#include <gtest/gtest.h>

#include "ai/AIController.h"
#include "app/Autoplay.h"
#include "app/GameTypes.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "level/myenemctr.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

class AutoplayTest : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        RegisterGameTypes();
        WorldSettings settings;
        settings.contentRoot = testing_support::ContentDir();
        settings.seed = 4;
        ResetWorld(settings);
        ASSERT_TRUE(W().LoadSceneNow(1));
        // No chasers: the player lives through the test; and no items lying about (the bot would walk to them).
        for (myenemctr* c : W().FindAll<myenemctr>()) W().Destroy(&c->Owner());
        for (PickupItem* item : W().FindAll<PickupItem>()) W().Destroy(&item->Owner());
        W().GetSystem<Autoplay>().Start();
        Frames(3);
        player = W().FindFirst<Controller>();
        ASSERT_NE(player, nullptr);
        inventory = player->inventoryManager.Get();
        ASSERT_NE(inventory, nullptr);
    }
    /// The pad buttons pressed in the next frame, after state is set by set.
    std::vector<GamepadButton> PressedAfter(const std::function<void()>& set) {
        set();
        Frames(1);
        std::vector<GamepadButton> out;
        if (const Gamepad* pad = W().GetSystem<InputSystem>().CurrentGamepad())
            for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
                if (pad->Pressed(static_cast<GamepadButton>(b))) out.push_back(static_cast<GamepadButton>(b));
        return out;
    }
    LogCapture quiet_;
    Controller* player = nullptr;
    InventoryManager* inventory = nullptr;
};

TEST_F(AutoplayTest, ItReloadsSwitchesHealsAndPicksUpThroughThePad) {
    WeaponController* weapon = player->Owner().AddComponent<WeaponController>();
    inventory->WeaponController = Handle<WeaponController>(weapon);
    WeaponsHelper::Attack& attack = weapon->Attacks[0];
    // The pistol carried has no ammunition left, so the bot does not go back to it between the cases.
    for (const CharacterHelper::Weapon& entry : inventory->slots[0].weaponSlotInGame)
        if (SceneObject* pistol = entry.weapon.Get())
            for (WeaponsHelper::Attack& a : pistol->GetComponent<WeaponController>()->Attacks)
                a.curAmmo = a.inventoryAmmo = 0.0f;
    struct Case {
        const char* what;
        float curAmmo, inventoryAmmo, health;
        bool healthKit, ammoKit, tooltip;
        GamepadButton expected;
    };
    using B = GamepadButton;
    const Case cases[] = {
        {"empty magazine: reload", 0, 10, 100, false, false, false, B::West},
        {"no ammunition at all: the next weapon", 0, 0, 100, false, false, false, B::RightShoulder},
        {"no ammunition but a kit: the wheel opens", 0, 0, 100, false, true, false, B::North},
        {"a pick-up offered: pick it up", 12, 24, 100, false, false, true, B::West},
        {"hurt with a kit: the wheel opens", 12, 24, 30, true, false, false, B::North},
    };
    for (const Case& c : cases) {
        // A full weapon and a well player press nothing: past the pause between presses and any kit's steps.
        attack.curAmmo = attack.maxAmmo;
        attack.inventoryAmmo = 24;
        player->health = 100;
        inventory->enablePickUpTooltip = false;
        Frames(40);
        const auto pressed = PressedAfter([&] {
            // A press of the next weapon in an earlier case may have switched away from the test's weapon.
            inventory->WeaponController = Handle<WeaponController>(weapon);
            attack.curAmmo = c.curAmmo;
            attack.inventoryAmmo = c.inventoryAmmo;
            player->health = c.health;
            inventory->HealthKits.assign(c.healthKit ? 1 : 0, CharacterHelper::Kit{});
            inventory->ReserveAmmo.assign(c.ammoKit ? 1 : 0, CharacterHelper::Kit{});
            inventory->enablePickUpTooltip = c.tooltip;
        });
        EXPECT_NE(std::find(pressed.begin(), pressed.end(), c.expected), pressed.end()) << c.what;
    }
    // The kit's use goes on from the open wheel, a press a frame: the health kit's button, then the wheel
    // closes.
    const auto chosen = PressedAfter([] {});
    EXPECT_NE(std::find(chosen.begin(), chosen.end(), B::DpadLeft), chosen.end());
    const auto closed = PressedAfter([] {});
    EXPECT_NE(std::find(closed.begin(), closed.end(), B::North), closed.end());
}

TEST_F(AutoplayTest, ItFetchesAWeaponItSeesAndTakesItForTheWorseOneInHand) {
    // A health kit and, behind it, a rifle lie down the corridor the player faces; the pistol is in the hand.
    auto place = [&](const char* name, float ahead) {
        const SceneObject* t = W().Template(name);
        if (t == nullptr) return static_cast<SceneObject*>(nullptr);
        InstantiateOptions options;
        options.position =
            player->GetTransform().Position() + player->GetTransform().Forward() * ahead + Vec3{0, 0.3f, 0};
        options.name = t->Name();
        return W().Instantiate(*t, options);
    };
    ASSERT_NE(place("templates/pickups/health", 3.0f), nullptr);
    SceneObject* rifle = place("templates/pickups/rifle_flying", 6.0f);
    ASSERT_NE(rifle, nullptr);
    const Vec3 start = player->GetTransform().Position();
    bool fetching = false;
    for (int i = 0; i < 60 * 8 && inventory->currentWeapon.Get() != rifle; ++i) {
        Frames(1);
        fetching = fetching || W().GetSystem<Autoplay>().CurrentActivity() == Autoplay::Activity::Fetching;
    }
    EXPECT_TRUE(fetching);
    EXPECT_GT(Distance(player->GetTransform().Position(), start), 4.0f) << "it walked to the items";
    EXPECT_EQ(inventory->currentWeapon.Get(), rifle) << "the rifle (automatic fire) is preferred to the pistol";
    EXPECT_EQ(inventory->HealthKits.size(), 1u) << "the health kit on the way was taken";
    ASSERT_FALSE(inventory->slots[0].weaponSlotInGame.empty());
    EXPECT_NE(inventory->slots[0].weaponSlotInGame[0].weapon.Get(), nullptr) << "the pistol is still carried";
}

class AutoplayZoneTest : public testing_support::WorldFixture {
protected:
    /// Level 3 without its items, the soldiers standing still and one chaser kept out of play (shifted west by
    /// shift, where the bot's search for the gaps between the meshes still counts it): the only opponents
    /// stand on the zone's own navigation mesh beyond the wall, reached through one of the two gaps.
    void Load(float shift) {
        RegisterGameTypes();
        WorldSettings settings;
        settings.contentRoot = testing_support::ContentDir();
        settings.seed = 1;
        ResetWorld(settings);
        ASSERT_TRUE(W().LoadSceneNow(3));
        std::vector<myenemctr*> chasers = W().FindAll<myenemctr>();
        ASSERT_FALSE(chasers.empty());
        for (std::size_t i = 1; i < chasers.size(); ++i) W().Destroy(&chasers[i]->Owner());
        chaser = chasers[0];
        chaser->SetEnabled(false);
        chaser->Owner().SetActive(false);
        chaser->Owner().GetTransform().SetPosition({-10.5f - shift, 0.0f, -1.5f});
        for (PickupItem* item : W().FindAll<PickupItem>()) W().Destroy(&item->Owner());
        ASSERT_FALSE(W().FindAll<AIController>().empty());
        for (AIController* soldier : W().FindAll<AIController>()) soldier->SetEnabled(false);
        W().GetSystem<Autoplay>().Start();
        Frames(3);
        player = W().FindFirst<Controller>();
        ASSERT_NE(player, nullptr);
        ASSERT_LT(player->GetTransform().Position().x, 0.0f) << "the start is in the west half";
    }
    /// Runs up to 30 s until the player stands past x (east of it when east), true when it did.
    bool Reaches(float x, bool east) {
        for (int i = 0; i < 60 * 30; ++i) {
            Frames(1);
            const float at = player->GetTransform().Position().x;
            if (east ? at > x : at < x) return true;
        }
        return false;
    }
    LogCapture quiet_;
    myenemctr* chaser = nullptr;
    const Controller* player = nullptr;
};

TEST_F(AutoplayZoneTest, ItFindsAGapIntoTheZoneWhereverTheOpponentsStand) {
    // Where the opponents stand bounds the search for gaps: the search finds them all the same.
    for (float shift : {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}) {
        SCOPED_TRACE(shift);
        Load(shift);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(Reaches(1.0f, true)) << "it crossed into the zone";
    }
}

TEST_F(AutoplayZoneTest, ItGoesOverToTheSoldiersZoneThroughAGapInTheWallAndBack) {
    // With the soldiers gone the chaser comes into play, standing still on the start's side: the bot takes a
    // gap the other way.
    Load(0.0f);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(Reaches(1.0f, true)) << "it crossed into the zone";

    // It stands just beyond the wall, between the gaps: the nearest the zone's mesh comes to it is no gap.
    for (AIController* soldier : W().FindAll<AIController>()) W().Destroy(&soldier->Owner());
    chaser->Owner().GetTransform().SetPosition({-1.5f, 0.0f, -1.5f});
    chaser->Owner().SetActive(true);
    EXPECT_TRUE(Reaches(-1.0f, false)) << "it crossed back to the chaser";
}

}  // namespace
