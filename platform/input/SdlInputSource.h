#pragma once
// Real input devices through SDL2: keyboard and mouse of the window, touchscreens and game controllers.
//
// Poll takes only input events from SDL's queue (keys, mouse, fingers, controllers), leaving window and
// quit events for the window code. Keys are read by their position on the keyboard (scancodes), so the
// bindings do not move with the keyboard layout. Mouse and finger positions are turned into pixels from
// the lower-left corner of the screen. Mouse events that SDL makes up from touches are dropped while the
// input system's touch-to-mouse emulation is off. Controllers use SDL's controller mapping; their buttons
// get the raw numbers of InputTypes.h. SDL headers stay inside the .cpp.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/input/InputScript.h"

namespace platform {

class World;

class SdlInputSource final : public InputSource {
public:
    static constexpr int kKeyboardId = 1;
    static constexpr int kMouseId = 2;
    static constexpr int kTouchscreenId = 3;
    /// Controllers get ids from here on (plus SDL's joystick instance id).
    static constexpr int kFirstControllerId = 100;

    /// Initialises SDL's event and game-controller subsystems (the window code owns video).
    explicit SdlInputSource(World& world);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    /// False when SDL could not be initialised (then Poll delivers nothing).
    bool Ok() const { return ok_; }
    void Poll(long long frame, std::vector<InputEvent>& out) override;
    /// Translates one SDL event (a const SDL_Event*) into input events. Used by Poll; tests and window
    /// code that pumps events itself can call it directly.
    void Translate(const void* sdlEvent, std::vector<InputEvent>& out);
    /// For a window that pumps SDL's queue itself (its event hook): translates the event now and delivers
    /// it at the next Poll, before what is still queued. With mouse or keyboard false, presses, moves and
    /// wheel turns of that device are dropped (the debug overlay has them); releases always pass, so
    /// nothing stays held.
    void Feed(const void* sdlEvent, bool mouse = true, bool keyboard = true);
    /// With on, the left mouse button and the mouse's moves while it is held are one finger on the
    /// touchscreen (so the touch controls can be played with a mouse) and the mouse itself reports no
    /// pointer moves or left presses; its other buttons and the wheel stay the mouse's.
    void SetMouseActsAsFinger(bool on) { mouseFinger_ = on; }

private:
    int TouchId(std::int64_t finger, bool allocate);
    void EnsurePointerDevices(std::vector<InputEvent>& out);
    void EnsureTouchscreen(std::vector<InputEvent>& out);
    /// The mouse as a finger: a touch of phase at pos.
    void MouseTouch(TouchPhase phase, Vec2 pos, std::vector<InputEvent>& out);

    World& world_;
    bool ok_ = false;
    bool keyboardAndMouseAdded_ = false;
    bool touchAdded_ = false;
    bool mouseFinger_ = false;
    bool mouseFingerDown_ = false;
    std::map<std::int64_t, int> fingers_;  ///< SDL finger id -> touch id (lowest free, like phones do)
    std::map<int, void*> controllers_;     ///< device id -> SDL_GameController*
    std::vector<InputEvent> fed_;          ///< from Feed, delivered at the next Poll
};

}  // namespace platform
