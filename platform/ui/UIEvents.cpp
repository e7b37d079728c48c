/*
 * Turns each frame's touch, mouse, keyboard and gamepad state into events on scene objects.
 * UISystem::OnInput first delivers releases left by a disabled UIEvents, then updates the canvases
 * so that hit tests see current rectangles, then runs the first enabled UIEvents. That component
 * passes its pointers through ProcessPointer, which raycasts, updates hover and sends press, drag,
 * release, click and scroll events; navigation of the selected object follows. Listeners may
 * destroy or disable objects while this runs, so targets remembered between frames are handles
 * that have to be resolved before use.
 */
#include "platform/ui/UIEvents.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/core/SceneObject.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEventTrigger.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

// ---- Sending ----

bool SendUIEvent(SceneObject& object, UIEventKind kind, const PointerEventData& data, bool evenIfInactive) {
    // Handles first: a handler may destroy or add components while the event goes round.
    std::vector<Handle<Component>> targets;
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        auto* h = dynamic_cast<UIEventHandler*>(c.get());
        if (h == nullptr || (h->HandledEvents() & Bit(kind)) == 0) continue;
        // Checked only while gathering: a handler that an earlier one disables during the send
        // still gets this event, while a destroyed one drops out through its handle.
        if (!evenIfInactive && !c->IsActiveAndEnabled()) continue;
        targets.push_back(c->HandleOf<Component>());
    }
    for (const Handle<Component>& t : targets)
        if (Component* c = t.Get()) dynamic_cast<UIEventHandler*>(c)->OnUIEvent(kind, data);
    // Tells whether a handler matched, even if it was destroyed before its turn came.
    return !targets.empty();
}

SceneObject* FindUIHandler(SceneObject* object, UIEventKind kind) {
    for (SceneObject* o = object; o != nullptr;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
        // A destroyed object ends the search; its parents are not asked.
        if (o->IsDestroyed()) return nullptr;
        for (const auto& c : o->Components()) {
            // A disabled handler does not block the event: the search goes on to the other
            // components and then to the parent.
            if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
            auto* h = dynamic_cast<UIEventHandler*>(c.get());
            if (h != nullptr && (h->HandledEvents() & Bit(kind)) != 0) return o;
        }
    }
    return nullptr;
}

namespace {

// A null from, meaning the pointer hit nothing, finds no target and sends nothing. The object
// found is returned so that a press can remember it.
SceneObject* SendUp(SceneObject* from, UIEventKind kind, const PointerEventData& data) {
    SceneObject* target = FindUIHandler(from, kind);
    if (target != nullptr) SendUIEvent(*target, kind, data);
    return target;
}

/// True for graphics: the three kinds here by exact type, any other kind found out once and remembered.
bool IsGraphic(const Component& c) {
    // Keyed by the type's address, since the answer depends on the type alone. Hit tests ask this
    // for many components, and a lookup replaces the repeated dynamic_cast.
    static std::unordered_map<const TypeInfo*, bool> known;
    const TypeInfo& type = c.Type();
    if (&type == &TypeOf<UIImage>() || &type == &TypeOf<UIText>() || &type == &TypeOf<UIRawImage>()) return true;
    auto it = known.find(&type);
    if (it != known.end()) return it->second;
    bool graphic = dynamic_cast<const UIGraphic*>(&c) != nullptr;
    known.emplace(&type, graphic);
    return graphic;
}

/// Reverse drawing order below node: later children first, children before their parent.
void CollectHits(SceneObject& node, Vec2 screen, const Camera* camera, bool overlay, std::vector<UIGraphic*>& out,
                 bool firstOnly) {
    // An inactive node cuts off its whole subtree, so the graphic check further down needs to look
    // only at the component's own Enabled.
    if (!node.ActiveInHierarchy() || node.IsDestroyed()) return;
    const auto& components = node.Components();
    UIRect* rect = UIRect::Of(node);
    const TypeInfo& maskType = TypeOf<UIMask>();
    for (const auto& c : components) {
        if (&c->Type() == &maskType && c->Enabled() && !c->IsDestroyed()) {
            // Leaving before the children are visited drops this node's own graphics as well as
            // everything below it. An enabled mask on a node without a rectangle hides its subtree
            // too.
            if (rect == nullptr || !rect->HitTest(screen, camera, overlay)) return;
        }
    }
    const auto& kids = node.GetTransform().Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        CollectHits((*it)->Owner(), screen, camera, overlay, out, firstOnly);
        // The walk goes from top to bottom, so the first graphic found is the topmost and the
        // whole recursion can unwind.
        if (firstOnly && !out.empty()) return;
    }
    // Tested only after the children, because a node without a rectangle may still have children
    // that can be hit.
    if (rect == nullptr) return;
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if ((*it)->IsDestroyed() || !IsGraphic(**it)) continue;
        auto* g = static_cast<UIGraphic*>(it->get());
        if (!g->raycastTarget || !g->Enabled()) continue;
        if (rect->HitTest(screen, camera, overlay)) {
            out.push_back(g);
            if (firstOnly) return;
        }
    }
}

}  // namespace

// ---- UIEvents ----

UIEvents* UIEvents::Current(World& world) {
    UISystem* s = world.FindSystem<UISystem>();
    return s ? s->CurrentEvents() : nullptr;
}

std::vector<UIGraphic*> UIEvents::RaycastAll(Vec2 screen) const {
    std::vector<UIGraphic*> out;
    // A NaN or infinite point hits nothing.
    if (!IsFinite(screen)) return out;
    UISystem& system = GetWorld().GetSystem<UISystem>();
    for (UICanvas* c : system.RootCanvasesTopFirst()) {
        Camera* camera = c->HitCamera();
        // A world-space canvas can be hit only through a camera, so without one it is skipped.
        // Overlay canvases go on with a null camera.
        if (c->renderMode == CanvasRenderMode::WorldSpace && camera == nullptr) continue;
        CollectHits(c->Owner(), screen, camera, c->renderMode == CanvasRenderMode::ScreenOverlay, out, false);
    }
    return out;
}

UIGraphic* UIEvents::Raycast(Vec2 screen) const {
    if (!IsFinite(screen)) return nullptr;
    UISystem& system = GetWorld().GetSystem<UISystem>();
    std::vector<UIGraphic*> out;
    for (UICanvas* c : system.RootCanvasesTopFirst()) {
        Camera* camera = c->HitCamera();
        if (c->renderMode == CanvasRenderMode::WorldSpace && camera == nullptr) continue;
        CollectHits(c->Owner(), screen, camera, c->renderMode == CanvasRenderMode::ScreenOverlay, out, true);
        // Canvases come topmost first, so one hit settles the search and lower canvases are not
        // walked.
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

bool UIEvents::IsPointerOverUI(int pointerId) const {
    InputSystem& input = GetWorld().GetSystem<InputSystem>();
    if (pointerId == kMousePointerId) {
        Mouse* m = input.GetMouse();
        return m != nullptr && IsPointOverUI(m->Position());
    }
    Touchscreen* t = input.GetTouchscreen();
    // An id with no current touch finds nothing, and the answer is then false.
    const Touch* touch = t ? t->Find(pointerId) : nullptr;
    return touch != nullptr && IsPointOverUI(touch->position);
}

void UIEvents::SetSelected(SceneObject* object) {
    // A destroyed selection resolves to null, so deselecting after the selected object is gone
    // also stops here.
    if (object == selected_.Get()) return;
    PointerEventData data;
    if (SceneObject* old = selected_.Get()) {
        // Cleared before Deselect is sent, so a listener sees nothing selected, and one that calls
        // SetSelected(nullptr) returns early instead of sending Deselect a second time.
        selected_.Reset();
        SendUIEvent(*old, UIEventKind::Deselect, data, true);
    }
    selected_ = Handle<SceneObject>(object);
    if (object != nullptr) SendUIEvent(*object, UIEventKind::Select, data);
}

// The order of enabling matters: CurrentEvents takes the first active entry of this list.
void UIEvents::OnEnable() { GetWorld().GetSystem<UISystem>().events_.push_back(this); }

void UIEvents::OnDisable() {
    // ReleaseAll clears pointers_, which ProcessPointers is walking with references into it, so
    // while routing runs the release is only noted and Process carries it out afterwards.
    if (processing_)
        releasePending_ = true;  // a listener turned the event system off mid-routing
    else
        ReleaseAll();
    if (UISystem* s = GetWorld().FindSystem<UISystem>()) std::erase(s->events_, this);
}

void UIEvents::OnStart() {
    // A selection made before the start is kept.
    if (SceneObject* first = firstSelected.Get(); first && !selected_.Get()) SetSelected(first);
}

PointerEventData UIEvents::Data(const Pointer& p, Vec2 delta) const {
    PointerEventData d;
    d.pointerId = p.id;
    d.position = p.position;
    d.delta = delta;
    d.pressPosition = p.pressPosition;
    d.dragging = p.dragging;
    d.pressTarget = p.pressTarget;
    // UpdateHover stores the hit object first and its parents after it, so the front entry is the
    // hovered object itself.
    d.hovered = p.entered.empty() ? Handle<SceneObject>{} : p.entered.front();
    return d;
}

// Compares the old and new chains from the hit object up to the top. Moving from button A to its
// sibling B in one panel changes {A, panel} to {B, panel}: A gets PointerExit, B gets
// PointerEnter, and the panel hears nothing.
void UIEvents::UpdateHover(Pointer& p, SceneObject* hit, const PointerEventData& data) {
    std::vector<Handle<SceneObject>> chain;
    for (SceneObject* o = hit; o != nullptr;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr)
        chain.push_back(o->GetHandle());
    auto contains = [](const std::vector<Handle<SceneObject>>& v, const Handle<SceneObject>& h) {
        return std::find(v.begin(), v.end(), h) != v.end();
    };
    std::vector<Handle<SceneObject>> old = std::move(p.entered);
    p.entered = chain;
    // Exits run from child to parent and reach hidden objects too; the enters below run from
    // parent to child and reach active handlers only.
    for (const Handle<SceneObject>& h : old)
        if (SceneObject* o = h.Get(); o && !contains(chain, h)) SendUIEvent(*o, UIEventKind::PointerExit, data, true);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (SceneObject* o = it->Get(); o && !contains(old, *it)) SendUIEvent(*o, UIEventKind::PointerEnter, data);
}

void UIEvents::ProcessPointer(Pointer& p, Vec2 position, Vec2 delta, bool pressed, bool released, bool cancelled,
                              Vec2 scroll) {
    // The steps run in the order hover, press, drag, release, scroll, so a press and release
    // within one frame still give a PointerDown, a PointerUp and possibly a click from a single
    // call, with no drag between them.
    p.position = position;
    UIGraphic* hitGraphic = Raycast(position);
    SceneObject* hit = hitGraphic ? &hitGraphic->Owner() : nullptr;
    PointerEventData data = Data(p, delta);
    // Data filled this from last frame's hover chain; the fresh hit replaces it.
    data.hovered = hit ? hit->GetHandle() : Handle<SceneObject>{};

    // Hover: a finger hovers only while it touches.
    bool touch = p.id != kMousePointerId;
    UpdateHover(p, (touch && !p.down && !pressed) ? nullptr : hit, data);

    if (pressed) {
        p.down = true;
        p.dragging = false;
        p.pressPosition = position;
        data.pressPosition = position;
        // Selection follows the press: a press on something that cannot be selected clears it.
        SceneObject* selectable = nullptr;
        for (SceneObject* o = hit; o != nullptr;
             o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr)
            if (auto* s = o->GetComponent<UISelectable>(); s && s->IsActiveAndEnabled()) {
                selectable = o;
                break;
            }
        // This only ever clears the selection. Pressing the object that is already selected leaves
        // it alone, so it gets no Deselect.
        if (selectable == nullptr || selectable != Selected()) SetSelected(nullptr);
        SceneObject* down = SendUp(hit, UIEventKind::PointerDown, data);
        SceneObject* click = FindUIHandler(hit, UIEventKind::PointerClick);
        // When nothing takes the pointer-down, the click handler becomes the press target, so it
        // is still the object told of the release.
        p.pressTarget = Handle<SceneObject>(down ? down : click);
        p.clickTarget = Handle<SceneObject>(click);
        // Fixed at the press, so the drag stays with this object when the pointer leaves it.
        SceneObject* drag = FindUIHandler(hit, UIEventKind::Drag);
        p.dragTarget = Handle<SceneObject>(drag);
        p.dragThreshold = std::max(0.0f, dragThreshold);
        // One handler on the drag object that declines the threshold sets it to 0, and BeginDrag
        // then goes out in the same frame as the press.
        if (drag != nullptr)
            for (const auto& c : drag->Components())
                if (auto* h = dynamic_cast<UIEventHandler*>(c.get()); h && !h->UseDragThreshold())
                    p.dragThreshold = 0.0f;
        data.pressTarget = p.pressTarget;
    }

    if (p.down && !released) {
        if (SceneObject* drag = p.dragTarget.Get()) {
            // With a threshold of 10, a press at (100, 100) starts dragging at (106, 108), which
            // is exactly 10 pixels away.
            if (!p.dragging && Distance(position, p.pressPosition) >= p.dragThreshold) {
                p.dragging = true;
                data.dragging = true;
                SendUIEvent(*drag, UIEventKind::BeginDrag, data);
            }
            // Can follow BeginDrag in the same frame. A pointer that holds still sends no Drag.
            if (p.dragging && (delta.x != 0.0f || delta.y != 0.0f)) SendUIEvent(*drag, UIEventKind::Drag, data);
        }
    }

    // A release without a recorded press is ignored. Otherwise the order is PointerUp,
    // PointerClick, EndDrag, and the pointer's state is cleared only after all three.
    if (released && p.down) {
        // The pressed object hears of the release even if it was hidden meanwhile.
        if (SceneObject* target = p.pressTarget.Get()) SendUIEvent(*target, UIEventKind::PointerUp, data, true);
        if (!cancelled) {
            // Resolved after PointerUp, whose listeners may have destroyed or hidden the object.
            // The release may be over another child of it, as long as the search upward ends at
            // the same click handler.
            SceneObject* click = p.clickTarget.Get();
            if (click != nullptr && click->ActiveInHierarchy() &&
                FindUIHandler(hit, UIEventKind::PointerClick) == click) {
                data.clickCount = 1;
                SendUIEvent(*click, UIEventKind::PointerClick, data);
            }
        }
        if (p.dragging)
            if (SceneObject* drag = p.dragTarget.Get()) SendUIEvent(*drag, UIEventKind::EndDrag, data, true);
        p.down = false;
        p.dragging = false;
        p.pressTarget.Reset();
        p.clickTarget.Reset();
        p.dragTarget.Reset();
        // A lifted finger no longer hovers, so every object it had entered gets its exit now.
        if (touch) UpdateHover(p, nullptr, data);
    }

    if (scroll.x != 0.0f || scroll.y != 0.0f) {
        data.scrollDelta = scroll;
        // Scroll goes to what lies under the pointer now, not to the pressed object.
        SendUp(hit, UIEventKind::Scroll, data);
    }
}

void UIEvents::ReleaseAll() {
    // Handed to the UI system, which sends them at the next input phase: a press must not stay stuck
    // when the event system goes away, but nothing is sent while the world itself is being torn down.
    UISystem* system = GetWorld().FindSystem<UISystem>();
    // A finger in the middle of a drag leaves a PointerUp, an EndDrag and one PointerExit for each
    // object it had entered. They are kept as handles, so targets destroyed before the next input
    // phase are skipped.
    for (Pointer& p : pointers_) {
        if (system == nullptr) break;
        if (p.down && !p.pressTarget.Empty()) system->orphans_.push_back({UIEventKind::PointerUp, p.pressTarget, p.id});
        if (p.dragging && !p.dragTarget.Empty()) system->orphans_.push_back({UIEventKind::EndDrag, p.dragTarget, p.id});
        for (const Handle<SceneObject>& h : p.entered) system->orphans_.push_back({UIEventKind::PointerExit, h, p.id});
    }
    pointers_.clear();
}

void UIEvents::Process() {
    processing_ = true;
    ProcessPointers();
    processing_ = false;
    if (releasePending_) {
        releasePending_ = false;
        ReleaseAll();
        // The component was disabled during routing, so navigation is skipped for this frame.
        return;
    }
    ProcessNavigation();
}

void UIEvents::ProcessPointers() {
    InputSystem& input = GetWorld().GetSystem<InputSystem>();
    // Finds the pointer with this id or adds a new one. Adding can move the vector's storage, so a
    // returned reference must not be kept across another call.
    auto pointer = [&](int id) -> Pointer& {
        for (Pointer& p : pointers_)
            if (p.id == id) return p;
        pointers_.push_back(Pointer{});
        pointers_.back().id = id;
        return pointers_.back();
    };
    // Marks and sweeps: pointers still unseen after the devices are read get a cancelled release
    // and are erased.
    for (Pointer& p : pointers_) p.seen = false;

    const std::vector<Touch>& touches = input.Touches();
    for (const Touch& t : touches) {
        Pointer& p = pointer(t.id);
        p.seen = true;
        bool began = t.phase == TouchPhase::Began;
        bool ended = t.Ending();
        // A finger whose press went unseen (the event system was enabled mid-touch) starts here.
        ProcessPointer(p, t.position, t.delta, began || (!p.down && !ended), ended, t.phase == TouchPhase::Cancelled,
                       Vec2{0.0f});
    }
    if (touches.empty()) {
        if (Mouse* m = input.GetMouse()) {
            Pointer& p = pointer(kMousePointerId);
            p.seen = true;
            // A button that is no longer held counts as released even if its release was not
            // reported in this frame, so the press cannot stay down.
            ProcessPointer(p, m->Position(), m->Delta(), m->Pressed(MouseButton::Left),
                           m->Released(MouseButton::Left) || (p.down && !m->Held(MouseButton::Left)), false,
                           m->Scroll());
        }
    } else {
        // Marking the mouse as seen keeps the sweep below from cancelling its press while it
        // waits.
        for (Pointer& p : pointers_)
            if (p.id == kMousePointerId) p.seen = true;  // the mouse waits while fingers are down
    }
    // Pointers that vanished (device removed) are released as cancelled.
    for (Pointer& p : pointers_)
        if (!p.seen) ProcessPointer(p, p.position, Vec2{0.0f}, false, true, true, Vec2{0.0f});
    std::erase_if(pointers_, [](const Pointer& p) { return !p.seen; });
    // Lifted fingers are dropped here, while the mouse pointer stays so that its hover chain
    // carries over to the next frame.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id != kMousePointerId && !p.down; });
}

void UIEvents::ProcessNavigation() {
    if (!sendNavigationEvents) return;
    InputSystem& input = GetWorld().GetSystem<InputSystem>();
    Keyboard* kb = input.GetKeyboard();
    Gamepad* pad = input.CurrentGamepad();
    SceneObject* selected = Selected();
    // A selection that has been hidden is dropped before any input can reach it.
    if (selected != nullptr && !selected->ActiveInHierarchy()) {
        SetSelected(nullptr);
        selected = nullptr;
    }

    Vec2 raw{0.0f};
    if (kb) {
        // Opposite arrows held together cancel out, and keyboard, d-pad and stick add up.
        raw.x += (kb->Held(Key::RightArrow) ? 1.0f : 0.0f) - (kb->Held(Key::LeftArrow) ? 1.0f : 0.0f);
        raw.y += (kb->Held(Key::UpArrow) ? 1.0f : 0.0f) - (kb->Held(Key::DownArrow) ? 1.0f : 0.0f);
    }
    if (pad) {
        raw += pad->Dpad();
        Vec2 s = pad->LeftStick();
        // The dead zone applies to each axis alone: at 0.5, a stick at (0.4, 0.7) adds only 0.7 to
        // y.
        if (std::fabs(s.x) >= moveDeadZone) raw.x += s.x;
        if (std::fabs(s.y) >= moveDeadZone) raw.y += s.y;
    }
    // One axis at a time, the stronger one.
    Vec2 move{0.0f};
    // A tie goes to the vertical axis, so (1, 1) moves up. The result is a full step of 1 or -1
    // however far the stick leans.
    if (std::fabs(raw.x) > std::fabs(raw.y))
        move.x = raw.x > 0 ? 1.0f : -1.0f;
    else if (raw.y != 0.0f)
        move.y = raw.y > 0 ? 1.0f : -1.0f;

    const double now = GetWorld().GetTime().unscaledTime;
    bool fire = false;
    if (move != Vec2{0.0f}) {
        // A new direction fires at once and restarts the delay. With the defaults, a direction
        // held from 10.0 s moves at about 10.0, 10.5, 10.6 and 10.7, at most once per frame.
        if (move != lastMove_) {
            fire = true;
            nextRepeat_ = now + repeatDelay;
        } else if (now + 1e-9 >= nextRepeat_) {
            fire = true;
            // Even a repeat rate of 0 waits at least 0.01 seconds.
            nextRepeat_ = now + std::max(0.01f, repeatRate);
        }
    }
    // Stored when zero as well, so letting go and pressing the same direction again counts as new.
    // It comes before the return for an empty selection, so the held direction is tracked then
    // too.
    lastMove_ = move;

    bool submit = (kb && (kb->Pressed(Key::Return) || kb->Pressed(Key::KeypadEnter))) ||
                  (pad && pad->Pressed(GamepadButton::South));
    bool cancel = (kb && kb->Pressed(Key::Escape)) || (pad && pad->Pressed(GamepadButton::East));
    if (selected == nullptr) return;

    PointerEventData data;
    if (fire) {
        data.moveDirection = move;
        SendUIEvent(*selected, UIEventKind::Move, data);
    }
    // The selection is read again before each send, because a Move listener may have changed it:
    // Submit then goes to the newly selected object, and Cancel likewise follows any change made
    // by Submit.
    if (SceneObject* s = Selected(); s && submit) SendUIEvent(*s, UIEventKind::Submit, data);
    if (SceneObject* s = Selected(); s && cancel) SendUIEvent(*s, UIEventKind::Cancel, data);
}

// ---- UISystem ----

UISystem::UISystem(World& world) : WorldSystem(world) { world.GetSystem<InputSystem>(); }

void UISystem::OnInput() {
    // Taken out of the member first, so releases that listeners add during the loop wait for the
    // next input phase and do not disturb the walk.
    std::vector<Orphan> orphans = std::move(orphans_);
    orphans_.clear();
    for (const Orphan& o : orphans) {
        PointerEventData data;
        data.pointerId = o.pointerId;
        if (SceneObject* target = o.target.Get()) SendUIEvent(*target, o.kind, data, true);
    }
    // Runs before Process, so the raycasts use rectangles that include changes made by the release
    // listeners above.
    UpdateCanvases();
    if (UIEvents* ev = CurrentEvents()) ev->Process();
}

void UISystem::OnAfterLateUpdate(float) {
    // For drawing, after the late updates; without a window nothing is drawn, and the input-phase pass
    // plus the setters (which place at once) keep hit tests and queries right.
    if (Display* d = GetWorld().FindSystem<Display>(); d && d->HasWindow()) UpdateCanvases();
}

void UISystem::UpdateCanvases() {
    // Taken out of the member for the pass (a pass started inside it gets a list of its own) and put back for
    // its capacity: the pass runs every frame.
    std::vector<Handle<UICanvas>> roots;
    roots.swap(rootsScratch_);
    roots.clear();
    // The roots are collected as handles before any rebuild starts, so canvases_ is not being
    // walked if a rebuild changes it, and a canvas destroyed meanwhile is skipped.
    for (UICanvas* c : canvases_)
        if (c->IsRoot()) roots.push_back(c->HandleOf<UICanvas>());
    for (const Handle<UICanvas>& h : roots)
        if (UICanvas* c = h.Get())
            if (UIRect* r = c->Owner().GetComponent<UIRect>()) UILayoutGroup::ForceRebuild(*r);
    rootsScratch_.swap(roots);
}

std::vector<UICanvas*> UISystem::RootCanvasesTopFirst() const {
    std::vector<UICanvas*> out;
    for (UICanvas* c : canvases_)
        if (c->IsRoot() && c->IsActiveAndEnabled()) out.push_back(c);
    // The sort must be stable to keep this order. Enabled as A (order 0), B (5), C (0), the list
    // reverses to C, B, A and sorts to B, C, A.
    std::reverse(out.begin(), out.end());  // later enabled on top among equals
    std::stable_sort(out.begin(), out.end(), [](UICanvas* a, UICanvas* b) { return a->sortOrder > b->sortOrder; });
    return out;
}

UIEvents* UISystem::CurrentEvents() const {
    for (UIEvents* e : events_)
        if (e->IsActiveAndEnabled()) return e;
    return nullptr;
}

void UISystem::AddCanvas(UICanvas* c) {
    // Adding a canvas twice keeps a single entry, so it is not rebuilt or hit-tested twice.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UISystem::RemoveCanvas(UICanvas* c) { std::erase(canvases_, c); }

// The results are dropped and the calls are made for their effect alone, so a component type
// missing from this list is not registered by this function.
void RegisterUITypes() {
    TypeOf<UIRect>();
    TypeOf<UICanvas>();
    TypeOf<UIGraphic>();
    TypeOf<UIText>();
    TypeOf<UIImage>();
    TypeOf<UIRawImage>();
    TypeOf<UIMask>();
    TypeOf<UIOutline>();
    TypeOf<UISelectable>();
    TypeOf<UIButton>();
    TypeOf<UIEventTrigger>();
    TypeOf<UIScrollView>();
    TypeOf<UILayoutGroup>();
    TypeOf<UILayoutIgnore>();
    TypeOf<UIHorizontalLayout>();
    TypeOf<UIVerticalLayout>();
    TypeOf<UIGridLayout>();
    TypeOf<UIEvents>();
}

}  // namespace platform
