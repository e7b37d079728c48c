#include "app/GameDrawing.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {
/// A held weapon's box: width, height and length, and how far its middle lies ahead of the grip. [Units: m]
constexpr Vec3 kWeaponSize{0.06f, 0.12f, 0.32f};
constexpr float kWeaponAhead = 0.12f;
const Color kWeapon{0.12f, 0.12f, 0.14f, 1.0f};
}  // namespace

void DrawHeldWeapons(World& world, Renderer& renderer) {
    for (WeaponController* weapon : world.FindAll<WeaponController>()) {
        if (!weapon->IsActiveAndEnabled()) continue;
        const Mat4 grip = weapon->GetTransform().LocalToWorldMatrix();
        renderer.DrawBox(glm::scale(glm::translate(grip, Vec3{0.0f, 0.0f, kWeaponAhead}), kWeaponSize), kWeapon);
    }
}

void AddGameDrawing(SceneRenderer& scene) {
    scene.SetWorldPass([](World& world, Renderer& renderer) { DrawHeldWeapons(world, renderer); });
}
