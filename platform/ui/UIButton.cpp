/*
 * Tracks the interaction state of selectable elements, shows it on a graphic, moves the selection
 * between elements and fires button clicks. Events set the hovered, pressed and selected flags,
 * CurrentState reduces them to one state, and ApplyTransition displays it, so a changed flag is
 * not visible until ApplyTransition runs. Enabled elements register in the UISystem's
 * selectables_, the list that directional navigation searches. UIButton handles click and submit
 * itself and passes other events to UISelectable.
 */
#include "platform/ui/UIButton.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UIEvents.h"

namespace platform {

void UISelectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) {
        // Otherwise an element enabled again later could still look pressed. hovered_ stays, since
        // the pointer may still be over it.
        pressed_ = false;
        // A disabled element cannot stay selected: navigation would submit to it.
        if (UIEvents* ev = UIEvents::Current(GetWorld()); ev && ev->Selected() == &Owner()) ev->SetSelected(nullptr);
    }
    ApplyTransition();
}

// The order of the tests is the priority. A press counts only while the pointer is over the
// element: dragging off shows Selected or Normal, and coming back shows Pressed again.
UISelectable::State UISelectable::CurrentState() const {
    if (!interactable_) return State::Disabled;
    if (pressed_ && hovered_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

UIGraphic* UISelectable::TargetGraphic() const {
    if (UIGraphic* g = targetGraphic.Get()) return g;
    return Owner().GetComponent<UIGraphic>();
}

UIImage* UISelectable::TargetImage() const { return dynamic_cast<UIImage*>(TargetGraphic()); }

void UISelectable::Select() {
    // selected_ is not set here; it follows when the Select event reaches OnUIEvent.
    if (UIEvents* ev = UIEvents::Current(GetWorld())) ev->SetSelected(&Owner());
}

void UISelectable::ApplyTransition() {
    UIGraphic* g = TargetGraphic();
    if (g == nullptr) return;
    // An element that is not active and enabled shows Normal, even when interactable_ is false.
    State s = IsActiveAndEnabled() ? CurrentState() : State::Normal;
    if (transition == UITransition::ColorTint) {
        Color c = colors.normalColor;
        switch (s) {
            case State::Normal: c = colors.normalColor; break;
            case State::Highlighted: c = colors.highlightedColor; break;
            case State::Pressed: c = colors.pressedColor; break;
            case State::Selected: c = colors.selectedColor; break;
            case State::Disabled: c = colors.disabledColor; break;
        }
        // The multiplier scales alpha as well: at 2, the default disabled alpha of 0.5019608
        // becomes about 1.004. A NaN or infinite multiplier counts as 1.
        float m = IsFinite(colors.colorMultiplier) ? colors.colorMultiplier : 1.0f;
        g->SetTint({c.r * m, c.g * m, c.b * m, c.a * m});
    } else {
        // Clears the tint that an earlier ColorTint transition may have left.
        g->SetTint(Color::White());
    }
    if (UIImage* img = TargetImage()) {
        std::shared_ptr<const Sprite> swap;
        if (transition == UITransition::SpriteSwap) {
            switch (s) {
                case State::Normal: break;
                case State::Highlighted: swap = spriteState.highlightedSprite; break;
                case State::Pressed: swap = spriteState.pressedSprite; break;
                case State::Selected: swap = spriteState.selectedSprite; break;
                case State::Disabled: swap = spriteState.disabledSprite; break;
            }
        }
        // This runs for every transition. A null swap is passed on too, so it replaces a sprite
        // set for an earlier state.
        img->SetOverrideSprite(std::move(swap));
    }
}

std::uint32_t UISelectable::HandledEvents() const {
    return Bit(UIEventKind::PointerEnter) | Bit(UIEventKind::PointerExit) | Bit(UIEventKind::PointerDown) |
           Bit(UIEventKind::PointerUp) | Bit(UIEventKind::Select) | Bit(UIEventKind::Deselect) | Bit(UIEventKind::Move);
}

void UISelectable::OnUIEvent(UIEventKind kind, const PointerEventData& data) {
    switch (kind) {
        case UIEventKind::PointerEnter: hovered_ = true; break;
        case UIEventKind::PointerExit: hovered_ = false; break;
        case UIEventKind::PointerDown:
            if (!IsInteractable()) return;
            pressed_ = true;
            if (navigation.mode != NavigationMode::None) Select();
            break;
        // A release is accepted even when the element is not interactable, so a press cannot
        // outlast it.
        case UIEventKind::PointerUp: pressed_ = false; break;
        case UIEventKind::Select: selected_ = true; break;
        case UIEventKind::Deselect: selected_ = false; break;
        case UIEventKind::Move:
            if (UISelectable* next = FindSelectable(data.moveDirection)) next->Select();
            break;
        default: return;
    }
    ApplyTransition();
}

UISelectable* UISelectable::FindSelectable(Vec2 direction) const {
    if (!IsFinite(direction) || (direction.x == 0.0f && direction.y == 0.0f)) return nullptr;
    // Ties count as horizontal: (1, 1) is ignored in Vertical mode and follows selectOnRight in
    // Explicit mode.
    const bool horizontal = std::fabs(direction.x) >= std::fabs(direction.y);
    switch (navigation.mode) {
        case NavigationMode::None: return nullptr;
        case NavigationMode::Horizontal:
            if (!horizontal) return nullptr;
            break;
        case NavigationMode::Vertical:
            if (horizontal) return nullptr;
            break;
        case NavigationMode::Explicit: {
            const Handle<UISelectable>& h = horizontal
                                                ? (direction.x > 0 ? navigation.selectOnRight : navigation.selectOnLeft)
                                                : (direction.y > 0 ? navigation.selectOnUp : navigation.selectOnDown);
            UISelectable* s = h.Get();
            // Explicit mode does not fall back to the search below; an empty or non-interactable
            // link ends the move.
            return s && s->IsInteractable() ? s : nullptr;
        }
        case NavigationMode::Automatic: break;
    }
    // Horizontal and Vertical modes only filter the direction asked for. The search itself may
    // still land on an element that lies off that axis.
    UISystem* system = GetWorld().FindSystem<UISystem>();
    if (system == nullptr) return nullptr;
    // Score by how straight ahead and how near: dot(d, v) / |v|^2, the best positive one wins.
    const Vec3 from = Owner().GetComponent<UIRect>() ? Owner().GetComponent<UIRect>()->WorldCenter()
                                                     : Owner().GetTransform().Position();
    // The direction is turned by this element's rotation, so "right" in a tilted menu follows the
    // tilt.
    const Vec3 dir = Owner().GetTransform().Rotation() * Normalize(Vec3{direction.x, direction.y, 0.0f});
    UISelectable* best = nullptr;
    float bestScore = 0.0f;
    for (UISelectable* s : system->Selectables()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == NavigationMode::None) continue;
        const UIRect* r = s->Owner().GetComponent<UIRect>();
        Vec3 v = (r ? r->WorldCenter() : s->Owner().GetTransform().Position()) - from;
        v.z = 0.0f;
        float dot = Dot(dir, v);
        float len2 = Dot(v, v);
        // Skips elements behind or exactly to the side, and any at the same point, which would
        // divide by zero.
        if (dot <= 0.0f || len2 <= 0.0f) continue;
        // Going right, an element at (100, 0) scores 100 / 10000 = 0.01 and one at (60, 30) scores
        // 60 / 4500, about 0.013, so the nearer one wins although it is off the line. Equal scores
        // keep the one listed first.
        float score = dot / len2;
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void UISelectable::OnEnable() {
    GetWorld().GetSystem<UISystem>().selectables_.push_back(this);
    ApplyTransition();
}

void UISelectable::OnDisable() {
    // The list holds raw pointers, so an element has to leave it here or a later search could use
    // one that no longer exists.
    if (UISystem* s = GetWorld().FindSystem<UISystem>()) std::erase(s->selectables_, this);
    hovered_ = false;
    pressed_ = false;
    ApplyTransition();
}

void UIButton::Click() {
    // Code listeners run before the copy below is taken, so a change they make to onClickCalls
    // already applies to this click.
    onClick_.Invoke();
    // A copy: a call may rewire this button (or destroy it, whose fields stay readable until the frame ends).
    const std::vector<UIButtonCall> calls = onClickCalls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const UIButtonCall& call = calls[i];
        const std::string where = Owner().Name() + ": onClick " + std::to_string(i) + " " + call.method;
        SceneObject* target = call.target.Get();
        if (target == nullptr) {
            Log::Error("UI", "<color=red>Missing target</color> [" + where + "]");
            continue;
        }
        // A result of 0 is treated as no component having taken the call; the loop then goes on
        // with the next one.
        if (target->SendEvent(call.method, call.argument) == 0)
            Log::Error("UI", "<color=red>No such method</color> [" + where + " on " + target->Name() + "]");
    }
}

std::uint32_t UIButton::HandledEvents() const {
    // The base bits stay included because OnUIEvent forwards those events to UISelectable, which
    // needs them for its flags.
    return UISelectable::HandledEvents() | Bit(UIEventKind::PointerClick) | Bit(UIEventKind::Submit);
}

void UIButton::OnUIEvent(UIEventKind kind, const PointerEventData& data) {
    if (kind == UIEventKind::PointerClick || kind == UIEventKind::Submit) {
        // A disabled button still takes the click (it does not fall through to what lies below), but
        // calls nobody.
        if (IsInteractable()) Click();
        return;
    }
    UISelectable::OnUIEvent(kind, data);
}

}  // namespace platform
