#include "character/CharacterHelper.h"

#include <algorithm>
#include <array>

#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/SpawnZone.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIButton.h"
#include "ui/UIManager.h"
#include "weapons/Surface.h"

using namespace platform;

namespace CharacterHelper {

namespace {

constexpr float kCeilingReach = 100.0f;       // how far up the ceiling cast looks. [Units: m]
constexpr float kCeilingRadiusMargin = 0.1f;  // the ceiling cast is this much wider than the capsule
constexpr float kAheadDistance = 2.0f;        // the ground-ahead cast starts this far in front
constexpr float kGroundNormal = 0.1f;         // a ground check's hit must face up at least this much

Vec3 CapsuleCentre(const Transform& transform, const CapsuleMover& mover) {
    return transform.TransformPoint(mover.center);
}

// The states of layer 0 in which the character walks crouched.
constexpr std::array<int, 8> kCrouchMovementStates = {
    HashName("Crouch_Walk_Forward"), HashName("Crouch_Start_180_L"), HashName("Crouch_Start_90_L"),
    HashName("Crouch_Start_90_R"),   HashName("Crouch_Start_180_R"), HashName("Crouch_Start_Forward"),
    HashName("Crouch_Stop_L"),       HashName("Crouch_Stop_R"),
};

// Remembers a button's normal look (its picture for a picture-swapping button, its colour for a tinting one)
// as entry index of the wheel's normal looks.
void RememberNormalLook(const UIButton* button, UIHelper::Inventory& wheel, std::size_t index) {
    if (button == nullptr) return;
    if (button->transition == UITransition::SpriteSwap) {
        if (const UIImage* image = button->TargetImage(); image != nullptr && index < wheel.normButtonsSprites.size())
            wheel.normButtonsSprites[index] = image->sprite;
    } else if (button->transition == UITransition::ColorTint && index < wheel.normButtonsColors.size()) {
        wheel.normButtonsColors[index] = button->colors.normalColor;
    }
}

}  // namespace

void SetMeleeCollider(Collider* collider, Controller* /*controller*/, float /*damage*/, int /*type*/) {
    if (collider != nullptr) collider->SetEnabled(false);
}

Transform& HandOf(Controller& controller, bool right) {
    if (SceneObject* hand = (right ? controller.BodyObjects.RightHand : controller.BodyObjects.LeftHand).Get())
        return hand->GetTransform();
    if (AnimationStateMachine* anim = controller.anim.Get())
        if (Transform* bone = anim->GetBone(right ? HumanBone::RightHand : HumanBone::LeftHand)) return *bone;
    return controller.GetTransform();
}

void SetInventoryUI(Controller& controller, InventoryManager& inventoryManager) {
    ::UIManager* ui = controller.UIManager.Get();
    if (ui == nullptr) return;
    UIHelper::Inventory& wheel = ui->CharacterUI.Inventory;
    RememberNormalLook(wheel.HealthButton.Get(), wheel, 8);
    RememberNormalLook(wheel.AmmoButton.Get(), wheel, 9);
    // The listeners end with the inventory; the weapon arrows are crossed (up steps to the previous entry).
    InventoryManager* inventory = &inventoryManager;
    auto wire = [inventory](const Handle<UIButton>& button, auto action) {
        if (UIButton* b = button.Get()) {
            b->OnClick().RemoveAllListeners();
            b->OnClick().AddListener(*inventory, [inventory, action] { action(*inventory); });
        }
    };
    wire(wheel.UpWeaponButton, [](InventoryManager& i) { i.DownInventoryValue("weapon"); });
    wire(wheel.DownWeaponButton, [](InventoryManager& i) { i.UpInventoryValue("weapon"); });
    wire(wheel.UpHealthButton, [](InventoryManager& i) { i.UpInventoryValue("health"); });
    wire(wheel.DownHealthButton, [](InventoryManager& i) { i.DownInventoryValue("health"); });
    wire(wheel.UpAmmoButton, [](InventoryManager& i) { i.UpInventoryValue("ammo"); });
    wire(wheel.DownAmmoButton, [](InventoryManager& i) { i.DownInventoryValue("ammo"); });
    wire(wheel.HealthButton, [](InventoryManager& i) { i.UseKit("health"); });
    wire(wheel.AmmoButton, [](InventoryManager& i) { i.UseKit("ammo"); });
    for (std::size_t slot = 0; slot < 8 && slot < wheel.WeaponsButtons.size(); ++slot) {
        const int s = static_cast<int>(slot);
        wire(wheel.WeaponsButtons[slot], [s](InventoryManager& i) { i.SelectWeaponInInventory(s); });
        RememberNormalLook(wheel.WeaponsButtons[slot].Get(), wheel, slot);
    }
}

Vec3 GetRandomPointInRectangleZone(const SpawnZone& spawnZone) {
    const Transform& t = spawnZone.Owner().GetTransform();
    World& world = spawnZone.GetWorld();
    const Vec3 centre = t.Position();
    const Vec3 half = t.LocalScale() * 0.5f;
    Vec3 point{centre.x + world.Rand().Range(-half.x, half.x), centre.y,
               centre.z + world.Rand().Range(-half.z, half.z)};
    // Whatever is highest below the point carries the character: the floor, or a box standing on it.
    // Trigger volumes are not something to stand on, so the ray passes through them.
    RaycastHit hit;
    if (world.GetSystem<PhysicsWorld>().Raycast(point + kVec3Up, kVec3Down, hit, kUnlimited, kAllLayers,
                                                QueryTriggers::Ignore))
        point.y = hit.point.y;
    return point;
}

bool CheckIfGrounded(const Transform& transform, const CapsuleMover& characterController, LayerMask layerMask) {
    RaycastHit hit;
    // Trigger volumes (a chaser's reach, a damage zone) carry nobody, and neither does a wall the sphere grazes
    // on its way down: only a solid surface facing up is ground.
    return transform.Owner().GetWorld().GetSystem<PhysicsWorld>().SphereCast(
               CapsuleCentre(transform, characterController), characterController.radius, kVec3Down, hit,
               characterController.center->y, layerMask, QueryTriggers::Ignore) &&
           hit.normal.y > kGroundNormal;
}

bool CheckIfCeiling(const Transform& transform, const CapsuleMover& characterController, RaycastHit& hitInfo,
                    LayerMask layerMask) {
    return transform.Owner().GetWorld().GetSystem<PhysicsWorld>().SphereCast(
        CapsuleCentre(transform, characterController), characterController.radius + kCeilingRadiusMargin, kVec3Up,
        hitInfo, kCeilingReach, layerMask, QueryTriggers::Ignore);
}

Vec3 GetGroundPoint(const Transform& transform, const CapsuleMover& characterController, LayerMask layerMask) {
    RaycastHit hit;
    if (transform.Owner().GetWorld().GetSystem<PhysicsWorld>().Raycast(CapsuleCentre(transform, characterController),
                                                                       kVec3Down, hit, kCeilingReach, layerMask,
                                                                       QueryTriggers::Ignore))
        return hit.point;
    return Vec3{0.0f};
}

bool CheckIfGroundedAhead(const Transform& transform, const CapsuleMover& characterController, LayerMask layerMask,
                          RaycastHit& hit) {
    const Vec3 start = CapsuleCentre(transform, characterController) + transform.Forward() * kAheadDistance;
    return transform.Owner().GetWorld().GetSystem<PhysicsWorld>().SphereCast(
        start, characterController.radius, kVec3Down, hit, characterController.center->y, layerMask,
        QueryTriggers::Ignore);
}

void PlayStepSound(const Surface& surface, SoundSource& source, int characterTag, float volume, std::string_view type) {
    const auto& sets = type == "enemy" ? surface.EnemyFootstepsSounds : surface.CharacterFootstepsSounds;
    if (characterTag < 0 || characterTag >= static_cast<int>(sets.size())) return;
    const auto& clips = sets[static_cast<std::size_t>(characterTag)].FootstepsAudios;
    if (clips.empty()) return;
    // Every clip of the set can sound.
    const int index = source.GetWorld().Rand().Range(0, static_cast<int>(clips.size()));
    const auto& clip = clips[static_cast<std::size_t>(index)];
    if (!clip) return;
    source.Stop();
    source.clip = clip;
    source.volume = std::min(volume, 1.0f);
    source.Play();
}

bool CrouchMovement(const AnimationStateMachine& anim) {
    const AnimationStateInfo state = anim.CurrentState(0);
    if (!state.valid) return false;
    return std::find(kCrouchMovementStates.begin(), kCrouchMovementStates.end(), state.shortNameHash) !=
           kCrouchMovementStates.end();
}

}  // namespace CharacterHelper
