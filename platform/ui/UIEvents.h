#pragma once
// The UI event system: which UI element is under a pointer, routing of mouse and touch input to buttons,
// triggers, scroll views and sticks, the selected element, and keyboard / gamepad navigation with submit
// and cancel.
//
// A scene has one UIEvents component (the "EventSystem" object); without one, pointers reach no UI. Its
// work runs in the input phase, right after the devices are sampled, so listeners run before the frame's
// updates. Routing rules:
//   - Hit test: canvases in descending sort order; inside a canvas the element drawn last (later
//     siblings, children over parents) is hit first; a mask hides the parts of its children outside its
//     rectangle; only graphics with raycastTarget on active objects count.
//   - Each event goes to the first object, from the hit one up through its parents, with an enabled
//     handler of that kind.
//   - Pointer-up goes to the object that got the pointer-down, even if it was hidden or disabled since, so
//     hold buttons never stick. A click needs the release over the same object, and is not sent for a
//     cancelled touch.
//   - While fingers are on the screen the mouse is ignored (touch-emulated mouse events would double).
//   - Navigation: arrows, d-pad or left stick move the selection (with repeat), Return / gamepad south
//     submit, Escape / gamepad east cancel; nothing happens while nothing is selected.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/UIPointer.h"

namespace platform {

class UICanvas;
class UIGraphic;
class UISelectable;
class UILayoutGroup;

class UIEvents final : public Component {
    PLATFORM_COMPONENT(UIEvents)

    bool sendNavigationEvents = true;
    float dragThreshold = 10.0f;  ///< pixels a press must travel before it drags. [Limit: >= 0]
    float repeatDelay = 0.5f;     ///< seconds (unscaled) before a held direction repeats
    float repeatRate = 0.1f;      ///< seconds (unscaled) between repeats
    float moveDeadZone = 0.5f;    ///< stick deflection that counts as a direction
    Handle<SceneObject> firstSelected;

    static void Describe(auto& f) {
        f.Field("sendNavigationEvents", &UIEvents::sendNavigationEvents)
            .Field("dragThreshold", &UIEvents::dragThreshold)
            .AtLeast(0)
            .Field("repeatDelay", &UIEvents::repeatDelay)
            .AtLeast(0)
            .Field("repeatRate", &UIEvents::repeatRate)
            .AtLeast(0)
            .Field("moveDeadZone", &UIEvents::moveDeadZone)
            .Range(0, 1)
            .Field("firstSelected", &UIEvents::firstSelected)
            .SingleInstance();
    }

    /// The world's enabled event system, or null.
    static UIEvents* Current(World& world);

    // ---- Hit tests (screen pixels) ----
    /// The topmost raycast-target graphic at the point, or null.
    UIGraphic* Raycast(Vec2 screen) const;
    /// Every raycast-target graphic at the point, topmost first.
    std::vector<UIGraphic*> RaycastAll(Vec2 screen) const;
    bool IsPointOverUI(Vec2 screen) const { return Raycast(screen) != nullptr; }
    /// Whether the mouse (kMousePointerId) or the finger with that touch id is over a UI element now.
    bool IsPointerOverUI(int pointerId = kMousePointerId) const;

    // ---- Selection ----
    SceneObject* Selected() const { return selected_.Get(); }
    /// Selects object (null deselects); its selectables get Select, the previous one Deselect.
    void SetSelected(SceneObject* object);

    /// One frame of routing; called by the UI system in the input phase.
    void Process();

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    struct Pointer {
        int id = kMousePointerId;
        Vec2 position{0.0f};
        Vec2 pressPosition{0.0f};
        bool down = false;
        bool dragging = false;
        bool seen = false;
        float dragThreshold = 0.0f;
        Handle<SceneObject> pressTarget, clickTarget, dragTarget;
        std::vector<Handle<SceneObject>> entered;  ///< hovered object and its parents
    };
    void ProcessPointer(Pointer& p, Vec2 position, Vec2 delta, bool pressed, bool released, bool cancelled,
                        Vec2 scroll);
    void UpdateHover(Pointer& p, SceneObject* hit, const PointerEventData& data);
    void ProcessPointers();
    void ProcessNavigation();
    void ReleaseAll();
    PointerEventData Data(const Pointer& p, Vec2 delta) const;

    Handle<SceneObject> selected_;
    std::vector<Pointer> pointers_;
    Vec2 lastMove_{0.0f};
    bool processing_ = false;
    bool releasePending_ = false;
    double nextRepeat_ = 0.0;
};

/// Sends an event to the enabled handlers of kind on object. With evenIfInactive, handlers on hidden or
/// disabled objects get it too (pointer-up to the pressed object). Returns true when one took it.
bool SendUIEvent(SceneObject& object, UIEventKind kind, const PointerEventData& data, bool evenIfInactive = false);
/// The first object from object up through its parents with an enabled handler of kind, or null.
SceneObject* FindUIHandler(SceneObject* object, UIEventKind kind);

/// Keeps the world's canvases, selectables and event systems, brings layouts up to date and runs the
/// event system once a frame, right after input sampling.
class UISystem final : public WorldSystem {
public:
    explicit UISystem(World& world);
    SystemOrder Order() const override { return SystemOrder::UI; }
    void OnInput() override;
    void OnAfterLateUpdate(float deltaTime) override;

    /// Layout groups, then rectangles, of every canvas tree.
    void UpdateCanvases();
    /// Root canvases, topmost (highest sort order, then the one enabled last) first.
    std::vector<UICanvas*> RootCanvasesTopFirst() const;
    const std::vector<UISelectable*>& Selectables() const { return selectables_; }
    UIEvents* CurrentEvents() const;

private:
    friend class UICanvas;
    friend class UISelectable;
    friend class UIEvents;
    void AddCanvas(UICanvas* c);
    void RemoveCanvas(UICanvas* c);
    /// Releases left by an event system that was turned off mid-press; sent at the next input phase.
    struct Orphan {
        UIEventKind kind;
        Handle<SceneObject> target;
        int pointerId;
    };
    std::vector<Orphan> orphans_;
    std::vector<UICanvas*> canvases_;
    std::vector<Handle<UICanvas>> rootsScratch_;  ///< UpdateCanvases' list, kept for its capacity
    std::vector<UISelectable*> selectables_;
    std::vector<UIEvents*> events_;
};

/// Registers the component types of the UI service.
void RegisterUITypes();

}  // namespace platform
