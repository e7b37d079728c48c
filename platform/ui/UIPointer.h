#pragma once
// Events the UI event system sends to components: pointer (mouse or finger) events, selection and
// navigation. A component takes part by also deriving from UIEventHandler and saying which kinds it
// handles; the event system sends each event to the first object, from the one under the pointer up
// through its parents, that has a handler for that kind.

#include <cstdint>

#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace platform {

class SceneObject;

enum class UIEventKind : std::uint8_t {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
    Select,
    Deselect,
    Move,
    Submit,
    Cancel,
};

constexpr std::uint32_t Bit(UIEventKind k) { return 1u << static_cast<unsigned>(k); }
inline constexpr std::uint32_t kAllPointerEvents =
    Bit(UIEventKind::PointerEnter) | Bit(UIEventKind::PointerExit) | Bit(UIEventKind::PointerDown) |
    Bit(UIEventKind::PointerUp) | Bit(UIEventKind::PointerClick) | Bit(UIEventKind::BeginDrag) |
    Bit(UIEventKind::Drag) | Bit(UIEventKind::EndDrag) | Bit(UIEventKind::Scroll);

/// The mouse's pointer id; fingers use their touch ids (0 and up).
inline constexpr int kMousePointerId = -1;

/// What one pointer is doing, as handed to handlers. Positions in screen pixels.
struct PointerEventData {
    int pointerId = kMousePointerId;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};          ///< movement this frame
    Vec2 pressPosition{0.0f};  ///< where the press began
    Vec2 scrollDelta{0.0f};
    int clickCount = 0;
    bool dragging = false;
    /// Move events: the direction (-1, 0 or 1 per axis, one axis at a time).
    Vec2 moveDirection{0.0f};
    Handle<SceneObject> pressTarget;  ///< the object that received the pointer-down
    Handle<SceneObject> hovered;      ///< the object under the pointer
};

class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;
    /// Bits of the UIEventKind values this handler takes.
    virtual std::uint32_t HandledEvents() const = 0;
    virtual void OnUIEvent(UIEventKind kind, const PointerEventData& data) = 0;
    /// False makes a press drag at once, without the event system's drag threshold (sticks).
    virtual bool UseDragThreshold() const { return true; }
};

}  // namespace platform
