#include "platform/ui/UIRect.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/ui/UICanvas.h"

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
    return anchoredPosition_ + (Vec2{lp.x, lp.y} - lastWritten_);
}

void UIRect::SetAnchorMin(Vec2 v) {
    if (!Check(v, "anchorMin")) return;
    anchorMin_ = v;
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
    UpdateLayout();
    anchoredPosition_ = v;
    Sync();
}

Vec2 UIRect::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
Vec2 UIRect::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (Vec2{1.0f} - pivot_); }

void UIRect::SetOffsetMin(Vec2 v) {
    if (!Check(v, "offsetMin")) return;
    Vec2 offset = v - OffsetMin();
    UpdateLayout();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (Vec2{1.0f} - pivot_);
    UpdateTree();
}

void UIRect::SetOffsetMax(Vec2 v) {
    if (!Check(v, "offsetMax")) return;
    Vec2 offset = v - OffsetMax();
    UpdateLayout();
    sizeDelta_ += offset;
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
    sizeDelta_[i] = size - parent[i] * (anchorMax_[i] - anchorMin_[i]);
    UpdateLayout();
    UpdateTree();
}

UIRect* UIRect::ParentRect() const {
    Transform* p = Owner().GetTransform().Parent();
    return p ? p->Owner().GetComponent<UIRect>() : nullptr;
}

UICanvas* UIRect::Canvas() const { return Owner().GetComponentInParent<UICanvas>(); }

UICanvas* UIRect::RootCanvas() const {
    UICanvas* root = nullptr;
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
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void UIRect::Sync() {
    if (UICanvas* own = Owner().GetComponent<UICanvas>(); own != nullptr && own->DrivesRect()) {
        own->PlaceOnScreen();
        written_ = false;
        return;
    }
    Transform& t = Owner().GetTransform();
    Vec3 lp = t.LocalPosition();
    if (written_ && (lp.x != lastWritten_.x || lp.y != lastWritten_.y)) anchoredPosition_ += Vec2{lp.x, lp.y} - lastWritten_;
    Vec2 target = anchoredPosition_;
    if (UIRect* p = ParentRect()) {
        UILocalRect pr = p->Rect();
        Vec2 reference = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
        target += pr.Min() + pr.Size() * reference;
    }
    if (lp.x != target.x || lp.y != target.y) t.SetLocalPosition({target.x, target.y, lp.z});
    lastWritten_ = target;
    written_ = true;
}

void UIRect::UpdateLayout() const {
    // Top-down along the chain of rectangles, so that every parent is placed before its child.
    std::vector<UIRect*> chain;
    for (UIRect* r = const_cast<UIRect*>(this); r != nullptr; r = r->ParentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
}

void UIRect::SyncChildren() {
    std::vector<Transform*> stack(Owner().GetTransform().Children().rbegin(), Owner().GetTransform().Children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (UIRect* r = t->Owner().GetComponent<UIRect>()) {
            r->UpdateTree();
            continue;
        }
        // An object without a rectangle in between: the rectangles below it are placed freely.
        for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it) stack.push_back(*it);
    }
}

void UIRect::UpdateTree() {
    Sync();
    SyncChildren();
}

std::array<Vec3, 4> UIRect::WorldCorners() const {
    UpdateLayout();
    UILocalRect r = Rect();
    const Transform& t = Owner().GetTransform();
    return {t.TransformPoint({r.XMin(), r.YMin(), 0.0f}), t.TransformPoint({r.XMin(), r.YMax(), 0.0f}),
            t.TransformPoint({r.XMax(), r.YMax(), 0.0f}), t.TransformPoint({r.XMax(), r.YMin(), 0.0f})};
}

Vec3 UIRect::WorldCenter() const {
    UpdateLayout();
    Vec2 c = Rect().Center();
    return Owner().GetTransform().TransformPoint({c.x, c.y, 0.0f});
}

bool UIRect::ContainsScreenPoint(Vec2 screen, const Camera* camera) const {
    if (!IsFinite(screen)) return false;
    UpdateLayout();
    const Transform& t = Owner().GetTransform();
    UICanvas* root = RootCanvas();
    bool overlay = root == nullptr || root->renderMode == CanvasRenderMode::ScreenOverlay;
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
    Vec3 normal = t.Rotation() * kVec3Forward;
    float denom = Dot(normal, dir);
    if (std::fabs(denom) < 1e-6f) return false;  // seen edge-on
    float along = Dot(normal, t.Position() - origin) / denom;
    if (!overlay && along < 0.0f) return false;  // behind the camera
    Vec3 local = t.InverseTransformPoint(origin + dir * along);
    return Rect().Contains({local.x, local.y});
}

}  // namespace platform
