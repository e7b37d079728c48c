#pragma once
// The input system: samples the input source once a frame, first in the frame, and keeps the devices.
//
//   auto& input = world.GetSystem<InputSystem>();
//   if (Keyboard* kb = input.GetKeyboard(); kb && kb->Pressed(Key::Space)) Jump();
//   ButtonControl fire = input.CurrentGamepad() ? input.CurrentGamepad()->Control(GamepadButton::RightTrigger)
//                                               : ButtonControl{};
//   if (input.Pressed(fire)) ...                       // an unattached control never reports anything
//   Subscription s = input.DeviceChanges().Subscribe(*this, [this](InputDevice& d, DeviceChange c) {...});
//
// Input comes from one source: real devices through SDL when a window is open, or a script (tests,
// headless runs, replays). Whatever the source, the events it delivers can be recorded as a script.
// A device that is removed stays readable (with nothing held) until the next frame's sampling.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/core/World.h"
#include "platform/input/DeviceLayout.h"
#include "platform/input/InputDevices.h"
#include "platform/input/InputScript.h"

namespace platform {

enum class DeviceChange { Added, Removed };

class InputSystem final : public WorldSystem {
public:
    /// Sampling runs before every other system's input hook.

    explicit InputSystem(World& world);
    ~InputSystem() override;

    SystemOrder Order() const override { return SystemOrder::Input; }
    void OnInput() override;

    // ---- Source ----
    /// Replaces the source. The devices of the old source are removed (with notifications) at the next
    /// sampling.
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* Source() const { return source_.get(); }
    /// The current source when it is a script; otherwise a new, empty scripted source is set and returned.
    ScriptedInputSource& Scripted();

    /// Samplings so far (1 during the first frame).
    long long Frame() const { return frame_; }

    // ---- Devices ----
    Keyboard* GetKeyboard() const { return keyboard_; }
    Mouse* GetMouse() const { return mouse_; }
    Touchscreen* GetTouchscreen() const { return touchscreen_; }
    /// The gamepad used last (a button or a stick moved), else the one added last; null with none.
    Gamepad* CurrentGamepad() const;
    /// The connected gamepad that was added first.
    Gamepad* FirstGamepad() const;
    std::vector<Gamepad*> Gamepads() const;
    InputDevice* FindDevice(int id) const;
    /// This frame's touches; empty without a touchscreen.
    const std::vector<Touch>& Touches() const;

    // ---- Controls ----
    bool Held(const ButtonControl& control) const;
    bool Pressed(const ButtonControl& control) const;
    bool Released(const ButtonControl& control) const;
    /// Zero for an unattached stick or a gamepad that is gone.
    Vec2 Read(const StickControl& control) const;

    // ---- Notifications ----
    /// Fires when a device is added or removed, during sampling. Subscribe with an owner (or keep the
    /// Subscription) so that the listener ends with its subscriber.
    Signal<InputDevice&, DeviceChange>& DeviceChanges() { return deviceChanges_; }

    // ---- Layouts ----
    /// Registers a layout (replacing one of the same name). It applies to devices added from now on.
    void RegisterLayout(DeviceLayout layout);
    const DeviceLayout* FindLayout(const DeviceDescription& device) const;
    /// Reports refused so far (too short, malformed, or for a device without a layout).
    int RefusedReports() const { return refusedReports_; }

    // ---- Touch and mouse ----
    /// When on (the default), a source may let touches also move and click the mouse, as desktop systems
    /// do; when off, such emulated mouse events are dropped. The SDL source honours it.
    void SetTouchEmulatesMouse(bool on) { touchEmulatesMouse_ = on; }
    bool TouchEmulatesMouse() const { return touchEmulatesMouse_; }

    // ---- Recording ----
    /// Records every event from the next sampling on. Devices already connected are recorded as added in
    /// the script's first frame, with what they hold now (keys and buttons down, sticks, mouse position,
    /// fingers on the screen), so a replay starts from the same state; those presses show as pressed in
    /// the replay's first frame. Script frames count from 1 at the first recorded sampling.
    void StartRecording();
    bool Recording() const { return recording_; }
    /// The recorded script (frames as sampled), and recording stops.
    InputScript StopRecording();

private:
    void Apply(const InputEvent& e);
    void AddDevice(const InputEvent& e);
    void RemoveDevice(int id);
    void RemoveAllDevices();
    void NoteGamepadUse(Gamepad& pad);
    void RefreshShortcuts();

    std::unique_ptr<InputSource> source_;
    bool dropAllDevices_ = false;
    long long frame_ = 0;
    std::vector<std::unique_ptr<InputDevice>> devices_;
    std::vector<std::unique_ptr<InputDevice>> removed_;  // freed at the next sampling
    Keyboard* keyboard_ = nullptr;
    Mouse* mouse_ = nullptr;
    Touchscreen* touchscreen_ = nullptr;
    int currentGamepad_ = 0;
    std::vector<std::unique_ptr<DeviceLayout>> layouts_;  // stable: devices point at them
    int refusedReports_ = 0;
    std::vector<int> reportWarned_;
    bool touchEmulatesMouse_ = true;
    bool recording_ = false;
    long long recordStart_ = 0;
    InputScript recorded_;
    std::vector<InputEvent> pending_;
    Signal<InputDevice&, DeviceChange> deviceChanges_;
};

/// Registers the component types of the input service.
void RegisterInputTypes();

}  // namespace platform
