#pragma once
// Small scenes for the character tests: a floor, a player character with a capsule mover and a ragdoll of
// eleven bones (sphere colliders with rigid bodies), a UI root with the health text, bar and splatter, and
// attackers carrying melee and flame volumes.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

namespace character_tests {

/// Bone centres relative to the character's origin, in the order of Controller::BodyParts:
/// hips, chest, head, four leg bones, four arm bones.
extern const std::array<platform::Vec3, 11> kBonePositions;
inline constexpr float kBoneRadius = 0.1f;

struct Hud {
    UIManager* ui = nullptr;
    platform::SceneObject* mainObject = nullptr;
    platform::UIText* health = nullptr;
    platform::UIImage* healthBar = nullptr;
    platform::UIRawImage* splatter = nullptr;
    std::vector<platform::UIButton*> weaponButtons;  ///< the eight slot buttons
};

struct Character {
    platform::SceneObject* root = nullptr;
    Controller* controller = nullptr;
    platform::SoundSource* audio = nullptr;
    InventoryManager* inventory = nullptr;
    std::vector<platform::SceneObject*> bones;  ///< the eleven ragdoll bones

    platform::SceneObject* Bone(std::size_t i) const { return bones.at(i); }
    platform::RigidBody* Body(std::size_t i) const { return bones.at(i)->GetComponent<platform::RigidBody>(); }
};

/// A static floor whose top is at y = 0.
platform::SceneObject* MakeFloor(platform::World& world);

/// A UI root with the HUD elements the health display writes; the splatter starts inactive.
Hud MakeHud(platform::World& world);

/// A player character at position, with health and the body-part set-up done as the character's own set-up
/// does it (hit colliders on the bones, then the health part of the set-up).
Character MakeCharacter(platform::World& world, const platform::Vec3& position, float health = 100.0f,
                        const Hud* hud = nullptr, int playDamageSoundsDelay = 0,
                        std::vector<std::shared_ptr<const platform::SoundClip>> sounds = {});

/// A character whose hand holds a melee weapon: a trigger box tagged "Melee Collider" of the given size,
/// placed far away until the test moves it. weaponDamage < 0 gives the character bare hands instead (the box
/// then stands for its fist).
struct MeleeAttacker {
    platform::SceneObject* root = nullptr;
    Controller* controller = nullptr;
    InventoryManager* inventory = nullptr;
    platform::SceneObject* volume = nullptr;
    platform::BoxCollider* box = nullptr;
    WeaponController* weapon = nullptr;  ///< null for bare hands
};
MeleeAttacker MakeMeleeAttacker(platform::World& world, int weaponDamage, const platform::Vec3& boxSize,
                                const std::string& name = "Attacker");

/// An AI soldier whose first attack is a flame of damagePerSecond, with a trigger box tagged "Fire" placed
/// far away until the test moves it.
struct Flamer {
    platform::SceneObject* root = nullptr;
    AIController* soldier = nullptr;
    platform::SceneObject* flame = nullptr;
};
Flamer MakeFlamer(platform::World& world, int damagePerSecond, const platform::Vec3& boxSize);

/// A silent clip of the given name.
std::shared_ptr<const platform::SoundClip> Clip(const std::string& name);

/// How many damage sounds started on the character since the audio record was last cleared, and of which
/// clip.
int OneShots(platform::World& world, const std::string& clip = {});

}  // namespace character_tests
