/*
 * Builds the objects that the character tests act on and counts the damage sounds they cause. Each
 * builder creates objects in the given world, adds components, links them through handles and
 * returns a struct of raw pointers, which are usable only as long as that world keeps the objects.
 * A HUD has to be built before the character that shows its health on it, because the character is
 * linked to it before its health is set up. Attackers and flames start well away from the origin,
 * so they touch nothing there until a test moves them.
 */
#include "tests/character/CharacterScene.h"

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"

namespace character_tests {

using platform::Vec3;

// The closest neighbours, such as the arm bones at x 0.45 and 0.7, are 0.25 apart, more than the
// 0.2 diameter of two spheres of kBoneRadius, so no bones overlap at the start. The index matters:
// tests pick bones by number, for example 0 for the hips and 7 for the first arm bone.
const std::array<Vec3, 11> kBonePositions = {
    Vec3{0.0f, 1.0f, 0.0f},                                                                                 // hips
    Vec3{0.0f, 1.3f, 0.0f},                                                                                 // chest
    Vec3{0.0f, 1.7f, 0.0f},                                                                                 // head
    Vec3{-0.15f, 0.7f, 0.0f},                                                                               // legs
    Vec3{0.15f, 0.7f, 0.0f},  Vec3{-0.15f, 0.3f, 0.0f}, Vec3{0.15f, 0.3f, 0.0f}, Vec3{-0.45f, 1.3f, 0.0f},  // arms
    Vec3{0.45f, 1.3f, 0.0f},  Vec3{-0.7f, 1.3f, 0.0f},  Vec3{0.7f, 1.3f, 0.0f},
};

platform::SceneObject* MakeFloor(platform::World& world) {
    platform::SceneObject* floor = world.CreateObject("Floor");
    // The box is 1 high, so a centre at -0.5 puts its top at 0. It reaches 20 units from the
    // origin along x and z.
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<platform::BoxCollider>()->size = Vec3{40.0f, 1.0f, 40.0f};
    return floor;
}

Hud MakeHud(platform::World& world) {
    Hud hud;
    platform::SceneObject* root = world.CreateObject("UI Manager");
    hud.ui = root->AddComponent<UIManager>();
    hud.mainObject = world.CreateObject("Character UI", &root->GetTransform());
    platform::Transform* parent = &hud.mainObject->GetTransform();
    hud.health = world.CreateObject("Health", parent)->AddComponent<platform::UIText>();
    hud.healthBar = world.CreateObject("HealthBar", parent)->AddComponent<platform::UIImage>();
    platform::SceneObject* splatter = world.CreateObject("BloodSplatter", parent);
    hud.splatter = splatter->AddComponent<platform::UIRawImage>();
    // Starts inactive so that a test can tell when the health display has switched it on.
    splatter->SetActive(false);

    UIHelper::CharacterUI& ui = hud.ui->CharacterUI;
    ui.MainObject = hud.mainObject->GetHandle();
    ui.Health = hud.health->HandleOf<platform::UIText>();
    ui.HealthBar = hud.healthBar->HandleOf<platform::UIImage>();
    ui.bloodSplatter = hud.splatter->HandleOf<platform::UIRawImage>();

    platform::SceneObject* wheel = world.CreateObject("Inventory", &root->GetTransform());
    ui.Inventory.MainObject = wheel->GetHandle();
    // Button i belongs to slot index i. Each button object gets an image as well, which the death
    // test reaches through TargetImage() to swap its sprite.
    for (int i = 0; i < 8; ++i) {
        platform::SceneObject* b = world.CreateObject("WeaponButton" + std::to_string(i), &wheel->GetTransform());
        b->AddComponent<platform::UIImage>();
        auto* button = b->AddComponent<platform::UIButton>();
        hud.weaponButtons.push_back(button);
        ui.Inventory.WeaponsButtons[static_cast<std::size_t>(i)] = button->HandleOf<platform::UIButton>();
    }
    return hud;
}

Character MakeCharacter(platform::World& world, const Vec3& position, float health, const Hud* hud,
                        int playDamageSoundsDelay, std::vector<std::shared_ptr<const platform::SoundClip>> sounds) {
    Character c;
    // OneShots counts only sounds recorded under this name, so the two must stay the same. Two
    // characters in one world are counted together.
    c.root = world.CreateObject("Player");
    c.root->GetTransform().SetPosition(position);
    auto* mover = c.root->AddComponent<platform::CapsuleMover>();
    // A centre at 1 with a height of 2 makes the capsule reach from y 0 to 2, so the character's
    // origin lies at its feet.
    mover->center = Vec3{0.0f, 1.0f, 0.0f};
    mover->height = 2.0f;
    mover->radius = 0.35f;
    mover->ShapeChanged();
    c.audio = c.root->AddComponent<platform::SoundSource>();
    c.inventory = c.root->AddComponent<InventoryManager>();
    c.controller = c.root->AddComponent<Controller>();
    // Has to be set before InitializeHealth below, since the health at that moment counts as the
    // full bar.
    c.controller->health = health;
    c.controller->playDamageSoundsDelay = playDamageSoundsDelay;
    c.controller->damageSounds = std::move(sounds);
    c.controller->audioSource = c.audio->HandleOf<platform::SoundSource>();
    c.controller->inventoryManager = c.inventory->HandleOf<InventoryManager>();
    c.controller->CharacterController = mover->HandleOf<platform::CapsuleMover>();
    // Controller and inventory refer to each other, so both links are set here.
    c.inventory->Controller = c.controller->HandleOf<Controller>();
    if (hud != nullptr) c.controller->UIManager = hud->ui->HandleOf<UIManager>();

    for (std::size_t i = 0; i < kBonePositions.size(); ++i) {
        platform::SceneObject* bone = world.CreateObject("Bone" + std::to_string(i), &c.root->GetTransform());
        bone->GetTransform().SetLocalPosition(kBonePositions[i]);
        bone->AddComponent<platform::SphereCollider>()->radius = kBoneRadius;
        bone->AddComponent<platform::RigidBody>();
        // Writes into entries that a fresh Controller already has; nothing here resizes the list,
        // so it must hold at least eleven.
        c.controller->BodyParts[i] = bone->GetHandle();
        c.bones.push_back(bone);
    }
    // Runs after the loop because it works on the finished BodyParts list. When the character is
    // returned its bones are kinematic, which the death test relies on before it strikes.
    Helper::ManageBodyColliders(c.controller->BodyParts, *c.controller);
    c.controller->InitializeHealth();
    return c;
}

MeleeAttacker MakeMeleeAttacker(platform::World& world, int weaponDamage, const Vec3& boxSize,
                                const std::string& name) {
    MeleeAttacker a;
    a.root = world.CreateObject(name);
    // At x 20, over the edge of MakeFloor's floor and far from characters standing near the
    // origin.
    a.root->GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
    a.inventory = a.root->AddComponent<InventoryManager>();
    a.controller = a.root->AddComponent<Controller>();
    a.controller->inventoryManager = a.inventory->HandleOf<InventoryManager>();
    a.volume = world.CreateObject(weaponDamage >= 0 ? "Knife" : "Fist", &a.root->GetTransform());
    a.volume->SetTag("Melee Collider");
    a.box = a.volume->AddComponent<platform::BoxCollider>();
    a.box->isTrigger = true;
    a.box->size = boxSize;
    a.box->ShapeChanged();
    // Zero still makes a weapon, one with no damage; only a negative value leaves bare hands and a
    // null weapon pointer.
    if (weaponDamage >= 0) {
        a.weapon = a.volume->AddComponent<WeaponController>();
        a.weapon->Attacks[0].AttackType = WeaponsHelper::TypeOfAttack::Melee;
        a.weapon->Attacks[0].weapon_damage = weaponDamage;
        // Carried in slot 1: the inventory's set-up takes it into the hand.
        CharacterHelper::Weapon carried;
        carried.weapon = a.volume->GetHandle();
        a.inventory->slots[0].weaponSlotInGame.push_back(carried);
        // The hand is filled directly as well, so the weapon and its controller are in place even
        // before any set-up of the inventory has run.
        a.inventory->WeaponController = a.weapon->HandleOf<WeaponController>();
        a.inventory->currentWeapon = a.volume->GetHandle();
    }
    return a;
}

Flamer MakeFlamer(platform::World& world, int damagePerSecond, const Vec3& boxSize) {
    Flamer f;
    f.root = world.CreateObject("Flamer");
    f.root->GetTransform().SetPosition({-20.0f, 0.0f, 0.0f});
    f.soldier = f.root->AddComponent<AIController>();
    // Changes the first attack a fresh AIController already has, rather than adding one.
    f.soldier->Attacks[0].AttackType = AIHelper::AttackTypes::Fire;
    f.soldier->Attacks[0].Damage = damagePerSecond;
    f.flame = world.CreateObject("Flame", &f.root->GetTransform());
    f.flame->SetTag("Fire");
    auto* box = f.flame->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = boxSize;
    box->ShapeChanged();
    return f;
}

std::shared_ptr<const platform::SoundClip> Clip(const std::string& name) {
    return platform::SoundClip::Silence(name, 0.05f);
}

int OneShots(platform::World& world, const std::string& clip) {
    int n = 0;
    // An empty clip name matches every clip. Sounds that are not one-shots, or that come from
    // other objects, are left out.
    for (const platform::PlayRecord& r : world.GetSystem<platform::AudioSystem>().Record())
        if (r.oneShot && r.object == "Player" && (clip.empty() || r.clip == clip)) ++n;
    return n;
}

}  // namespace character_tests
