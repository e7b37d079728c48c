/*
 * Shows on the HUD where damage came from. CreateHitMarker clones a HUD picture, makes it
 * transparent and attaches the component, whose OnUpdate then turns and places it while routines
 * control its alpha. The character's hitMarkers list is shared by its live markers: a new marker's
 * first update either joins it or renews a close neighbour and removes itself. The player handle
 * must be set before that update, since a marker without a player destroys itself.
 */
#include "ui/HitMarker.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraController.h"
#include "character/CharacterHelper.h"
#include "character/Controller.h"
#include "common/HelperGeometry.h"
#include "common/HelperObjects.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {
constexpr float kMergeAngle = 50.0f;  // degrees within which a new hit renews a live marker
constexpr float kShowDelay = 0.1f;
constexpr float kHold = 2.5f;
constexpr float kDegrees = 57.29578f;
}  // namespace

void HitMarker::OnStart() {
    const Display& display = GetWorld().GetSystem<Display>();
    halfWeightScreen = static_cast<float>(display.Width() / 2);
    halfHeightScreen = static_cast<float>(display.Height() / 2);
    center = Vec2(halfWeightScreen, halfHeightScreen);
    image = Handle<UIRawImage>(Owner().GetComponent<UIRawImage>());
    // Both timers start together, so the fade begins 2.5 s after the start, not 2.5 s after the
    // picture appears.
    StartRoutine(DestroyTimeout());
    StartRoutine(EnableColor());
}

// Follows a ray from the centre to the top or bottom edge up to 60 and beyond 120 degrees, and to
// a side edge between them. With halves 960 and 540, angle 0 gives 540, 60 gives 540 / 0.5 = 1080
// and 90 gives 960. The 60 degree switch is fixed, so on other screen shapes the point can fall
// outside; OnUpdate clamps it.
float HitMarker::EdgeDistance(float angle, float halfWidth, float halfHeight) {
    const float a = std::fabs(angle);
    constexpr float r = 1.0f / kDegrees;
    if (a <= 60.0f) return halfHeight / std::cos(a * r);
    if (a <= 90.0f) return halfWidth / std::cos((90.0f - a) * r);
    if (a <= 120.0f) return halfWidth / std::cos((a - 90.0f) * r);
    return halfHeight / std::cos((180.0f - a) * r);
}

void HitMarker::OnUpdate() {
    World& world = GetWorld();
    ::Controller* character = player.Get();
    ::CameraController* rig = character != nullptr ? character->CameraController.Get() : nullptr;
    // Without a living character and its rig there is no view to measure from, so the marker goes
    // at once, without a fade.
    if (character == nullptr || rig == nullptr || character->health <= 0.0f) {
        world.Destroy(&Owner());
        return;
    }
    Transform& t = Owner().GetTransform();

    // Local x points at the screen centre.
    const Vec3 p = t.Position();
    const float toCentre = std::atan2(center.y - p.y, center.x - p.x) * kDegrees;
    t.SetRotation(Euler(Vec3(0.0f, 0.0f, toCentre)));

    // The damage's direction seen from the view: straight ahead is up on the screen, the right is right.
    const Camera* camera = rig->Camera.Get();
    const Transform& view = camera != nullptr ? camera->Owner().GetTransform() : rig->Owner().GetTransform();
    const bool lockedTopDown =
        character->TypeOfCamera == CharacterHelper::CameraType::TopDown && character->CameraParameters.lockCamera;
    // Looking down, the forward vector has little or nothing left once y is dropped; the up vector
    // still gives the direction of the screen's top.
    Vec3 look = lockedTopDown ? view.Up() : view.Forward();
    look.y = 0.0f;
    Vec3 toTarget = targetPosition - character->Owner().GetTransform().Position();
    toTarget.y = 0.0f;
    const float theta = Helper::AngleBetween(look, toTarget);
    angleBetweenEnemyAndPlayer = theta;

    // Runs on the first update only. The difference wraps around, so a live marker at 170 and a
    // new hit at -170 are 20 degrees apart and merge.
    if (!setPosition) {
        for (const Handle<HitMarker>& h : character->hitMarkers) {
            HitMarker* other = h.Get();
            if (other == nullptr || other == this) continue;
            if (std::fabs(DeltaAngle(other->angleBetweenEnemyAndPlayer, theta)) < kMergeAngle) {
                other->Restart();
                world.Destroy(&Owner());
                return;
            }
        }
        // Handles of destroyed markers resolve to null; sweeping them here keeps the list from
        // growing with dead entries.
        std::erase_if(character->hitMarkers, [](const Handle<HitMarker>& h) { return h.Get() == nullptr; });
        character->hitMarkers.push_back(HandleOf<HitMarker>());
        CalculateSize();
        setPosition = true;
    }

    const float radians = theta / kDegrees;
    // The angle is counted from the top of the screen, so sine gives x and cosine gives y: 90
    // degrees becomes (1, 0).
    const Vec2 n = Normalize(Vec2(std::sin(radians), std::cos(radians)));
    // A circle radius scales with the screen height: 300 on a 1440 px high screen becomes 1440 /
    // 1080 * 300 = 400.
    const float r = circleRadius != -1 ? static_cast<float>(world.GetSystem<Display>().Height()) / 1080.0f *
                                             static_cast<float>(circleRadius)
                                       : EdgeDistance(theta, halfWeightScreen, halfHeightScreen);
    t.SetPosition(Vec3(std::clamp(center.x + n.x * r, 0.0f, 2.0f * halfWeightScreen),
                       std::clamp(center.y + n.y * r, 0.0f, 2.0f * halfHeightScreen), 0.0f));
}

void HitMarker::SetAlpha(float alpha) {
    if (UIRawImage* picture = image.Get()) picture->color.a = alpha;
}

Routine HitMarker::EnableColor() {
    co_await Seconds(kShowDelay);
    SetAlpha(1.0f);
}

Routine HitMarker::DestroyTimeout() {
    co_await Seconds(kHold);
    StartRoutine(Destroy());
}

Routine HitMarker::Destroy() {
    for (;;) {
        UIRawImage* picture = image.Get();
        if (picture == nullptr) co_return;
        // Removes a share of the remaining alpha each frame, so the fade slows down and never
        // quite reaches zero. The 0.1 limit below ends it, about 2.3 s after starting from 1.
        picture->color.a = Lerp(picture->color.a, 0.0f, GetWorld().DeltaTime());
        if (picture->color.a <= 0.1f) {
            if (::Controller* character = player.Get())
                std::erase_if(character->hitMarkers, [this](const Handle<HitMarker>& h) { return h.Get() == this; });
            GetWorld().Destroy(&Owner());
            co_return;
        }
        co_await NextFrame();
    }
}

void HitMarker::Restart() {
    // Has to come first, or the old timeout or fade would go on and remove the renewed marker. It
    // also cancels a pending EnableColor, which is why the alpha is set directly below.
    StopAllRoutines();
    StartRoutine(DestroyTimeout());
    const UIRawImage* picture = image.Get();
    // Only a marker that is nearly invisible is measured again, so a clearly visible one does not
    // jump in size.
    if (picture != nullptr && picture->color.a < 0.3f) CalculateSize();
    SetAlpha(1.0f);
}

// From 30 to 60 m no branch applies and the current scale stays.
void HitMarker::CalculateSize() {
    const SceneObject* attacker = enemy.Get();
    const ::Controller* character = player.Get();
    if (attacker == nullptr || character == nullptr) return;
    const float d = Distance(character->Owner().GetTransform().Position(), attacker->GetTransform().Position());
    Transform& t = Owner().GetTransform();
    if (d < 10.0f)
        t.SetLocalScale(Vec3(1.5f));
    else if (d < 30.0f)
        t.SetLocalScale(Vec3(1.3f));
    else if (d > 60.0f)
        t.SetLocalScale(Vec3(0.8f));
}

namespace CharacterHelper {

void CreateHitMarker(::Controller& controller, Transform* enemy, const Vec3& targetPosition) {
    ::UIManager* ui = controller.UIManager.Get();
    if (ui == nullptr) return;
    const UIHelper::CharacterUI& hud = ui->CharacterUI;
    std::vector<UIRawImage*> templates;
    for (const Handle<UIRawImage>& h : hud.hitMarkers)
        if (UIRawImage* picture = h.Get()) templates.push_back(picture);
    if (templates.empty()) return;
    World& world = controller.GetWorld();
    UIRawImage* pick = templates[static_cast<std::size_t>(world.Rand().Range(0, static_cast<int>(templates.size())))];
    InstantiateOptions where;
    where.parent = pick->Owner().GetTransform().Parent();
    SceneObject* copy = world.Instantiate(pick->Owner(), where);
    if (copy == nullptr) return;
    copy->SetActive(true);
    // Transparent until EnableColor runs, so the copy is not seen at the template's place before
    // OnUpdate moves it.
    if (UIRawImage* picture = copy->GetComponent<UIRawImage>()) picture->color.a = 0.0f;
    HitMarker* marker = copy->AddComponent<HitMarker>();
    if (marker == nullptr) return;
    marker->targetPosition = targetPosition;
    marker->circleRadius = hud.hitIndicatorsBorder == UIHelper::HitIndicatorsBorder::Circle ? hud.circleRadius : -1;
    marker->player = controller.HandleOf<::Controller>();
    if (enemy != nullptr) marker->enemy = Handle<SceneObject>(&enemy->Owner());
}

}  // namespace CharacterHelper
