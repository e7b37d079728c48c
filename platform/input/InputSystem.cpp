/*
 * Turns one source's event stream into per-frame device state, and answers queries about that
 * state. OnInput is the only place where events are taken in: it advances the frame counter, ages
 * the old state, polls the source and hands the events one by one to Apply, which changes the
 * devices or adds and removes them. Queries such as Held, Pressed and Read then look at the result
 * until the next sampling. Devices are owned by one list; the keyboard, mouse and touchscreen
 * pointers are shortcuts into it and must be rebuilt whenever it changes. Recording hooks into the
 * same path, so it sees the events in the order they were applied.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/display/Display.h"

namespace platform {

namespace {
// An axis must pass this magnitude to make its pad the current one: 0.1 or exactly 0.2 does not,
// 0.25 does.
constexpr float kGamepadUseThreshold = 0.2f;
}

InputSystem::InputSystem(World& world) : WorldSystem(world) {}

InputSystem::~InputSystem() = default;

// The old source is gone at once, but its devices stay until OnInput sees the flag. They are
// dropped there before the new source is polled, since AddDevice would refuse a new device whose
// id an old one still holds.
void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    source_ = std::move(source);
    dropAllDevices_ = true;
}

// Events pushed right after the switch survive, because the pending drop clears devices, not the
// source's events. The static cast holds because SetSource has just stored that very type.
ScriptedInputSource& InputSystem::Scripted() {
    if (auto* s = dynamic_cast<ScriptedInputSource*>(source_.get())) return *s;
    SetSource(std::make_unique<ScriptedInputSource>());
    return static_cast<ScriptedInputSource&>(*source_);
}

void InputSystem::OnInput() {
    ++frame_;
    // Frees the devices removed during the previous sampling, so pointers to them end here. It
    // comes before the drop below, whose devices must live on for one more frame.
    removed_.clear();
    if (dropAllDevices_) {
        dropAllDevices_ = false;
        RemoveAllDevices();
    }
    // Movement and scroll are sums over one frame and restart at zero; the position carries over.
    if (mouse_) {
        mouse_->delta_ = Vec2{0.0f};
        mouse_->scroll_ = Vec2{0.0f};
    }
    if (touchscreen_) touchscreen_->BeginFrame();
    // Buttons enter the new frame before any event is applied, so that the Set calls made by Apply
    // count for this frame.
    for (const auto& d : devices_) {
        if (auto* k = dynamic_cast<Keyboard*>(d.get()))
            for (ButtonState& b : k->keys_) b.BeginFrame(frame_);
        else if (auto* m = dynamic_cast<Mouse*>(d.get()))
            for (ButtonState& b : m->buttons_) b.BeginFrame(frame_);
        else if (auto* g = dynamic_cast<Gamepad*>(d.get()))
            for (ButtonState& b : g->buttons_) b.BeginFrame(frame_);
    }
    // Noted for every sampling, even one without events, so the script keeps the length of each
    // frame.
    if (recording_) {
        const Display& display = GetWorld().GetSystem<Display>();
        recorded_.NoteFrame(frame_ - recordStart_, GetWorld().UnscaledDeltaTime(), display.Width(), display.Height());
    }

    // Poll appends, so leftovers from the last frame would be applied a second time.
    pending_.clear();
    if (source_) source_->Poll(frame_, pending_);
    // Order matters: a device's added event must come before its first input, or Apply drops that
    // input.
    for (const InputEvent& e : pending_) Apply(e);

    if (touchscreen_) touchscreen_->EndFrame(GetWorld().GetTime().unscaledTime);
}

// Records the event before any check, so events refused below are in the script too and meet the
// same checks in a replay. An event whose type does not fit its device fails the cast and changes
// nothing.
void InputSystem::Apply(const InputEvent& e) {
    if (recording_) recorded_.Add(frame_ - recordStart_, e);
    if (e.type == InputEventType::DeviceAdded) {
        AddDevice(e);
        return;
    }
    if (e.type == InputEventType::DeviceRemoved) {
        RemoveDevice(e.device);
        return;
    }
    InputDevice* device = FindDevice(e.device);
    if (device == nullptr) return;  // a device that is gone: its late events mean nothing
    switch (e.type) {
        case InputEventType::Key:
            // Code 0 is not accepted as a key; valid codes run from 1 to kKeyCount - 1.
            if (auto* kb = dynamic_cast<Keyboard*>(device); kb && e.code > 0 && e.code < kKeyCount)
                kb->keys_[static_cast<std::size_t>(e.code)].Set(e.down, frame_);
            break;
        case InputEventType::MouseMove:
            // The last position wins while deltas add up: moves of (3, 0) and (2, 1) in one frame
            // leave a delta of (5, 1). One non-finite value drops the whole event.
            if (auto* m = dynamic_cast<Mouse*>(device); m && IsFinite(e.value) && IsFinite(e.value2)) {
                m->position_ = e.value;
                m->delta_ += e.value2;
            }
            break;
        case InputEventType::MouseButton:
            if (auto* m = dynamic_cast<Mouse*>(device); m && e.code >= 0 && e.code < kMouseButtonCount)
                m->buttons_[static_cast<std::size_t>(e.code)].Set(e.down, frame_);
            break;
        case InputEventType::MouseScroll:
            if (auto* m = dynamic_cast<Mouse*>(device); m && IsFinite(e.value)) m->scroll_ += e.value;
            break;
        case InputEventType::Touch:
            if (auto* t = dynamic_cast<Touchscreen*>(device)) t->Apply(e, GetWorld().GetTime().unscaledTime);
            break;
        case InputEventType::GamepadButton:
            if (auto* g = dynamic_cast<Gamepad*>(device); g && Gamepad::Valid(e.code)) {
                g->buttons_[static_cast<std::size_t>(e.code)].Set(e.down, frame_);
                // Only a press makes the pad current; letting go of a button on one pad does not
                // take over from another.
                if (e.down) NoteGamepadUse(*g);
            }
            break;
        case InputEventType::GamepadAxis:
            if (auto* g = dynamic_cast<Gamepad*>(device);
                g && e.code >= 0 && e.code < static_cast<int>(GamepadAxis::Count)) {
                g->SetAxis(static_cast<GamepadAxis>(e.code), e.axis);
                if (IsFinite(e.axis) && std::fabs(e.axis) > kGamepadUseThreshold) NoteGamepadUse(*g);
            }
            break;
        case InputEventType::DeviceReport: {
            auto* g = dynamic_cast<Gamepad*>(device);
            std::string why;
            GamepadReport report;
            bool ok = false;
            if (g == nullptr || g->Layout() == nullptr) {
                why = "no layout reads reports of this device";
            } else {
                // Start from the current state so that a decoder filling only some controls keeps the rest.
                for (int i = 0; i < kGamepadRawButtons; ++i) {
                    // A button whose release is still pending is seeded as up; otherwise a decoder
                    // that leaves it alone would carry on a press that has already ended.
                    const ButtonState& b = g->buttons_[static_cast<std::size_t>(i)];
                    report.buttons[static_cast<std::size_t>(i)] = b.held && !b.releasePending;
                }
                report.leftStick = g->left_;
                report.rightStick = g->right_;
                report.leftTrigger = g->leftTrigger_;
                report.rightTrigger = g->rightTrigger_;
                ok = g->Layout()->Decode(e.report, report, &why);
            }
            if (!ok) {
                // Counts every refusal, including those the log stays silent about.
                ++refusedReports_;
                // One line per device: a pad that keeps sending bad reports must not flood the log.
                if (std::find(reportWarned_.begin(), reportWarned_.end(), device->Id()) == reportWarned_.end()) {
                    reportWarned_.push_back(device->Id());
                    Log::Warning("Input", "<color=yellow>Refused input report</color> [" +
                                              device->Description().product + ": " + why + "]");
                }
                // Leaves before the report is applied, so whatever a failed decode had filled in
                // never reaches the pad.
                break;
            }
            g->Apply(report);
            NoteGamepadUse(*g);
            break;
        }
        case InputEventType::DeviceAdded:
        case InputEventType::DeviceRemoved: break;
    }
}

void InputSystem::AddDevice(const InputEvent& e) {
    // Ids must be positive because 0 in currentGamepad_ stands for no gamepad, and unique because
    // events and removals find devices by id.
    if (e.device <= 0 || FindDevice(e.device) != nullptr) {
        Log::Warning("Input",
                     "<color=yellow>Device added twice or without an id</color> [" + std::to_string(e.device) + "]");
        return;
    }
    DeviceDescription d = e.description;
    const DeviceLayout* layout = FindLayout(d);
    // The layout supplies the kind only when the source gave none; a kind stated by the source
    // wins.
    if (layout != nullptr && d.kind == DeviceKind::None) d.kind = layout->kind;
    InputDevice* device = nullptr;
    switch (d.kind) {
        // Each device receives the address of this system's frame counter, so it must not outlive
        // the system.
        case DeviceKind::Keyboard: device = new Keyboard(e.device, d, &frame_); break;
        case DeviceKind::Mouse: device = new Mouse(e.device, d, &frame_); break;
        case DeviceKind::Gamepad: device = new Gamepad(e.device, d, &frame_); break;
        case DeviceKind::Touchscreen: device = new Touchscreen(e.device, d, &frame_); break;
        case DeviceKind::None:
            Log::Warning("Input", "<color=yellow>Device of unknown kind ignored</color> [" + d.product + "]");
            return;
    }
    // The layout, the list and the shortcuts are all in place before listeners run, so a listener
    // can already find the new device through the getters.
    device->layout_ = layout;
    devices_.emplace_back(device);
    RefreshShortcuts();
    deviceChanges_.Invoke(*device, DeviceChange::Added);
}

// Ownership moves to removed_ rather than ending here, so the reference given to listeners stays
// valid until the next sampling. An unknown id does nothing.
void InputSystem::RemoveDevice(int id) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->Id() == id; });
    if (it == devices_.end()) return;
    std::unique_ptr<InputDevice> device = std::move(*it);
    devices_.erase(it);
    // Forgotten so that a later device reusing this id is not taken for the pad used last.
    if (currentGamepad_ == id) currentGamepad_ = 0;
    RefreshShortcuts();
    InputDevice& ref = *device;
    removed_.push_back(std::move(device));
    deviceChanges_.Invoke(ref, DeviceChange::Removed);
}

// Goes from the newest device to the oldest, and listeners hear of each one. The loop ends because
// every call takes one device off the list.
void InputSystem::RemoveAllDevices() {
    while (!devices_.empty()) RemoveDevice(devices_.back()->Id());
}

// Starts from null, so no shortcut can point at a device that has left the list. The earliest
// added of each kind wins: with keyboards 1 and 4, removing 1 makes 4 the keyboard.
void InputSystem::RefreshShortcuts() {
    keyboard_ = nullptr;
    mouse_ = nullptr;
    touchscreen_ = nullptr;
    for (const auto& d : devices_) {
        if (!keyboard_) keyboard_ = dynamic_cast<Keyboard*>(d.get());
        if (!mouse_) mouse_ = dynamic_cast<Mouse*>(d.get());
        if (!touchscreen_) touchscreen_ = dynamic_cast<Touchscreen*>(d.get());
    }
}

// Keeps the id, not the pointer, so a removed pad cannot leave a dangling pointer behind.
void InputSystem::NoteGamepadUse(Gamepad& pad) { currentGamepad_ = pad.Id(); }

// With pads 10 and 11 added in that order and neither used, this gives 11; after a press on 10 it
// gives 10; once 10 is removed it gives 11 again.
Gamepad* InputSystem::CurrentGamepad() const {
    if (currentGamepad_ != 0)
        if (auto* g = dynamic_cast<Gamepad*>(FindDevice(currentGamepad_))) return g;
    for (auto it = devices_.rbegin(); it != devices_.rend(); ++it)
        if (auto* g = dynamic_cast<Gamepad*>(it->get())) return g;
    return nullptr;
}

Gamepad* InputSystem::FirstGamepad() const {
    for (const auto& d : devices_)
        if (auto* g = dynamic_cast<Gamepad*>(d.get())) return g;
    return nullptr;
}

// In the order they were added. The pointers are borrowed and end at the sampling after a pad's
// removal.
std::vector<Gamepad*> InputSystem::Gamepads() const {
    std::vector<Gamepad*> out;
    for (const auto& d : devices_)
        if (auto* g = dynamic_cast<Gamepad*>(d.get())) out.push_back(g);
    return out;
}

// Searches connected devices only: a removed device gives null at once, even while its object is
// still kept in removed_.
InputDevice* InputSystem::FindDevice(int id) const {
    for (const auto& d : devices_)
        if (d->Id() == id) return d.get();
    return nullptr;
}

const std::vector<Touch>& InputSystem::Touches() const {
    // Static, so the reference returned without a touchscreen stays valid after the call.
    static const std::vector<Touch> kNone;
    return touchscreen_ ? touchscreen_->Touches() : kNone;
}

// Keyboard and mouse controls read whichever device is the current shortcut and ignore deviceId;
// gamepad controls stay tied to the pad they name and give false once it is gone.
bool InputSystem::Held(const ButtonControl& c) const {
    switch (c.device) {
        case DeviceKind::Keyboard: return keyboard_ && keyboard_->Held(static_cast<Key>(c.index));
        case DeviceKind::Mouse:
            return mouse_ && c.index >= 0 && c.index < kMouseButtonCount &&
                   mouse_->Held(static_cast<MouseButton>(c.index));
        case DeviceKind::Gamepad:
            if (auto* g = dynamic_cast<Gamepad*>(FindDevice(c.deviceId))) return g->RawHeld(c.index);
            return false;
        default: return false;
    }
}

bool InputSystem::Pressed(const ButtonControl& c) const {
    switch (c.device) {
        case DeviceKind::Keyboard: return keyboard_ && keyboard_->Pressed(static_cast<Key>(c.index));
        case DeviceKind::Mouse:
            return mouse_ && c.index >= 0 && c.index < kMouseButtonCount &&
                   mouse_->Pressed(static_cast<MouseButton>(c.index));
        case DeviceKind::Gamepad:
            if (auto* g = dynamic_cast<Gamepad*>(FindDevice(c.deviceId))) return g->RawPressed(c.index);
            return false;
        default: return false;
    }
}

// A pad removed with a button down reports no release here, because the lookup already fails; code
// waiting for one should also listen to DeviceChanges.
bool InputSystem::Released(const ButtonControl& c) const {
    switch (c.device) {
        case DeviceKind::Keyboard: return keyboard_ && keyboard_->Released(static_cast<Key>(c.index));
        case DeviceKind::Mouse:
            return mouse_ && c.index >= 0 && c.index < kMouseButtonCount &&
                   mouse_->Released(static_cast<MouseButton>(c.index));
        case DeviceKind::Gamepad:
            if (auto* g = dynamic_cast<Gamepad*>(FindDevice(c.deviceId))) return g->RawReleased(c.index);
            return false;
        default: return false;
    }
}

Vec2 InputSystem::Read(const StickControl& c) const {
    if (!c.Attached()) return Vec2{0.0f};
    if (auto* g = dynamic_cast<Gamepad*>(FindDevice(c.deviceId))) return g->Stick(c.stick);
    return Vec2{0.0f};
}

// A layout of the same name is overwritten in place, which keeps its address valid for devices
// pointing at it and its place in the search order.
void InputSystem::RegisterLayout(DeviceLayout layout) {
    for (auto& l : layouts_) {
        if (l->name == layout.name) {
            *l = std::move(layout);
            return;
        }
    }
    layouts_.push_back(std::make_unique<DeviceLayout>(std::move(layout)));
}

// The layout registered first wins when several match.
const DeviceLayout* InputSystem::FindLayout(const DeviceDescription& device) const {
    for (const auto& l : layouts_)
        if (l->Matches(device)) return l.get();
    return nullptr;
}

void InputSystem::StartRecording() {
    // Frames of the script count from the next sampling, so that a replay in a fresh world lines up.
    recording_ = true;
    // If this is called at frame 40, the next sampling is 41 and its events are recorded as frame
    // 41 - 40 = 1.
    recordStart_ = frame_;
    // Starting again while recording throws away what was recorded so far.
    recorded_ = InputScript{};
    for (const auto& d : devices_) {
        // The added event goes first, since a replay ignores input for a device it does not know
        // yet.
        recorded_.Add(1, InputEvent::Added(d->Id(), d->Description()));
        // What is held now, so that the replay starts from the same state (its press edges fall in frame 1).
        if (auto* k = dynamic_cast<Keyboard*>(d.get())) {
            for (int i = 1; i < kKeyCount; ++i)
                if (k->keys_[static_cast<std::size_t>(i)].held && !k->keys_[static_cast<std::size_t>(i)].releasePending)
                    recorded_.Add(1, InputEvent::KeyChange(d->Id(), static_cast<Key>(i), true));
        } else if (auto* m = dynamic_cast<Mouse*>(d.get())) {
            recorded_.Add(1, InputEvent::MouseMoveTo(d->Id(), m->position_, Vec2{0.0f}));
            for (int i = 0; i < kMouseButtonCount; ++i)
                if (m->buttons_[static_cast<std::size_t>(i)].held &&
                    !m->buttons_[static_cast<std::size_t>(i)].releasePending)
                    recorded_.Add(1, InputEvent::MouseButtonChange(d->Id(), static_cast<MouseButton>(i), true));
        } else if (auto* g = dynamic_cast<Gamepad*>(d.get())) {
            for (int i = 0; i < kGamepadRawButtons; ++i)
                if (g->buttons_[static_cast<std::size_t>(i)].held &&
                    !g->buttons_[static_cast<std::size_t>(i)].releasePending)
                    recorded_.Add(1, InputEvent::PadButton(d->Id(), i, true));
            // Sticks and triggers are written as single axis events; an axis at exactly 0 gets
            // none.
            const std::pair<GamepadAxis, float> axes[] = {{GamepadAxis::LeftX, g->left_.x},
                                                          {GamepadAxis::LeftY, g->left_.y},
                                                          {GamepadAxis::RightX, g->right_.x},
                                                          {GamepadAxis::RightY, g->right_.y},
                                                          {GamepadAxis::LeftTrigger, g->leftTrigger_},
                                                          {GamepadAxis::RightTrigger, g->rightTrigger_}};
            for (auto [axis, value] : axes)
                if (value != 0.0f) recorded_.Add(1, InputEvent::PadAxis(d->Id(), axis, value));
        } else if (auto* t = dynamic_cast<Touchscreen*>(d.get())) {
            // A finger already down enters as Began at its present position, whatever its phase
            // now, because its real beginning lies before the recording. Touches that are ending
            // are left out.
            for (const Touch& touch : t->Touches())
                if (!touch.Ending())
                    recorded_.Add(1, InputEvent::TouchChange(d->Id(), touch.id, TouchPhase::Began, touch.position));
        }
    }
}

// Without a recording in progress this returns an empty script. The member is reset after the
// move, so a second call does not return the same events.
InputScript InputSystem::StopRecording() {
    recording_ = false;
    InputScript out = std::move(recorded_);
    recorded_ = InputScript{};
    return out;
}

}  // namespace platform
