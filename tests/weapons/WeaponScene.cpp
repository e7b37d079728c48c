/*
 * Builds the scene the weapon tests fire in and drives it with scripted mouse input. SetUp must
 * run first, because Wall points its material at the spark template created there. A shooter is
 * wired with its gun inactive, configured by the test, and only then taken in hand, so the weapon
 * becomes active with its final settings. The input helpers push button events and advance the
 * world between them, so a test reads the results after the frames have run.
 */
#include "tests/weapons/WeaponScene.h"

#include "platform/audio/SoundSource.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"

namespace weapon_tests {

using namespace platform;

void WeaponWorld::SetUp() {
    FreshWorld();
    Floor();
    spark_ = W().CreateTemplate("Sparks");
}

Shooter WeaponWorld::NewShooter(const Vec3& position) {
    Shooter s;
    s.walker = MakeWalker(position, CharacterHelper::CameraType::FirstPerson);
    s.inventory = s.walker.root->AddComponent<InventoryManager>();
    s.walker.controller->inventoryManager = s.inventory->HandleOf<InventoryManager>();
    s.inventory->Controller = s.walker.controller->HandleOf<Controller>();
    SceneObject* gun = W().CreateObject("Gun", &s.walker.root->GetTransform());
    gun->GetTransform().SetLocalPosition({0.0f, kMuzzleHeight, 0.0f});
    // Inactive until Take, which leaves the caller's configure step free to change the attack
    // first.
    gun->SetActive(false);
    s.audio = gun->AddComponent<SoundSource>();
    s.muzzle = W().CreateObject("Muzzle", &gun->GetTransform());
    s.weapon = gun->AddComponent<WeaponController>();
    s.weapon->Controller = s.walker.controller->HandleOf<Controller>();
    s.weapon->WeaponManager = s.inventory->HandleOf<InventoryManager>();
    WeaponsHelper::Attack& attack = s.weapon->Attacks[0];
    attack.AttackSpawnPoint = s.muzzle->GetHandle();
    // All 80 samples are zero, so the attack has a clip to play but makes no audible sound.
    attack.AttackAudio = std::make_shared<SoundClip>("shot", std::vector<float>(80, 0.0f), 1, 8000);
    // Placement and hand poses: the weapon stays where the fixture put it, and it may aim.
    s.weapon->WeaponInfos[0].WeaponPosition = {0.0f, kMuzzleHeight, 0.0f};
    s.weapon->WeaponInfos[0].RightAimPosition = {0.1f, 0.0f, 0.0f};
    return s;
}

// Sets the state of a finished take directly instead of playing the animation. The controller's
// animator handle must resolve, since it is used unchecked.
void WeaponWorld::Take(Shooter& s) {
    Settle();
    s.weapon->Owner().SetActive(true);
    s.weapon->canAttack = true;  // the take animation has ended
    s.walker.controller->anim.Get()->SetBool("HasWeaponTaken", true);
    s.inventory->WeaponController = s.weapon->HandleOf<WeaponController>();
    s.inventory->currentWeapon = s.weapon->Owner().GetHandle();
    // One frame passes with the weapon active and linked before the test receives the shooter.
    Frames(1);
}

character_tests::Character WeaponWorld::MakeTarget(const Vec3& position, float health) {
    character_tests::Character c = character_tests::MakeCharacter(W(), position, health);
    // Its set-up puts the whole character on "Character", which player weapons pass through (as a remote
    // character's weapon would not); its bones go back to the default layer.
    Frames(1);
    for (SceneObject* bone : c.bones) bone->SetLayer(0);
    return c;
}

SceneObject* WeaponWorld::Wall(const Vec3& centre, const Vec3& size, int ricochetChance, float penetrationWidth,
                               const Quat& rotation) {
    SceneObject* materialObject = W().CreateTemplate("Material");
    auto* material = materialObject->AddComponent<SurfaceParameters>();
    material->ricochetChance = ricochetChance;
    material->penetrationWidth = penetrationWidth;
    // Must be set before the OnCreate call below, which takes the effects from the material.
    material->Sparks = spark_->GetHandle();
    SceneObject* wall = W().CreateObject("Wall");
    wall->GetTransform().SetPositionAndRotation(centre, rotation);
    wall->AddComponent<BoxCollider>()->size = size;
    auto* surface = wall->AddComponent<Surface>();
    surface->Material = material->HandleOf<SurfaceParameters>();
    surface->OnCreate();  // takes the material's effects, as it does when loaded with it
    return wall;
}

// Only queues the change; frames must follow, as in Hold and Click, before it has an effect.
void WeaponWorld::Mouse(bool down) {
    W().GetSystem<InputSystem>().Scripted().Push(
        InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, down));
}

void WeaponWorld::Hold(float seconds) {
    Mouse(true);
    Step(seconds);
    Mouse(false);
    Frames(1);
}

void WeaponWorld::Click() {
    Mouse(true);
    Frames(1);
    Mouse(false);
    // The release gets a frame of its own, so the next press is a separate one.
    Frames(1);
}

}  // namespace weapon_tests
