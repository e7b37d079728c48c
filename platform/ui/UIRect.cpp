/*
 * Turns anchors, pivot, size delta and anchored position into a stored size and a local position
 * of the transform. Sync does this for one rectangle from its parent's stored size, so parents
 * must come first: UpdateLayout walks down the chain of parents, and UpdateTree carries the result
 * to the rectangles below. Sync also compares the transform with what it last wrote, and takes a
 * difference as a move of the element. Layout groups store their results through SetFromLayout,
 * and LayoutBelow alternates arranging and placing on the way down. Hit tests read the stored size
 * and the transform.
 */
#include "platform/ui/UIRect.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UILayoutGroup.h"

namespace platform {

bool UIRect::Check(Vec2 v, const char* what) {
    if (IsFinite(v)) return true;
    Log::Error("UI", std::string("<color=red>Refused non-finite value</color> [") + what + "]");
    return false;
}

Vec2 UIRect::AnchoredPosition() const {
    if (!written_) return anchoredPosition_;
    // A move of the transform since the last update counts as a move of the element.
    Vec3 lp = Owner().GetTransform().LocalPosition();
    // With anchored x 10 and last written x 50, a transform now at 55 gives 15.
    return anchoredPosition_ + (Vec2{lp.x, lp.y} - lastWritten_);
}

void UIRect::SetAnchorMin(Vec2 v) {
    if (!Check(v, "anchorMin")) return;
    anchorMin_ = v;
    // UpdateTree relies on the parents being current and does not update them itself, so this
    // comes first here and in the setters below.
    UpdateLayout();
    UpdateTree();
}
void UIRect::SetAnchorMax(Vec2 v) {
    if (!Check(v, "anchorMax")) return;
    anchorMax_ = v;
    UpdateLayout();
    UpdateTree();
}
void UIRect::SetAnchors(Vec2 min, Vec2 max) {
    // Both are checked before either is stored, so a refusal leaves the pair as it was.
    if (!Check(min, "anchorMin") || !Check(max, "anchorMax")) return;
    anchorMin_ = min;
    anchorMax_ = max;
    UpdateLayout();
    UpdateTree();
}
void UIRect::SetPivot(Vec2 v) {
    if (!Check(v, "pivot")) return;
    pivot_ = v;
    UpdateLayout();
    UpdateTree();
}
void UIRect::SetSizeDelta(Vec2 v) {
    if (!Check(v, "sizeDelta")) return;
    sizeDelta_ = v;
    UpdateLayout();
    UpdateTree();
}
void UIRect::SetAnchoredPosition(Vec2 v) {
    if (!Check(v, "anchoredPosition")) return;
    // Takes in a pending move of the transform before the new value is stored; otherwise Sync
    // would add that move to it.
    UpdateLayout();
    anchoredPosition_ = v;
    // Size and pivot are unchanged, so the children's local positions still hold and no UpdateTree
    // is needed.
    Sync();
}

// The lower-left corner measured from the lower-left anchor: a size delta of 100 x 40 with a
// centred pivot at position 0 gives (-50, -20), and OffsetMax gives (50, 20).
Vec2 UIRect::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
Vec2 UIRect::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (Vec2{1.0f} - pivot_); }

void UIRect::SetOffsetMin(Vec2 v) {
    if (!Check(v, "offsetMin")) return;
    Vec2 offset = v - OffsetMin();
    UpdateLayout();
    sizeDelta_ -= offset;
    // Shifting by this share keeps the upper-right corner still. Raising the left offset from -50
    // to -40 with a centred pivot cuts the width delta from 100 to 90 and moves x by 5, so the
    // right offset stays 50.
    anchoredPosition_ += offset * (Vec2{1.0f} - pivot_);
    UpdateTree();
}

void UIRect::SetOffsetMax(Vec2 v) {
    if (!Check(v, "offsetMax")) return;
    Vec2 offset = v - OffsetMax();
    UpdateLayout();
    sizeDelta_ += offset;
    // The mirror case: the pivot's share of the growth keeps the lower-left corner still.
    anchoredPosition_ += offset * pivot_;
    UpdateTree();
}

void UIRect::SetSizeWithCurrentAnchors(UIAxis axis, float size) {
    if (!IsFinite(size)) {
        Log::Error("UI", "<color=red>Refused non-finite value</color> [size]");
        return;
    }
    int i = axis == UIAxis::Horizontal ? 0 : 1;
    Vec2 parent = ParentRect() ? ParentRect()->Size() : Vec2{0.0f};
    // Solves the size formula for the delta: in a parent 800 wide with anchors at 0.25 and 0.75, a
    // width of 500 needs 500 - 400 = 100.
    sizeDelta_[i] = size - parent[i] * (anchorMax_[i] - anchorMin_[i]);
    UpdateLayout();
    UpdateTree();
}

UIRect* UIRect::Of(const SceneObject& object) {
    const TypeInfo& type = TypeOf<UIRect>();
    for (const auto& c : object.Components())
        if (&c->Type() == &type && !c->IsDestroyed()) return static_cast<UIRect*>(c.get());
    return nullptr;
}

UIRect* UIRect::ParentRect() const {
    Transform* p = Owner().GetTransform().Parent();
    if (p == nullptr) return nullptr;
    // The cached rectangle counts only while the parent transform is the same one; a new parent or
    // an empty handle leads to a fresh lookup.
    if (p == parentSeen_)
        if (UIRect* r = parentRect_.Get()) return r;  // a parent without one is looked at again each time
    UIRect* r = Of(p->Owner());
    parentSeen_ = p;
    parentRect_ = Handle<UIRect>(r);
    return r;
}

// Only stores the values, without the finite check of the setters. The stored size and the
// transform change at the next Sync.
void UIRect::SetFromLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 sizeDelta, Vec2 anchoredPosition) {
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    sizeDelta_ = sizeDelta;
    anchoredPosition_ = anchoredPosition;
    // The group decides the position: a move of the transform since the last update is overruled.
    Vec3 lp = Owner().GetTransform().LocalPosition();
    lastWritten_ = {lp.x, lp.y};
    written_ = true;
}

UICanvas* UIRect::Canvas() const { return Owner().GetComponentInParent<UICanvas>(); }

namespace {
UICanvas* CanvasOn(const SceneObject& o) {
    const TypeInfo& type = TypeOf<UICanvas>();
    for (const auto& c : o.Components())
        if (&c->Type() == &type && !c->IsDestroyed()) return static_cast<UICanvas*>(c.get());
    return nullptr;
}
}  // namespace

UICanvas* UIRect::RootCanvas() const {
    UICanvas* root = nullptr;
    // Goes on to the top without stopping, so the outermost canvas wins over nested ones.
    for (const Transform* t = &Owner().GetTransform(); t != nullptr; t = t->Parent())
        if (UICanvas* c = t->Owner().GetComponent<UICanvas>()) root = c;
    return root;
}

UILocalRect UIRect::Rect() const {
    Vec2 size;
    UICanvas* own = Owner().GetComponent<UICanvas>();
    if (own != nullptr && own->DrivesRect()) {
        size = own->SizeInUnits();
    } else if (UIRect* p = ParentRect()) {
        size = p->Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    } else {
        size = sizeDelta_;
    }
    // The local origin is the pivot: a size of 200 x 100 with pivot (0.5, 0) starts at (-100, 0).
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void UIRect::Sync() {
    if (UICanvas* own = CanvasOn(Owner()); own != nullptr && own->DrivesRect()) {
        own->PlaceOnScreen();
        size_ = own->SizeInUnits();
        // The canvas sets this transform, so lastWritten_ no longer describes it; a later Sync
        // must not read the difference as a move.
        written_ = false;
        return;
    }
    // The parent was brought up to date just before (top-down), so its stored size is current.
    UIRect* parent = ParentRect();
    size_ = parent ? parent->size_ * (anchorMax_ - anchorMin_) + sizeDelta_ : sizeDelta_;
    Transform& t = Owner().GetTransform();
    Vec3 lp = t.LocalPosition();
    // A rectangle with none above it (a world-space canvas, a sign over a prop) is where its transform puts
    // it, unless it was given an anchored position of its own.
    if (!written_ && parent == nullptr && anchoredPosition_ == Vec2{0.0f}) anchoredPosition_ = Vec2{lp.x, lp.y};
    if (written_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y))
        anchoredPosition_ += Vec2{lp.x, lp.y} - lastWritten_;
    Vec2 target = anchoredPosition_;
    if (parent != nullptr) {
        Vec2 parentMin = -parent->pivot_ * parent->size_;
        // The point between the anchors that the pivot is measured from. In an 800 x 600 parent
        // with a centred pivot, anchors and pivot at (1, 1) and position (-10, -10) give x = -10 -
        // 400 + 800 = 390 and y = -10 - 300 + 600 = 290.
        Vec2 reference = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
        target += parentMin + parent->size_ * reference;
    }
    // Depth is left to the transform's owner, and an unchanged position is not written again.
    if (lp.x != target.x || lp.y != target.y) t.SetLocalPosition({target.x, target.y, lp.z});
    lastWritten_ = target;
    written_ = true;
}

void UIRect::UpdateLayout() const {
    // Top-down along the chain of rectangles, so that every parent is placed before its child (the chain is as
    // deep as the UI's nesting; no list is made for it, as every frame's layout pass starts here).
    if (UIRect* parent = ParentRect()) parent->UpdateLayout();
    const_cast<UIRect*>(this)->Sync();
}

void UIRect::SyncChildren() {
    // Pushed in reverse so that children are popped in their own order.
    std::vector<Transform*> stack(Owner().GetTransform().Children().rbegin(), Owner().GetTransform().Children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (UIRect* r = Of(t->Owner())) {
            // This goes on through the rectangle's own children, so they are not pushed here.
            r->UpdateTree();
            continue;
        }
        // An object without a rectangle in between: the rectangles below it are placed freely.
        for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
    }
}

namespace {

// Compares exact types: a further layout group class must be added here, or the layout pass will
// not arrange its children.
bool IsLayoutGroup(const TypeInfo* t) {
    return t == &TypeOf<UIVerticalLayout>() || t == &TypeOf<UIHorizontalLayout>() || t == &TypeOf<UIGridLayout>();
}

// Groups arrange before the children are placed, so that placing uses the new values, and each
// child is placed before the descent, so that a nested group sees its final size.
void LayoutBelowObject(SceneObject& o) {
    for (const auto& c : o.Components())
        if (!c->IsDestroyed() && c->Enabled() && IsLayoutGroup(&c->Type()))
            static_cast<UILayoutGroup*>(c.get())->Arrange();
    for (Transform* t : o.GetTransform().Children()) {
        SceneObject& child = t->Owner();
        if (!child.ActiveInHierarchy()) continue;
        if (UIRect* r = UIRect::Of(child)) r->PlaceFromParent();
        LayoutBelowObject(child);
    }
}

}  // namespace

void UIRect::LayoutBelow() { LayoutBelowObject(Owner()); }

void UIRect::UpdateTree() {
    Sync();
    SyncChildren();
}

// Order: lower left, upper left, upper right, lower right, as seen in the rectangle's own space.
std::array<Vec3, 4> UIRect::WorldCorners() const {
    UpdateLayout();
    UILocalRect r = Rect();
    const Transform& t = Owner().GetTransform();
    return {t.TransformPoint({r.XMin(), r.YMin(), 0.0f}), t.TransformPoint({r.XMin(), r.YMax(), 0.0f}),
            t.TransformPoint({r.XMax(), r.YMax(), 0.0f}), t.TransformPoint({r.XMax(), r.YMin(), 0.0f})};
}

Vec3 UIRect::WorldCenter() const {
    UpdateLayout();
    // The middle of the rectangle, not its pivot: a 100 x 40 rectangle with pivot (0, 0) gives
    // (50, 20).
    Vec2 c = Rect().Center();
    return Owner().GetTransform().TransformPoint({c.x, c.y, 0.0f});
}

bool UIRect::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
    if (!IsFinite(screen)) return false;
    UpdateLayout();
    UICanvas* root = RootCanvas();
    // A rectangle under no canvas is tested as an overlay, with world x and y taken as screen
    // pixels.
    return HitTest(screen, camera, root == nullptr || root->renderMode == CanvasRenderMode::ScreenOverlay);
}

// Uses the size and transform as last placed, so callers bring the layout up to date first. A
// rectangle with its own canvas is left out of the catch-up below, as written_ stays false while
// the canvas drives it.
bool UIRect::HitTest(Vec2 screen, const Camera* camera, bool overlay) const {
    if (!written_ && CanvasOn(Owner()) == nullptr) UpdateLayout();  // made from a template this frame
    const Transform& t = Owner().GetTransform();
    const Quat q = t.Rotation();
    if (overlay && q == kQuatIdentity) {
        // The usual case: an unrotated element on a screen canvas.
        Vec3 pos = t.Position(), scale = t.LossyScale();
        if (scale.x == 0.0f || scale.y == 0.0f) return false;
        // At position x 400 and scale 2, screen x 440 is local x 20.
        Vec2 local{(screen.x - pos.x) / scale.x, (screen.y - pos.y) / scale.y};
        return UILocalRect{-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}.Contains(local);
    }
    Vec3 origin, dir;
    if (overlay) {
        origin = {screen.x, screen.y, 0.0f};
        dir = {0.0f, 0.0f, 1.0f};
    } else {
        if (camera == nullptr) return false;
        Ray ray = camera->ScreenPointToRay(screen);
        origin = ray.origin;
        dir = ray.direction;
    }
    Vec3 normal = q * kVec3Forward;
    float denom = Dot(normal, dir);
    if (std::fabs(denom) < 1e-6f) return false;  // seen edge-on
    // Distance along the ray to the plane through the pivot. An overlay accepts negative values,
    // as its elements may lie on either side of z = 0.
    float along = Dot(normal, t.Position() - origin) / denom;
    if (!overlay && along < 0.0f) return false;  // behind the camera
    Vec3 local = t.InverseTransformPoint(origin + dir * along);
    UILocalRect r{-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
    return r.Contains({local.x, local.y});
}

}  // namespace platform
