/*
 * Draws the game's own shapes over the platform's picture of the world: boxes for weapons in hand,
 * and line drawings of soldier senses, hand targets and throw arcs for debugging. AddGameDrawing
 * is the way in: it hands the scene one pass that calls the other drawing functions with the world
 * and renderer of the frame. Each of them looks its components up afresh and keeps nothing between
 * calls, so objects may come and go from frame to frame. Missing links, such as a weapon without a
 * carrier, are skipped or replaced by a simpler place to draw at.
 */
#include "app/GameDrawing.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/AIArea.h"
#include "ai/AIController.h"
#include "camera/CameraController.h"
#include "character/Controller.h"
#include "common/Helper.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "weapons/ProjectileHelper.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {
/// A held weapon's box: width, height and length, and how far its middle lies ahead of the grip. [Units: m]
constexpr Vec3 kWeaponSize{0.06f, 0.12f, 0.32f};
// With a length of 0.32 the box reaches from 0.04 behind the grip to 0.28 ahead of it.
constexpr float kWeaponAhead = 0.12f;
const Color kWeapon{0.12f, 0.12f, 0.14f, 1.0f};
/// In the eyes' view the hands hang below the picture: the weapon in hand is drawn where one held up to aim is
/// seen, low on the right ahead of the eyes, along the view. [Units: m, in the camera's frame]
constexpr Vec3 kEyesViewGrip{0.17f, -0.17f, 0.55f};

/// The camera of a first-person player character holding weapon; null in any other case.
const Transform* EyesViewCamera(const WeaponController& weapon) {
    // A null answer is no error: it sends DrawHeldWeapons back to the weapon object's own place.
    // That covers a weapon with no carrier, a carrier that is not the active character, and any
    // view but first person.
    const Controller* carrier = weapon.Controller.Get();
    if (carrier == nullptr || !carrier->ActiveCharacter ||
        carrier->TypeOfCamera != CharacterHelper::CameraType::FirstPerson)
        return nullptr;
    // The rig and its camera are separate links and either may be unset, so both are tested before
    // the transform is taken.
    const CameraController* rig = carrier->CameraController.Get();
    const Camera* camera = rig != nullptr ? rig->Camera.Get() : nullptr;
    return camera != nullptr ? &camera->GetTransform() : nullptr;
}
}  // namespace

void DrawHeldWeapons(World& world, Renderer& renderer) {
    // The matrix scales the box first and shifts it afterwards, so kWeaponAhead stays in metres
    // along the grip's forward axis. In the other order the shift would be scaled too, to 0.12 *
    // 0.32 = 0.038 m.
    auto drawAt = [&](const Mat4& grip) {
        renderer.DrawBox(glm::scale(glm::translate(grip, Vec3{0.0f, 0.0f, kWeaponAhead}), kWeaponSize), kWeapon);
    };
    auto draw = [&](const Transform& weapon) { drawAt(weapon.LocalToWorldMatrix()); };
    for (WeaponController* weapon : world.FindAll<WeaponController>()) {
        if (!weapon->IsActiveAndEnabled()) continue;
        if (const Transform* eyes = EyesViewCamera(*weapon))
            drawAt(glm::translate(eyes->LocalToWorldMatrix(), kEyesViewGrip));
        else
            draw(weapon->GetTransform());
    }
    // A soldier's weapon is not a player's weapon (its component is off) but it is in the soldier's hands.
    for (const AIController* soldier : world.FindAll<AIController>()) {
        // A weapon that has no parent hangs on nobody's hand, so it is left out even when the
        // soldier still refers to it.
        const SceneObject* weapon = soldier->weapon.Get();
        if (soldier->IsActiveAndEnabled() && weapon != nullptr && weapon->ActiveInHierarchy() &&
            weapon->GetTransform().Parent() != nullptr)
            draw(weapon->GetTransform());
    }
}

namespace {

// Colours of the debug drawing. The first three tell a soldier's state by its cone, and kSearch
// and kAttack also colour the attention bar; the others mark the close range, noise and search
// points.
const Color kPatrol{0.2f, 0.9f, 0.3f, 1.0f};
const Color kSearch{1.0f, 0.85f, 0.1f, 1.0f};
const Color kAttack{1.0f, 0.2f, 0.15f, 1.0f};
const Color kNear{0.6f, 0.6f, 0.6f, 1.0f};
const Color kNoise{0.3f, 0.6f, 1.0f, 1.0f};
const Color kPoint{1.0f, 0.3f, 1.0f, 1.0f};

// A level ring in the XZ plane: 24 points 15 degrees apart, the last at 345 degrees. The first
// point is not repeated, so the closing flag passed to DrawLineStrip has to supply the last side.
void Circle(Renderer& renderer, const Vec3& centre, float radius, const Color& color) {
    constexpr int kSegments = 24;
    std::array<Vec3, kSegments> points;
    for (int i = 0; i < kSegments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / kSegments;
        points[static_cast<std::size_t>(i)] = centre + Vec3(std::cos(a), 0.0f, std::sin(a)) * radius;
    }
    renderer.DrawLineStrip(points, color, true);
}

}  // namespace

void DrawSoldierSenses(World& world, Renderer& renderer) {
    for (const AIController* s : world.FindAll<AIController>()) {
        if (!s->Enabled()) continue;
        // Any state other than Attack and Warning falls through to the patrol colour, so a newly
        // added state would show green until it gets a case here.
        const Color& color = s->currentState == AIHelper::EnemyStates::Attack    ? kAttack
                             : s->currentState == AIHelper::EnemyStates::Warning ? kSearch
                                                                                 : kPatrol;
        const Transform& eye = s->Eye();
        const Vec3 from = eye.Position();
        // The cone is drawn level whatever the pitch of the eyes. Eyes looking straight up or down
        // leave a zero vector, which cannot be normalized, so the cone is then left out while the
        // ring and the bar are still drawn.
        Vec3 forward = eye.Forward();
        forward.y = 0.0f;
        if (Length(forward) > 0.0f) {
            forward = Normalize(forward);
            // The cone's outline on the eyes' plane: both edges and the arc at the sight distance.
            constexpr int kArc = 12;
            // Fifteen points: the eye, the 13 ends of 12 arc steps, and the eye again, which
            // closes the outline without the closing flag.
            std::array<Vec3, kArc + 3> outline;
            outline[0] = from;
            for (int i = 0; i <= kArc; ++i) {
                // The sweep is centred on forward: an angle of 120 runs from -60 to 60 in steps of
                // 10.
                const float a =
                    -s->peripheralHorizontalAngle / 2.0f + s->peripheralHorizontalAngle * static_cast<float>(i) / kArc;
                outline[static_cast<std::size_t>(i + 1)] =
                    from + Rotate(AngleAxis(a, kVec3Up), forward) * s->distanceToSee;
            }
            outline[kArc + 2] = from;
            renderer.DrawLineStrip(outline, color);
            // The central field's two edges are drawn to half the sight distance, which keeps them
            // apart from the outer edges.
            for (float a : {-s->centralHorizontalAngle / 2.0f, s->centralHorizontalAngle / 2.0f})
                renderer.DrawLine(from, from + Rotate(AngleAxis(a, kVec3Up), forward) * s->distanceToSee * 0.5f, color);
        }
        const Vec3 feet = s->GetTransform().Position() + Vec3(0.0f, 0.05f, 0.0f);
        Circle(renderer, feet, s->detectionDistance, kNear);
        // Attention: a bar over the head, 1 m at the full 2.5, yellow until the attack threshold.
        const Vec3 top = s->GetTransform().Position() + Vec3(0.0f, 2.1f, 0.0f);
        // An attention of 1.25 gives a bar of 0.5 m, and 2.0 gives 0.8 m, where it turns red. The
        // clamp holds higher values at 1 m.
        const float level = std::clamp(s->attentionValue / 2.5f, 0.0f, 1.0f);
        renderer.DrawLine(top, top + Vec3(0.0f, level, 0.0f), s->attentionValue >= 2.0f ? kAttack : kSearch);
    }
    for (const Controller* c : world.FindAll<Controller>())
        if (c->noiseRadius > 0.0f)
            Circle(renderer, c->GetTransform().Position() + Vec3(0.0f, 0.05f, 0.0f), c->noiseRadius, kNoise);
    for (const AIArea* zone : world.FindAll<AIArea>()) {
        for (const auto& h : zone->pointsToCheck) {
            const SceneObject* p = h.Get();
            if (p == nullptr || !p->ActiveSelf()) continue;
            const Vec3 at = p->GetTransform().Position();
            renderer.DrawLine(at - Vec3(0.4f, 0.0f, 0.0f), at + Vec3(0.4f, 0.0f, 0.0f), kPoint);
            renderer.DrawLine(at - Vec3(0.0f, 0.0f, 0.4f), at + Vec3(0.0f, 0.0f, 0.4f), kPoint);
            renderer.DrawLine(at, at - Vec3(0.0f, 1.0f, 0.0f), kPoint);
            // The ring needs the point in both lists: an assigned point missing from pointsToCheck
            // is never reached by this loop.
            if (std::find(zone->assignedPointsToCheck.begin(), zone->assignedPointsToCheck.end(), h) !=
                zone->assignedPointsToCheck.end())
                Circle(renderer, at, 0.5f, kPoint);
        }
    }
}

void DrawHandsAndThrows(World& world, Renderer& renderer) {
    const Color kTarget{1.0f, 0.2f, 0.2f, 1.0f}, kElbow{0.2f, 0.9f, 0.3f, 1.0f}, kArc{1.0f, 0.6f, 0.1f, 1.0f};
    // The lines follow the object's own axes, so the cross shows its rotation as well as its
    // place. Size is the half length: 0.04 makes lines of 0.08 m.
    auto cross = [&](const Transform& t, float size, const Color& color) {
        const Vec3 at = t.Position();
        for (const Vec3& axis : {t.Right(), t.Up(), t.Forward()})
            renderer.DrawLine(at - axis * size, at + axis * size, color);
    };
    auto& physics = world.GetSystem<PhysicsWorld>();
    const LayerMask mask = Helper::LayerMask(world.GetLayers());
    for (WeaponController* weapon : world.FindAll<WeaponController>()) {
        if (!weapon->IsActiveAndEnabled() || weapon->Controller.Get() == nullptr) continue;
        const WeaponsHelper::IKObjects& o = weapon->IkObjects;
        for (const SceneObject* target : {o.RightObject.Get(), o.LeftObject.Get()}) {
            if (target == nullptr) continue;
            const Transform& t = target->GetTransform();
            cross(t, 0.04f, kTarget);
            renderer.DrawLine(t.Position(), t.Position() + t.Forward() * 0.15f, kTarget);
        }
        // Hints are drawn only if the weapon allows elbow IK and its current record does not
        // switch it off.
        const WeaponsHelper::WeaponInfo* info = weapon->CurrentInfo();
        if (weapon->CanUseElbowIK && info != nullptr && !info->disableElbowIK)
            for (const SceneObject* hint : {o.RightElbowObject.Get(), o.LeftElbowObject.Get()})
                if (hint != nullptr) cross(hint->GetTransform(), 0.05f, kElbow);

        // The throw's arc: the flight from the hand (the launcher's muzzle) at the speed the throw would have.
        const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
        // The rest of the loop body is about the arc alone, so weapons with another kind of attack
        // end their turn here, after their hand targets are drawn.
        if (attack == nullptr || (attack->AttackType != WeaponsHelper::TypeOfAttack::Grenade &&
                                  attack->AttackType != WeaponsHelper::TypeOfAttack::GrenadeLauncher))
            continue;
        // A launcher without a spawn point falls back to the weapon's own position, the start a
        // hand grenade uses.
        const SceneObject* muzzle = attack->AttackSpawnPoint.Get();
        const Vec3 from = attack->AttackType == WeaponsHelper::TypeOfAttack::Grenade || muzzle == nullptr
                              ? weapon->GetTransform().Position()
                              : muzzle->GetTransform().Position();
        const Vec3 v = WeaponsHelper::GrenadeStartVelocity(*weapon, from, true);
        // Without gravity g is 0 and the arc becomes a straight line.
        const float g = attack->applyGravity ? physics.Gravity().y : 0.0f;
        // Points lie at 0, 0.05, 0.10 s and so on, so an arc that meets nothing ends at 59 * 0.05
        // = 2.95 s of flight.
        constexpr int kPoints = 60;
        constexpr float kStep = 0.05f;  // [Units: s]
        std::array<Vec3, kPoints> arc;
        int count = 0;
        for (; count < kPoints; ++count) {
            arc[static_cast<std::size_t>(count)] =
                ProjectileHelper::ComputePositionAtTimeAhead(from, v, g, kStep * static_cast<float>(count));
            // The start is not tested, or whatever touches the hand or muzzle would end the arc at
            // once. The extra increment keeps the touching point: a hit at index 7 leaves count at
            // 8, points 0 to 7.
            if (count > 0 && physics.CheckSphere(arc[static_cast<std::size_t>(count)], 0.1f, mask)) {
                ++count;
                break;
            }
        }
        // Only the filled part of the array is passed on; after an early hit the points behind it
        // hold no positions.
        if (count > 1) renderer.DrawLineStrip(std::span<const Vec3>(arc.data(), static_cast<std::size_t>(count)), kArc);
    }
}

// The pass keeps debugShown for as long as the scene keeps the pass, so whatever the callback
// refers to must live that long. It is asked anew on each pass, which lets the overlay be switched
// during play, and it is tested first because calling an empty std::function throws.
void AddGameDrawing(SceneRenderer& scene, std::function<bool()> debugShown) {
    scene.SetWorldPass([debugShown = std::move(debugShown)](World& world, Renderer& renderer) {
        DrawHeldWeapons(world, renderer);
        if (debugShown && debugShown()) {
            DrawSoldierSenses(world, renderer);
            DrawHandsAndThrows(world, renderer);
        }
    });
}
