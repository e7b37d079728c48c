/*
 * Works out how many screen pixels one canvas unit covers, how large the canvas is in its own
 * units and which camera its hits go through, and moves a canvas transform to fit the screen.
 * Scale feeds both SizeInUnits and PlaceOnScreen, so size and placement agree. Enabling and
 * disabling keep UISystem's canvas list current, and its layout pass and hit tests walk that list.
 */
#include "platform/ui/UICanvas.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/ui/UIEvents.h"

namespace platform {

float UICanvas::ScaleForScreen(Vec2 screen, Vec2 reference, float match) {
    // Written as negated comparisons so that a NaN side also ends here; a plain x <= 0 test would
    // let it through.
    if (!(reference.x > 0.0f) || !(reference.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
    float m = IsFinite(match) ? Clamp01(match) : 0.0f;
    // A 1600x600 screen against 800x600 gives 2 at m = 0, 1 at m = 1 and about 1.41 at m = 0.5.
    return std::pow(screen.x / reference.x, 1.0f - m) * std::pow(screen.y / reference.y, m);
}

float UICanvas::Scale() const {
    if (renderMode != CanvasRenderMode::ScreenOverlay) return 1.0f;
    if (scaleMode == CanvasScaleMode::ScaleWithScreenSize) {
        float s = ScaleForScreen(GetWorld().GetSystem<Display>().Size(), referenceResolution, matchWidthOrHeight);
        return IsFinite(s) && s > 0.0f ? s : 1.0f;
    }
    return scaleFactor > 0.0f && IsFinite(scaleFactor) ? scaleFactor : 1.0f;
}

bool UICanvas::IsRoot() const {
    for (const Transform* t = Owner().GetTransform().Parent(); t != nullptr; t = t->Parent())
        if (t->Owner().GetComponent<UICanvas>() != nullptr) return false;
    return true;
}

Vec2 UICanvas::SizeInUnits() const {
    if (DrivesRect()) return GetWorld().GetSystem<Display>().Size() / Scale();
    if (const UIRect* r = Owner().GetComponent<UIRect>()) return r->Size();
    return Vec2{0.0f};
}

Camera* UICanvas::HitCamera() const {
    UICanvas* root = Owner().GetComponent<UIRect>() ? Owner().GetComponent<UIRect>()->RootCanvas() : nullptr;
    // The root's mode decides, not this canvas's own, so a canvas nested under an overlay root is
    // also hit without a camera.
    if (root == nullptr || root->renderMode == CanvasRenderMode::ScreenOverlay) return nullptr;
    if (Camera* c = root->eventCamera.Get()) return c;
    return Camera::Main(GetWorld());
}

void UICanvas::PlaceOnScreen() {
    Transform& t = Owner().GetTransform();
    float s = Scale();
    Vec2 screen = GetWorld().GetSystem<Display>().Size();
    const UIRect* r = Owner().GetComponent<UIRect>();
    Vec2 pivot = r ? r->Pivot() : Vec2{0.5f};
    Vec3 position{screen.x * pivot.x, screen.y * pivot.y, 0.0f};
    Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : kVec3One;
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    // Dividing by the parent's world scale cancels it: s = 2 under a parent scaled by 4 gives a
    // local scale of 0.5. A parent axis near zero leaves s undivided.
    Vec3 scale{safeDiv(s, parentScale.x), safeDiv(s, parentScale.y), safeDiv(s, parentScale.z)};
    // Written only when different, so an unchanged screen costs no transform update.
    if (t.Position() != position) t.SetPosition(position);
    if (t.Rotation() != kQuatIdentity) t.SetRotation(kQuatIdentity);
    if (t.LocalScale() != scale) t.SetLocalScale(scale);
}

void UICanvas::ForceUpdateCanvases(World& world) { world.GetSystem<UISystem>().UpdateCanvases(); }

void UICanvas::OnEnable() { GetWorld().GetSystem<UISystem>().AddCanvas(this); }

void UICanvas::OnDisable() {
    if (UISystem* s = GetWorld().FindSystem<UISystem>()) s->RemoveCanvas(this);
}

}  // namespace platform
