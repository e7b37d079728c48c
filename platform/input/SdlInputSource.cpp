/*
 * Collects SDL2 keyboard, mouse, touch and controller events and turns them into the platform's
 * InputEvents. Poll gathers them once per call: newly found devices first, then what Feed stored,
 * then SDL's own queue, with Translate doing the conversion on both paths. The maps of fingers and
 * open controllers last between calls, so that later events of a finger or pad keep the same id. A
 * device's Added event has to come before its first input, which the two Ensure methods see to for
 * the keyboard, mouse and touchscreen.
 */
#include "platform/input/SdlInputSource.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"

namespace platform {

namespace {

// Letters, digits 1-9 and F1-F12 run without gaps in both enums, so an offset is enough:
// SDL_SCANCODE_C is 2 past A, and Key::A + 2 is Key::C. Reordering those runs in Key would break
// this without a compile error.
Key KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9 while Key has Digit0 before Digit1, so 0 can't be part of this range
    // and gets its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_UP: return Key::UpArrow;
        case SDL_SCANCODE_DOWN: return Key::DownArrow;
        case SDL_SCANCODE_LEFT: return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT: return Key::RightArrow;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_RCTRL: return Key::RightControl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_GRAVE: return Key::Backquote;
        case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
        case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
        case SDL_SCANCODE_PAUSE: return Key::Pause;
        // Key::None tells Translate to drop the event.
        default: return Key::None;
    }
}

// Gives the raw button number, or -1 for a button with no number here. SDL's order differs from
// GamepadButton's, with Back and Guide ahead of the shoulders for example, so the values can't
// just be cast.
int RawButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(GamepadButton::South);
        case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(GamepadButton::East);
        case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(GamepadButton::West);
        case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(GamepadButton::North);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(GamepadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(GamepadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(GamepadButton::Select);
        case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(GamepadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(GamepadButton::LeftStickPress);
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(GamepadButton::RightStickPress);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(GamepadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(GamepadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(GamepadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(GamepadButton::DpadRight);
        // From here on the numbers lie beyond the named buttons, which end at 15.
        case SDL_CONTROLLER_BUTTON_GUIDE: return 16;
        case SDL_CONTROLLER_BUTTON_MISC1: return 17;
        case SDL_CONTROLLER_BUTTON_PADDLE1: return 18;
        case SDL_CONTROLLER_BUTTON_PADDLE2: return 19;
        default: return -1;
    }
}

// A Sint16 reaches further below zero than above it, so each side has its own divisor: -32768
// gives exactly -1, 32767 exactly 1, and 0 stays 0.
float AxisValue(Sint16 v) { return v < 0 ? static_cast<float>(v) / 32768.0f : static_cast<float>(v) / 32767.0f; }

}  // namespace

// A failure is logged and kept in ok_ rather than thrown; Poll and Feed then return at once.
SdlInputSource::SdlInputSource(World& world) : world_(world) {
    ok_ = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    if (!ok_) Log::Error("Input", std::string("<color=red>SDL input unavailable</color> [") + SDL_GetError() + "]");
}

// Controllers are closed before their subsystem shuts down. SDL counts subsystem initialisations,
// so the quit is made only if the constructor's init succeeded and leaves other users of SDL
// running.
SdlInputSource::~SdlInputSource() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (ok_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// Called on every Poll and Feed because video may start, or a touch device appear, after this
// object is built. The flags make sure each device is announced once.
void SdlInputSource::EnsurePointerDevices(std::vector<InputEvent>& out) {
    // SDL delivers keyboard and mouse input through a window, so without video neither device is
    // announced.
    if (!keyboardAndMouseAdded_ && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        keyboardAndMouseAdded_ = true;
        out.push_back(InputEvent::Added(kKeyboardId, {DeviceKind::Keyboard, "SDL", "", "Keyboard", 0, 0}));
        out.push_back(InputEvent::Added(kMouseId, {DeviceKind::Mouse, "SDL", "", "Mouse", 0, 0}));
    }
    if (!touchAdded_ && SDL_GetNumTouchDevices() > 0) {
        touchAdded_ = true;
        out.push_back(InputEvent::Added(kTouchscreenId, {DeviceKind::Touchscreen, "SDL", "", "Touchscreen", 0, 0}));
    }
}

void SdlInputSource::Poll(long long /*frame*/, std::vector<InputEvent>& out) {
    if (!ok_) return;
    EnsurePointerDevices(out);
    // Fed events are older than what is still in SDL's queue, so they go out first. If Feed was
    // the first to announce a device, its Added event is in this list, ahead of the input that
    // needs it.
    out.insert(out.end(), fed_.begin(), fed_.end());
    fed_.clear();
    // SDL_PeepEvents doesn't gather from the system by itself; without this call it would see only
    // what was queued earlier.
    SDL_PumpEvents();
    SDL_Event events[64];
    // Empties the range in batches: 150 waiting events are read as 64, 64 and 22, and the next
    // read returns 0 and ends the loop. A negative result, SDL's error, ends it too.
    for (;;) {
        // Input events only: keyboard 0x300 up to the gesture events; window and quit events stay queued.
        int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_KEYDOWN, SDL_MULTIGESTURE);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) Translate(&events[i], out);
    }
}

// raw must point to an SDL_Event, which is needed only during the call since the translation
// happens at once.
void SdlInputSource::Feed(const void* raw, bool mouse, bool keyboard) {
    if (!ok_) return;
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    // Button and key releases are left out of both tests, which is how they get past the filter.
    const bool mouseEvent = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL;
    const bool keyEvent = e.type == SDL_KEYDOWN;
    if ((mouseEvent && !mouse) || (keyEvent && !keyboard)) return;
    // The devices come first, so the first fed key or click has somewhere to go.
    EnsurePointerDevices(fed_);
    Translate(raw, fed_);
}

// Some systems list a touch device only once it has been touched, so the first finger may arrive
// before EnsurePointerDevices has seen one. Both share touchAdded_, so the device isn't added
// twice.
void SdlInputSource::EnsureTouchscreen(std::vector<InputEvent>& out) {
    if (touchAdded_) return;
    touchAdded_ = true;
    out.push_back(InputEvent::Added(kTouchscreenId, {DeviceKind::Touchscreen, "SDL", "", "Touchscreen", 0, 0}));
}

// Goes through the same finger map as real touches, so the mouse finger takes the lowest free
// touch id and can be down alongside them.
void SdlInputSource::MouseTouch(TouchPhase phase, Vec2 pos, std::vector<InputEvent>& out) {
    // A finger id no real touchscreen hands out.
    constexpr std::int64_t kMouseFinger = -1;
    EnsureTouchscreen(out);
    // Only Began may create an id; a move or end without a known finger gets -1 and is dropped.
    const int id = TouchId(kMouseFinger, phase == TouchPhase::Began);
    if (id < 0) return;
    out.push_back(InputEvent::TouchChange(kTouchscreenId, id, phase, pos));
    if (phase == TouchPhase::Ended) fingers_.erase(kMouseFinger);
}

// Returns the touch id of an SDL finger. An unknown finger gets the lowest id not in use if
// allocate is set, otherwise -1.
int SdlInputSource::TouchId(std::int64_t finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int id = 0;
    // Repeats until a full pass finds no clash, since the map is ordered by finger and not by id.
    // With ids 1 and 0 in that order, the first pass moves 0 to 1, the second moves 1 to 2, and
    // the third finds 2 free.
    for (bool used = true; used;) {
        used = false;
        for (const auto& [f, t] : fingers_)
            if (t == id) {
                used = true;
                ++id;
            }
    }
    fingers_[finger] = id;
    return id;
}

namespace {

// Mouse events come in the window's points; the display (and the UI) work in the drawable's pixels. The
// two differ on high-density screens, where a point covers several pixels.
Vec2 PixelsPerPoint(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // A scale of 1 leaves the coordinates as they are when the event names no existing window.
    if (window == nullptr) return Vec2{1.0f};
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &pw, &ph);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Guards the division below, and a drawable of size zero would otherwise collapse each
    // position to 0.
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0) return Vec2{1.0f};
    // A window of 800x600 points with a drawable of 1600x1200 pixels gives {2, 2}.
    return {static_cast<float>(dw) / static_cast<float>(pw), static_cast<float>(dh) / static_cast<float>(ph)};
}

}  // namespace

// Appends zero or more events to out for one SDL event. Besides converting, it updates the finger
// and controller maps, so events must be passed in the order they happened and each only once.
void SdlInputSource::Translate(const void* raw, std::vector<InputEvent>& out) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    Display& display = world_.GetSystem<Display>();
    // The size is asked for on every event instead of being stored; the height is what turns SDL's
    // downward y into upward y.
    const float h = static_cast<float>(display.Height());
    const float w = static_cast<float>(display.Width());
    const bool emulate = world_.GetSystem<InputSystem>().TouchEmulatesMouse();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats key-down events while a key is held; only the real press is passed on.
            if (e.key.repeat != 0) break;
            Key k = KeyFromScancode(e.key.keysym.scancode);
            if (k != Key::None) out.push_back(InputEvent::KeyChange(kKeyboardId, k, e.type == SDL_KEYDOWN));
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL marks mouse events it makes from touches with this id. Without the check, one
            // tap would count as both a touch and a click.
            if (e.motion.which == SDL_TOUCH_MOUSEID && !emulate) break;
            const Vec2 k = PixelsPerPoint(e.motion.windowID);
            // In finger mode a real mouse moves the finger only while its left button is down;
            // hovering gives no event at all. Mouse events made from touches skip this branch.
            if (mouseFinger_ && e.motion.which != SDL_TOUCH_MOUSEID) {
                if (mouseFingerDown_)
                    MouseTouch(TouchPhase::Moved,
                               {static_cast<float>(e.motion.x) * k.x, h - static_cast<float>(e.motion.y) * k.y}, out);
                break;
            }
            // With a display height of 1200 and a scale of 2, y = 100 becomes 1200 - 200 = 1000.
            // Movement is only negated, as a difference has no origin to be measured from.
            out.push_back(InputEvent::MouseMoveTo(
                kMouseId, {static_cast<float>(e.motion.x) * k.x, h - static_cast<float>(e.motion.y) * k.y},
                {static_cast<float>(e.motion.xrel) * k.x, -static_cast<float>(e.motion.yrel) * k.y}));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID && !emulate) break;
            MouseButton b;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: b = MouseButton::Left; break;
                case SDL_BUTTON_RIGHT: b = MouseButton::Right; break;
                case SDL_BUTTON_MIDDLE: b = MouseButton::Middle; break;
                case SDL_BUTTON_X1: b = MouseButton::Back; break;
                case SDL_BUTTON_X2: b = MouseButton::Forward; break;
                // Has to be return: a break would leave just the inner switch and go on with b
                // unset.
                default: return;
            }
            const Vec2 k = PixelsPerPoint(e.button.windowID);
            if (mouseFinger_ && b == MouseButton::Left && e.button.which != SDL_TOUCH_MOUSEID) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // Drops a change that isn't one. If Feed held back the press, its release still
                // arrives here, finds mouseFingerDown_ already false and must not end a touch that
                // never began.
                if (down == mouseFingerDown_) break;
                mouseFingerDown_ = down;
                MouseTouch(down ? TouchPhase::Began : TouchPhase::Ended,
                           {static_cast<float>(e.button.x) * k.x, h - static_cast<float>(e.button.y) * k.y}, out);
                break;
            }
            // The pointer is put at the click's position before the button changes, so the press
            // is seen in the right place even if no motion event came first. Its movement is zero,
            // so nothing is counted as travel.
            out.push_back(InputEvent::MouseMoveTo(
                kMouseId, {static_cast<float>(e.button.x) * k.x, h - static_cast<float>(e.button.y) * k.y},
                Vec2{0.0f}));
            out.push_back(InputEvent::MouseButtonChange(kMouseId, b, e.type == SDL_MOUSEBUTTONDOWN));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID && !emulate) break;
            // SDL reports reversed values for a flipped wheel, and the sign undoes that: y = -2
            // with the flipped direction gives 2.
            float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out.push_back(InputEvent::Scroll(
                kMouseId, Vec2{static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)} * sign));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            EnsureTouchscreen(out);
            bool down = e.type == SDL_FINGERDOWN;
            int id = TouchId(e.tfinger.fingerId, down);
            // A motion or release of a finger whose press wasn't seen has no id and is ignored.
            if (id < 0) break;
            // SDL gives finger positions as fractions of the window with y down, so they scale
            // with the display size and need no points-to-pixels factor. y = 0.25 on a height of
            // 1200 gives 900.
            Vec2 pos{e.tfinger.x * w, (1.0f - e.tfinger.y) * h};
            TouchPhase phase = down                     ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            out.push_back(InputEvent::TouchChange(kTouchscreenId, id, phase, pos));
            // Erased only after the Ended event has used the id; from then on the next finger may
            // get it.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event which is a device index, good for opening only. The lasting id comes
            // from the joystick's instance id, which is what the later events carry.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (c == nullptr) break;
            int id = kFirstControllerId + SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // SDL can announce a pad that is already open. Opening it again only raised SDL's
            // reference count, so the extra reference is given back and no second Added is sent.
            if (controllers_.count(id) != 0) {
                SDL_GameControllerClose(c);
                break;
            }
            controllers_[id] = c;
            const char* name = SDL_GameControllerName(c);
            // SDL may know no name for the pad, hence the fallback; an unknown vendor or product
            // number is 0.
            out.push_back(InputEvent::Added(id, {DeviceKind::Gamepad, "SDL", "", name ? name : "Gamepad",
                                                 SDL_GameControllerGetVendor(c), SDL_GameControllerGetProduct(c)}));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Here which is already the instance id, so the sum gives the id the pad was added
            // under: instance 2 is device 102.
            int id = kFirstControllerId + e.cdevice.which;
            if (auto it = controllers_.find(id); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
            }
            out.push_back(InputEvent::Removed(id));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            int raw = RawButton(e.cbutton.button);
            if (raw >= 0)
                out.push_back(InputEvent::PadButton(kFirstControllerId + e.cbutton.which, raw,
                                                    e.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            int id = kFirstControllerId + e.caxis.which;
            float v = AxisValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: out.push_back(InputEvent::PadAxis(id, GamepadAxis::LeftX, v)); break;
                // SDL's stick y grows downwards, so it is negated to make up positive: a stick
                // pushed fully up reads -1 in v and is reported as 1.
                case SDL_CONTROLLER_AXIS_LEFTY: out.push_back(InputEvent::PadAxis(id, GamepadAxis::LeftY, -v)); break;
                case SDL_CONTROLLER_AXIS_RIGHTX: out.push_back(InputEvent::PadAxis(id, GamepadAxis::RightX, v)); break;
                case SDL_CONTROLLER_AXIS_RIGHTY: out.push_back(InputEvent::PadAxis(id, GamepadAxis::RightY, -v)); break;
                // SDL triggers run from 0 to 32767, so AxisValue already gives 0 to 1.
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    out.push_back(InputEvent::PadAxis(id, GamepadAxis::LeftTrigger, v));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    out.push_back(InputEvent::PadAxis(id, GamepadAxis::RightTrigger, v));
                    break;
                default: break;
            }
            break;
        }
        // Poll takes whole ranges of event types from the queue, so types without a case, such as
        // text input, are used up and end here.
        default: break;
    }
}

}  // namespace platform
