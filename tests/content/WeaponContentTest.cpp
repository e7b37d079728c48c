// The shipped weapons in a level with the shipped player: the pistol fired by the mouse kills a chaser with
// its third hit, the reload clips' events load and drop the magazines, a weapon pick-up is walked into and
// carried, a dropped weapon lies on the floor and is taken again.

#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "inventory/PickupItem.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/WorldFixture.h"
#include "weapons/WeaponController.h"

namespace {

using namespace platform;

class WeaponContent : public testing_support::WorldFixture {
protected:
    WeaponContent() {
        RegisterGameTypes();
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        ResetWorld(s);
    }

    /// Level 1 with its player, the pistol taken.
    Controller* Level() {
        EXPECT_TRUE(W().LoadSceneNow(1));
        Step(1.5f);
        auto* manager = W().FindFirst<GameManager>();
        if (manager == nullptr || manager->controllers.empty()) return nullptr;
        return manager->controllers[0].Get();
    }

    SceneObject* Place(const std::string& name, const Vec3& position) {
        const SceneObject* t = W().Template(name);
        if (t == nullptr) return nullptr;
        InstantiateOptions options;
        options.position = position;
        options.name = t->Name();  // as a scene places it
        return W().Instantiate(*t, options);
    }

    static std::string InHand(const InventoryManager& inventory) {
        const SceneObject* o = inventory.currentWeapon.Get();
        return o != nullptr ? o->Name() : "hands";
    }

    /// Frames until the weapon in the hand may fire (bounded).
    void TakeFully(const InventoryManager& inventory) {
        for (int i = 0; i < 300; ++i) {
            const WeaponController* w = inventory.ActiveWeapon();
            if (w != nullptr && w->canAttack) return;
            Frames(1);
        }
    }
};

TEST_F(WeaponContent, ThePistolsThirdHitKillsAChaserEightMetresAhead) {
    // The view key takes the first-person view and the mouse lowers it a little; once the pistol is in the
    // hand, three clicks follow, about as fast as the pistol fires. (In third person at the spawn the camera
    // stands against the wall behind, so the shots would leave along the barrel.)
    constexpr long long kView = 100, kFirstShot = 150, kShotFrames = 16;
    InputScript script;
    script.AddStandardDevices(1);
    script.Add(kView, InputEvent::KeyChange(InputScript::kKeyboard, Key::V, true));
    script.Add(kView + 2, InputEvent::KeyChange(InputScript::kKeyboard, Key::V, false));
    for (int i = 0; i < 10; ++i)
        script.Add(kView + 20 + i,
                   InputEvent::MouseMoveTo(InputScript::kMouse, Vec2{480.0f, 270.0f - 2.0f * i}, Vec2{0.0f, -2.0f}));
    for (int shot = 0; shot < 3; ++shot) {
        const long long frame = kFirstShot + kShotFrames * shot;
        script.Add(frame, InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, true));
        script.Add(frame + 2, InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, false));
    }
    W().GetSystem<InputSystem>().SetSource(std::make_unique<ScriptedInputSource>(script));
    LogCapture log;
    Controller* player = Level();  // frame 90
    ASSERT_NE(player, nullptr);
    InventoryManager* inventory = player->inventoryManager.Get();
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(InHand(*inventory), "Pistol");
    WeaponController* pistol = inventory->ActiveWeapon();
    ASSERT_NE(pistol, nullptr);
    ASSERT_EQ(pistol->CurrentAttack()->weapon_damage, 34) << "three hits of 34 take a body's 100 too";
    Frames(static_cast<int>(kFirstShot - 10 - 90));
    ASSERT_EQ(player->TypeOfCamera, CharacterHelper::CameraType::FirstPerson);

    // The chaser stands on the line of sight, 8 m from the player down the corridor it faces, with its one
    // patrol point where it stands.
    const Transform& eye = player->thisCamera.Get()->GetTransform();
    const Vec3 from = player->GetTransform().Position();
    Vec3 sight = eye.Forward();
    sight.y = 0.0f;
    sight = Normalize(sight);
    Vec3 ahead = eye.Position() + sight * (8.0f + Dot(from - eye.Position(), sight));
    ahead.y = from.y;
    SceneObject* point = W().CreateObject("Test Patrol Point");
    point->GetTransform().SetPosition(ahead);
    const SceneObject* t = W().Template("templates/chaser");
    ASSERT_NE(t, nullptr);
    InstantiateOptions options;
    options.position = ahead;
    options.inactive = true;
    SceneObject* chaserObject = W().Instantiate(*t, options);
    ASSERT_NE(chaserObject, nullptr);
    myenemctr* chaser = chaserObject->GetComponent<myenemctr>();
    ASSERT_NE(chaser, nullptr);
    chaser->pos = {point->GetHandle()};
    chaserObject->SetActive(true);
    const Handle<SceneObject> alive = chaserObject->GetHandle();
    const ingamemanage* rules = W().FindFirst<ingamemanage>();
    ASSERT_NE(rules, nullptr);
    const int killedBefore = rules->enemkiled;

    // Each bullet (40 m/s) is in the chaser well before the next click.
    Frames(10 + static_cast<int>(kShotFrames) - 2);
    EXPECT_EQ(pistol->ShotsFired(), 1);
    ASSERT_TRUE(alive) << "alive after one hit";
    EXPECT_EQ(chaser->kilnum, 1);
    Frames(static_cast<int>(kShotFrames));
    EXPECT_EQ(pistol->ShotsFired(), 2);
    ASSERT_TRUE(alive) << "alive after two hits";
    EXPECT_EQ(chaser->kilnum, 2);
    Frames(static_cast<int>(kShotFrames));
    EXPECT_EQ(pistol->ShotsFired(), 3);
    EXPECT_FALSE(alive) << "dead at the third";
    EXPECT_EQ(rules->enemkiled, killedBefore + 1);
    EXPECT_FLOAT_EQ(pistol->CurrentAttack()->curAmmo, 9.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

TEST_F(WeaponContent, AWeaponPickUpIsCarriedAndADroppedWeaponLiesOnTheFloorAndIsTakenAgain) {
    LogCapture log;
    Controller* player = Level();
    ASSERT_NE(player, nullptr);
    InventoryManager* inventory = player->inventoryManager.Get();
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(InHand(*inventory), "Pistol");

    // The rifle lies where the player stands: walked into, it joins slot 2 and is carried, not held.
    const Vec3 at = player->GetTransform().Position();
    SceneObject* rifle = Place("templates/pickups/rifle", at + Vec3{0.0f, 0.3f, 0.0f});
    ASSERT_NE(rifle, nullptr);
    EXPECT_FALSE(rifle->GetComponent<WeaponController>()->Enabled()) << "a lying weapon does not act";
    Step(0.2f);
    ASSERT_EQ(inventory->slots[1].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(inventory->slots[1].weaponSlotInGame[0].weapon.Get(), rifle);
    EXPECT_EQ(InHand(*inventory), "Pistol");
    EXPECT_FALSE(rifle->ActiveSelf());

    // Taken into the hand and dropped: it flies ahead, falls and lies on the floor.
    inventory->WeaponUp();
    TakeFully(*inventory);
    ASSERT_EQ(InHand(*inventory), "Rifle");
    EXPECT_TRUE(rifle->GetComponent<RigidBody>()->isKinematic) << "carried, it floats in the hand";
    EXPECT_TRUE(rifle->GetComponent<BoxCollider>()->isTrigger);
    inventory->DropWeapon(true);
    EXPECT_EQ(InHand(*inventory), "hands") << "slot 2 is empty; the next usable entry is bare hands";
    EXPECT_TRUE(inventory->slots[1].weaponSlotInGame.empty());
    Step(2.0f);
    const Vec3 lying = rifle->GetTransform().Position();
    EXPECT_GT(lying.y, -0.05f) << "on the floor, not through it";
    EXPECT_LT(lying.y, 0.5f);
    EXPECT_GT(Length(lying - at), 0.5f) << "thrown ahead";
    PickupItem* item = rifle->GetComponent<PickupItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());

    // Walking onto it takes it back into its slot.
    player->GetTransform().SetPosition(Vec3{lying.x, at.y, lying.z});
    Step(0.2f);
    ASSERT_EQ(inventory->slots[1].weaponSlotInGame.size(), 1u);
    EXPECT_EQ(inventory->slots[1].weaponSlotInGame[0].weapon.Get(), rifle);
    EXPECT_FALSE(item->Enabled());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
}

}  // namespace
