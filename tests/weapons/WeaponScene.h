#pragma once
// A world for the weapon tests: the shipped settings and layers, a floor, a shooter holding a weapon whose
// muzzle points along +z at chest height, targets with hit colliders on their bones, and walls of a material.
// The shooter has no camera rig, so shots leave along the muzzle.

#include <string>

#include "tests/character/CharacterScene.h"
#include "tests/character/MovementScene.h"
#include "weapons/ShotLog.h"
#include "weapons/Surface.h"
#include "weapons/WeaponController.h"

namespace weapon_tests {

/// Height of the shooter's muzzle above its feet. [Units: m]
inline constexpr float kMuzzleHeight = 1.7f;

struct Shooter {
    character_tests::Walker walker;
    InventoryManager* inventory = nullptr;
    WeaponController* weapon = nullptr;
    platform::SceneObject* muzzle = nullptr;
    platform::SoundSource* audio = nullptr;
    WeaponsHelper::Attack& Current() { return *weapon->CurrentAttack(); }
};

class WeaponWorld : public character_tests::MovementWorld {
protected:
    explicit WeaponWorld(float frameStep = 1.0f / 60.0f) : MovementWorld(frameStep) {}
    void SetUp() override;

    /// A shooter at position facing +z with a weapon configured by the caller before it is taken (enabled).
    template <class F>
    Shooter MakeShooter(const platform::Vec3& position, F&& configure) {
        Shooter s = NewShooter(position);
        configure(*s.weapon, s.weapon->Attacks[0]);
        Take(s);
        return s;
    }
    Shooter MakeShooter(const platform::Vec3& position) {
        return MakeShooter(position, [](WeaponController&, WeaponsHelper::Attack&) {});
    }
    /// A character to shoot at, standing at position: its capsule is on the "Character" layer (bullets pass
    /// it), its bones, which carry the hit colliders, on the default layer.
    character_tests::Character MakeTarget(const platform::Vec3& position, float health = 1000.0f);
    /// A static box with a Surface of a material (ricochet chance, penetration width).
    platform::SceneObject* Wall(const platform::Vec3& centre, const platform::Vec3& size, int ricochetChance,
                                float penetrationWidth, const platform::Quat& rotation = platform::kQuatIdentity);
    /// The material's spark template (sparks made by hits are copies of it).
    platform::SceneObject* SparkTemplate() const { return spark_; }

    void Mouse(bool down);
    /// Holds the attack button for seconds (pressing it first), then releases it.
    void Hold(float seconds);
    /// One press and release.
    void Click();

    ShotLog& Log() { return W().GetSystem<ShotLog>(); }

private:
    Shooter NewShooter(const platform::Vec3& position);
    void Take(Shooter& s);
    platform::SceneObject* spark_ = nullptr;
};

}  // namespace weapon_tests
