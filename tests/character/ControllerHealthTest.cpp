// The player character's damage entries, damage sounds, health display and death.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIArea.h"
#include "camera/CameraController.h"
#include "input/ProjectSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "tests/character/CharacterScene.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace character_tests;
using platform::Color;
using platform::Color32;

// Stands for bit 9 of a culling mask, 1 << 9 = 512. MakeDeathScene clears that bit and the death
// has to set it again.
constexpr int kHeadLayer = 9;

class ControllerHealth : public testing_support::WorldFixture {
protected:
    void SetUp() override { W().GetLayers().SetName(kHeadLayer, "Head"); }

    int Sounds() { return OneShots(W()); }
    void ClearSounds() { W().GetSystem<platform::AudioSystem>().ClearRecord(); }
};

// Compares channel by channel with a small tolerance, because values such as the splatter's alpha
// come from float divisions. The text in what tells which colour failed.
void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

// Takes one character through the damage entries in turn: 100 - 25 = 75, - 10 = 65, - 5 = 60, and
// a negative 20 brings it back to 80.
TEST_F(ControllerHealth, DamageEntriesLowerHealthAndRefuseNonFiniteAmounts) {
    Character c = MakeCharacter(W(), {0, 0, 0});
    c.controller->Damage(25.0f);
    EXPECT_FLOAT_EQ(c.controller->health, 75.0f);
    c.controller->Damage(10.0f, "bullet", Helper::ActorID{7, "instanceID"});
    EXPECT_FLOAT_EQ(c.controller->health, 65.0f);
    c.controller->TakingDamage(5.0f, "explosion", true, std::nullopt);  // the sync flag changes nothing
    EXPECT_FLOAT_EQ(c.controller->health, 60.0f);
    c.controller->Damage(-20.0f, "bullet", std::nullopt);  // not clamped: negative damage heals
    EXPECT_FLOAT_EQ(c.controller->health, 80.0f);

    platform::LogCapture log;
    // If NaN were subtracted, health would stay NaN and every comparison with zero would be false,
    // so the character could not die; infinity would kill at once. Both entries must refuse such
    // amounts and log one message per call.
    c.controller->Damage(std::numeric_limits<float>::quiet_NaN());
    c.controller->Damage(std::numeric_limits<float>::infinity(), "fire", std::nullopt);
    EXPECT_FLOAT_EQ(c.controller->health, 80.0f);
    EXPECT_EQ(log.Count("non-finite damage"), 2) << log.Dump();
    EXPECT_FALSE(c.controller->IsDead());
}

// With a delay of n the hits 1, 1 + n, 1 + 2n and so on make a sound, so 0 and 1 both mean every
// hit.
TEST_F(ControllerHealth, DamageSoundsFollowTheirCadenceOfHits) {
    struct Case {
        int delay;
        std::vector<int> soundingHits;  // 1-based, out of eight hits
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8}},
        {3, {1, 4, 7}},  // the first hit after set-up sounds, then every third
        {5, {1, 6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("playDamageSoundsDelay " + std::to_string(k.delay));
        // A new world for each case gives a character whose hit count starts afresh, so the first
        // hit sounds again.
        ResetWorld({});
        Character c = MakeCharacter(W(), {0, 0, 0}, 100.0f, nullptr, k.delay, {Clip("hurt")});
        std::vector<int> sounding;
        // Eight hits of 1 take health from 100 to 92, so death cannot cut the series short.
        for (int hit = 1; hit <= 8; ++hit) {
            const int before = Sounds();
            c.controller->Damage(1.0f, "bullet", std::nullopt);
            if (Sounds() > before) sounding.push_back(hit);
        }
        EXPECT_EQ(sounding, k.soundingHits);
    }
}

TEST_F(ControllerHealth, DamageSoundIsPickedUniformlyOverTheWholeList) {
    const std::vector<std::string> names = {"hurt0", "hurt1", "hurt2", "hurt3"};
    std::vector<std::shared_ptr<const platform::SoundClip>> clips;
    for (const auto& n : names) clips.push_back(Clip(n));
    // A million health outlasts the 800 hits of 1, and a delay of 0 makes each hit play exactly
    // one clip.
    Character c = MakeCharacter(W(), {0, 0, 0}, 1e6f, nullptr, 0, clips);

    constexpr int kHits = 800;
    for (int i = 0; i < kHits; ++i) c.controller->Damage(1.0f);
    ASSERT_EQ(Sounds(), kHits);
    for (const auto& n : names) {
        // 200 expected per clip; the spread of a fair pick stays well inside this band.
        const int played = OneShots(W(), n);
        // The count of a fair pick has a standard deviation of about sqrt(800 * 1/4 * 3/4) = 12,
        // so both limits lie some four deviations from 200. A pick that could not reach the first
        // or last clip would leave that clip at 0 and the other three near 267.
        EXPECT_GT(played, 150) << n;
        EXPECT_LT(played, 250) << n;
    }
}

TEST_F(ControllerHealth, EmptySoundEntryPlaysNothingButUsesUpTheSound) {
    Character c = MakeCharacter(W(), {0, 0, 0}, 1e6f, nullptr, 0, {Clip("hurt"), nullptr});
    platform::LogCapture log;
    constexpr int kHits = 200;
    for (int i = 0; i < kHits; ++i) c.controller->Damage(1.0f);
    const int played = Sounds();
    // Two entries share 200 hits, so about 100 sound, with a standard deviation near 7. If the
    // empty entry were passed over in favour of another, all 200 would sound.
    EXPECT_GT(played, 60);
    EXPECT_LT(played, 140) << "the empty entry is picked too and plays nothing";
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0) << log.Dump();

    // Without a source nothing plays and nothing fails.
    Character silent = MakeCharacter(W(), {5, 0, 0}, 100.0f, nullptr, 0, {Clip("hurt")});
    silent.controller->audioSource.Reset();
    // Both characters in this world are named "Player", so the first one's sounds must go before
    // the second one's are counted.
    ClearSounds();
    silent.controller->Damage(1.0f);
    EXPECT_EQ(Sounds(), 0);
    EXPECT_FLOAT_EQ(silent.controller->health, 99.0f);
}

// Writes health directly and refreshes the display, so each row shows what the HUD makes of a
// value without any damage being dealt.
TEST_F(ControllerHealth, HealthTextBarAndSplatterFollowHealth) {
    const Color yellow = Color32{255, 235, 4, 255}.ToColor();
    const Color orange = Color32{255, 140, 0, 255}.ToColor();
    struct Case {
        float health;
        const char* text;
        float splatterAlpha;
        Color bar;
    };
    // With a full bar of 100, the bar is green from 75 up, yellow from 50, orange from 25 and red
    // below. The colour goes by the exact health, not the rounded text: 74.9 reads "75" but is
    // already yellow. The splatter's alpha is 1 - health / 30 held between 0 and 1, so 35 gives 0
    // rather than -0.17 and -5 gives 1 rather than 1.17.
    const Case cases[] = {
        {150.0f, "150", 0.0f, Color::Green()},  // above the full bar: the bar shows full
        {75.0f, "75", 0.0f, Color::Green()},
        {74.9f, "75", 0.0f, yellow},
        {50.0f, "50", 0.0f, yellow},
        {49.9f, "50", 0.0f, orange},
        {35.0f, "35", 0.0f, orange},  // 30 to 40: transparent, never below zero
        {30.0f, "30", 0.0f, orange},  // no splatter at 30
        {25.0f, "25", 1.0f - 25.0f / 30.0f, orange},
        {24.9f, "25", 1.0f - 24.9f / 30.0f, Color::Red()},
        {15.0f, "15", 0.5f, Color::Red()},               // half the splatter at 15
        {2.5f, "3", 1.0f - 2.5f / 30.0f, Color::Red()},  // whole numbers round half away from zero
        {-5.0f, "0", 1.0f, Color::Red()},                // below zero shows "0" and an opaque splatter
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("health " + std::to_string(k.health));
        ResetWorld({});
        Hud hud = MakeHud(W());
        Character c = MakeCharacter(W(), {0, 0, 0}, 100.0f, &hud);
        // Set after the character is built, so the full bar stays at 100 whatever the row's health
        // is.
        c.controller->health = k.health;
        c.controller->ControlHealth("", std::nullopt);  // what a pickup calls after adding health

        EXPECT_EQ(hud.health->Text(), k.text);
        // Alive, the splatter is switched on; the death that follows a health below zero hides the HUD.
        EXPECT_EQ(hud.splatter->Owner().ActiveSelf(), k.health > 0.0f);
        ExpectColor(hud.splatter->color, Color{1, 1, 1, k.splatterAlpha}, "splatter");
        ExpectColor(hud.healthBar->color, k.bar, "bar");
        // The fill is held to the bar's range: 150 gives 1 and -5 gives 0.
        EXPECT_NEAR(hud.healthBar->FillAmount(), platform::Clamp01(k.health / 100.0f), 1e-5f);
    }
}

TEST_F(ControllerHealth, DamageRefreshesTheDisplay) {
    Hud hud = MakeHud(W());
    Character c = MakeCharacter(W(), {0, 0, 0}, 30.0f, &hud);
    c.controller->Damage(15.0f);
    EXPECT_EQ(hud.health->Text(), "15");
    // Both halves here come from different divisors: the splatter divides by its fixed 30, the bar
    // by the set-up health, which happens to be 30 as well.
    EXPECT_NEAR(hud.splatter->color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(hud.healthBar->FillAmount(), 0.5f, 1e-5f) << "a full bar is the health at set-up";
}

TEST_F(ControllerHealth, OneShotOneKillMakesAnyHitLethal) {
    Character c = MakeCharacter(W(), {0, 0, 0}, 73.6f);
    // The flag sits on the character that is hit, not on an attacker. The 0.5 dealt below is
    // replaced, not added to, so health ends at 73.6 - 123 = -49.4.
    c.controller->oneShotOneKill = true;
    c.controller->Damage(0.5f, "bullet", std::nullopt);
    // The hit becomes the whole part of the health plus 50: 73 + 50 = 123.
    EXPECT_NEAR(c.controller->health, 73.6f - 123.0f, 1e-4f);
    EXPECT_TRUE(c.controller->IsDead());
}

// A character with everything its death has to reach: HUD, camera rig, weapon in hand and a zone
// that lists it. The pointers belong to the world, and the weapon's object is destroyed by the
// death.
struct DeathScene {
    Hud hud;
    Character c;
    CameraController* rig = nullptr;
    platform::Camera* camera = nullptr;
    platform::SceneObject* weapon = nullptr;
    AIArea* zone = nullptr;
};

DeathScene MakeDeathScene(platform::World& world) {
    DeathScene s;
    MakeFloor(world);
    s.hud = MakeHud(world);
    s.c = MakeCharacter(world, {0, 0, 0}, 100.0f, &s.hud);
    platform::SceneObject* rigObject = world.CreateObject("Camera", &s.c.root->GetTransform());
    s.camera = rigObject->AddComponent<platform::Camera>();
    // Clears only the head's bit and leaves the other layers visible, so the death test can see
    // that bit come back.
    s.camera->cullingMask.value &= ~(1u << kHeadLayer);  // first person hid the head
    s.rig = rigObject->AddComponent<CameraController>();
    s.rig->Camera = s.camera->HandleOf<platform::Camera>();
    s.c.controller->CameraController = s.rig->HandleOf<CameraController>();
    // Hangs on bone 7, the first arm bone, so the weapon is part of the character's own hierarchy.
    s.weapon = world.CreateObject("Rifle", &s.c.bones[7]->GetTransform());
    s.c.inventory->currentWeapon = s.weapon->GetHandle();
    // A zone that knows the character: the death makes it forget the character.
    s.zone = world.CreateObject("Zone")->AddComponent<AIArea>();
    // The record names the character twice, by object and by Controller. FindOpponent searches by
    // Controller, and must return null once the character has died.
    auto record = std::make_shared<AIHelper::Opponent>();
    record->player = s.c.root->GetHandle();
    record->controller = s.c.controller->HandleOf<Controller>();
    s.zone->allPlayersInScene.push_back(record);
    return s;
}

// Strikes once for exactly the full health, checks the results of the death within the same frame,
// then lets time pass to see the ragdoll fall.
TEST_F(ControllerHealth, DeathTurnsTheBodyIntoARagdollAndStopsTheCharacter) {
    DeathScene s = MakeDeathScene(W());
    Character& c = s.c;
    // The bones must be kinematic first, or finding them released after the blow would prove
    // nothing.
    for (std::size_t i = 0; i < c.bones.size(); ++i) ASSERT_TRUE(c.Body(i)->isKinematic) << "bone " << i;
    const float hipsBefore = c.Bone(0)->GetTransform().Position().y;
    Frames(2);

    // 100 - 100 = 0, so reaching zero exactly is already death.
    c.controller->Damage(100.0f);
    ASSERT_TRUE(c.controller->IsDead());
    c.controller->Damage(50.0f);  // in the same frame, after the killing blow
    // The second blow is ignored: otherwise health would be -50.
    EXPECT_FLOAT_EQ(c.controller->health, 0.0f);

    for (std::size_t i = 0; i < c.bones.size(); ++i) EXPECT_FALSE(c.Body(i)->isKinematic) << "bone " << i;
    EXPECT_FALSE(s.hud.mainObject->ActiveSelf()) << "the HUD is hidden";
    EXPECT_FALSE(s.hud.splatter->Owner().ActiveSelf());
    EXPECT_FALSE(c.controller->Enabled());
    EXPECT_FALSE(c.inventory->Enabled());
    EXPECT_FALSE(c.root->GetComponent<platform::AnimationStateMachine>()->Enabled());
    EXPECT_FALSE(s.rig->Enabled());
    EXPECT_TRUE(platform::LayerMask(s.camera->cullingMask).Contains(kHeadLayer)) << "the camera sees the head again";
    EXPECT_TRUE(W().GetSystem<platform::Display>().CursorVisible());
    EXPECT_EQ(W().GetSystem<platform::Display>().CursorLockState(), platform::CursorLock::None);
    EXPECT_TRUE(c.inventory->currentWeapon.Empty()) << "the weapon in hand is destroyed";
    // A fresh character is in third person, stored as 0. The fallback of -1 shows up if the death
    // stored nothing.
    EXPECT_EQ(W().Prefs().GetInt("CameraType", -1), 0);
    EXPECT_EQ(s.zone->FindOpponent(*c.controller), nullptr) << "the zone forgets the character";

    Step(1.0f);
    // The hips start at y 1, so they have to sink below 0.7 within a second. The floor at y 0 ends
    // the fall.
    EXPECT_LT(c.Bone(0)->GetTransform().Position().y, hipsBefore - 0.3f) << "the hips fall";
    c.controller->Damage(10.0f);
    EXPECT_FLOAT_EQ(c.controller->health, 0.0f) << "dead is final";
}

// The touch controls are in use on a mobile platform or in the settings' mobile test mode: then the death
// leaves the cursor as it is and hides the touch buttons; with a mouse it brings the cursor back.
TEST_F(ControllerHealth, DeathHandsCursorOrTouchButtonsBackByTheControlsInUse) {
    for (bool mobileDebug : {false, true}) {
        ResetWorld({});
        DeathScene s = MakeDeathScene(W());
        auto settings = std::make_shared<ProjectSettings>();
        settings->mobileDebug = mobileDebug;
        s.c.controller->projectSettings = settings;
        platform::SceneObject* touch = W().CreateObject("Touch Buttons");
        s.hud.ui->UIButtonsMainObject = touch->GetHandle();
        platform::Display& display = W().GetSystem<platform::Display>();
        // Starts from a hidden, locked cursor, the opposite of what death with a mouse leaves, so
        // either outcome can be told apart.
        display.SetCursorVisible(false);
        display.SetCursorLockState(platform::CursorLock::Locked);

        s.c.controller->Damage(100.0f);
        ASSERT_TRUE(s.c.controller->IsDead());
        EXPECT_EQ(display.CursorVisible(), !mobileDebug) << mobileDebug;
        EXPECT_EQ(display.CursorLockState(), mobileDebug ? platform::CursorLock::Locked : platform::CursorLock::None);
        // With a mouse the touch object is left alone and stays active; only the mobile mode hides
        // it.
        EXPECT_EQ(touch->ActiveSelf(), !mobileDebug) << mobileDebug;
    }
}

TEST_F(ControllerHealth, DeathRunsOnce) {
    DeathScene s = MakeDeathScene(W());
    // Leaves health at 100 - 120 = -20, which the text still shows as "0" after the refresh.
    s.c.controller->Damage(120.0f);
    ASSERT_TRUE(s.c.controller->IsDead());
    // A pickup refreshing the display of a dead character must not run the death again.
    s.hud.mainObject->SetActive(true);
    s.c.controller->ControlHealth("", std::nullopt);
    // The HUD was switched on again by hand, so a second run of the death would have hidden it.
    EXPECT_TRUE(s.hud.mainObject->ActiveSelf());
    EXPECT_EQ(s.hud.health->Text(), "0");
}

// The stored number is the view's own, 0, 1 or 2, except in the last row: third person with the
// free top-down flag is stored as 2 instead of 0.
TEST_F(ControllerHealth, DeathStoresTheViewWithTheFreeTopDownViewAsTopDown) {
    using CT = CharacterHelper::CameraType;
    struct Case {
        CT view;
        bool freeTopDown;
        int stored;
    };
    const Case cases[] = {
        {CT::ThirdPerson, false, 0}, {CT::FirstPerson, false, 1}, {CT::TopDown, false, 2}, {CT::ThirdPerson, true, 2}};
    for (const Case& k : cases) {
        ResetWorld({});
        Character c = MakeCharacter(W(), {0, 0, 0});
        c.controller->TypeOfCamera = k.view;
        c.controller->emulateTDModeLikeTP = k.freeTopDown;
        c.controller->Damage(100.0f);
        EXPECT_EQ(W().Prefs().GetInt("CameraType", -1), k.stored) << static_cast<int>(k.view) << k.freeTopDown;
        // The Controller's own view is changed too, not only the stored number.
        if (k.freeTopDown) { EXPECT_EQ(c.controller->TypeOfCamera, CT::TopDown); }
    }
}

// Covers both ways of marking a selected slot: button 0 by tint and button 1 by sprite. Each
// starts with a highlight that differs from the normal look kept in the wheel under the same
// index, so a match afterwards means that the death wrote it back.
TEST_F(ControllerHealth, DeathRestoresTheNormalLookOfTheWeaponButtons) {
    DeathScene s = MakeDeathScene(W());
    UIHelper::Inventory& wheel = s.hud.ui->CharacterUI.Inventory;
    auto normal = platform::Sprite::FromTexture(std::make_shared<platform::Texture>("norm", 4, 4));
    auto highlighted = platform::Sprite::FromTexture(std::make_shared<platform::Texture>("high", 4, 4));
    wheel.normButtonsColors[0] = Color{0.2f, 0.4f, 0.6f, 1.0f};
    wheel.normButtonsSprites[1] = normal;
    platform::UIButton* tinting = s.hud.weaponButtons[0];
    tinting->transition = platform::UITransition::ColorTint;
    tinting->colors.normalColor = Color::Red();  // the selected slot's highlight
    platform::UIButton* swapping = s.hud.weaponButtons[1];
    swapping->transition = platform::UITransition::SpriteSwap;
    swapping->TargetImage()->sprite = highlighted;

    s.c.controller->Damage(100.0f);
    ExpectColor(tinting->colors.normalColor, wheel.normButtonsColors[0], "tinting button");
    EXPECT_EQ(swapping->TargetImage()->sprite, normal);
}

// Built without a HUD or a camera rig, and with three damaged bones: 3 has its body disabled, 4
// has none and 5 is an empty entry. The death has to get past all of them.
TEST_F(ControllerHealth, DeathWithoutUIRigOrRigidBodiesStillCompletes) {
    Character c = MakeCharacter(W(), {0, 0, 0});
    c.Bone(3)->GetComponent<platform::RigidBody>()->SetEnabled(false);
    // Removed at once, so the body is already gone when the blow lands on the next lines.
    W().RemoveComponentNow(c.Bone(4)->GetComponent<platform::RigidBody>());
    c.controller->BodyParts[5].Reset();
    c.controller->Damage(100.0f);
    EXPECT_TRUE(c.controller->IsDead());
    EXPECT_FALSE(c.controller->Enabled());
    // Bone 0 is intact and must still be released in spite of the gaps further down the list.
    EXPECT_FALSE(c.Body(0)->isKinematic);
    // Runs the world on for a few frames, so that a failure in the updates after such a death
    // would also show.
    Frames(3);
}

}  // namespace
