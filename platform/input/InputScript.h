#pragma once
// Sources of input, and the scripted form of input: a timeline of input events by frame.
//
// Tests, the headless runner and replays feed the input system from a script. A script is plain data and
// round-trips through JSON:
//   { "events": [ { "frame": 1, "type": "DeviceAdded", "device": 1, "kind": "Keyboard" },
//                 { "frame": 3, "type": "Key", "device": 1, "key": "Space", "down": true },
//                 { "frame": 4, "type": "Touch", "device": 3, "touch": 0, "phase": "Began", "position": [100, 80] } ] }
// Frames count from 1, the first sampling of the world. Recording what the real devices did (see
// InputSystem::StartRecording) yields the same form, so a play-through can be replayed exactly. A recording
// also keeps the time of every frame and the screen size, since a window's frames are not of one length and
// pointer positions mean something only on a screen of the same size:
//   "deltaTimes": [0.0166667, 0.0171, ...],          (seconds of frame 1, 2, ...)
//   "screens": [ { "frame": 1, "size": [1280, 720] } ]  (the size from that frame on)

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Content.h"
#include "platform/input/InputTypes.h"

namespace platform {

/// Anything that delivers input events once a frame: real devices, or a script.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Appends the events that happened since the previous call. frame counts the input system's
    /// samplings from 1.
    virtual void Poll(long long frame, std::vector<InputEvent>& out) = 0;
};

/// The screen size from a frame on. [Units: pixels]
struct ScriptedScreen {
    long long frame = 1;
    int width = 0;
    int height = 0;
    bool operator==(const ScriptedScreen&) const = default;
};

struct ScriptedEvent {
    long long frame = 1;
    InputEvent event;
    bool operator==(const ScriptedEvent&) const = default;
};

class InputScript {
public:
    /// Device ids used by the standard scripted devices.
    static constexpr int kKeyboard = 1;
    static constexpr int kMouse = 2;
    static constexpr int kTouchscreen = 3;
    static constexpr int kFirstGamepad = 10;

    void Add(long long frame, InputEvent event);
    /// Adds a keyboard, a mouse and a touchscreen at frame.
    void AddStandardDevices(long long frame = 1);
    const std::vector<ScriptedEvent>& Events() const { return events_; }
    bool Empty() const { return events_.empty(); }
    /// Events in frame order (stable for events of one frame).
    void Sort();

    /// Frame times and screen sizes, as recorded. Frame n (from 1) lasted DeltaTimes()[n - 1] seconds; a
    /// script without them (hand-written ones) is untimed and the player picks its own frame length.
    void NoteFrame(long long frame, float deltaTime, int width, int height);
    const std::vector<float>& DeltaTimes() const { return deltaTimes_; }
    bool Timed() const { return !deltaTimes_.empty(); }
    const std::vector<ScriptedScreen>& Screens() const { return screens_; }
    /// The screen size in frame (the last change at or before it); nothing when the script has none.
    std::optional<ScriptedScreen> ScreenAt(long long frame) const;

    Json ToJson() const;
    std::string ToJsonText() const;
    /// Reads a script. Entries are read field by field through their descriptions, as every content file is:
    /// each fault is reported once at its place ("(Content) file:/events/3/key: what"), an entry with any
    /// fault (a missing, unknown or broken field) is skipped, a bad frame time counts as 1/60 s, and the rest
    /// is kept. Nothing (with a log line) when the text is not a script at all.
    static std::optional<InputScript> FromJsonText(std::string_view text, std::string_view file);
    static std::optional<InputScript> FromJson(const Json& doc, std::string_view file);

private:
    /// The first screen entry after frame.
    std::vector<ScriptedScreen>::const_iterator AfterFrame(long long frame) const;

    std::vector<ScriptedEvent> events_;
    std::vector<float> deltaTimes_;
    std::vector<ScriptedScreen> screens_;  ///< in frame order
};

/// Plays a script; events can also be pushed for the next frame while running (tests).
class ScriptedInputSource final : public InputSource {
public:
    ScriptedInputSource() = default;
    explicit ScriptedInputSource(InputScript script);

    /// Delivered at the next Poll.
    void Push(InputEvent event) { pushed_.push_back(std::move(event)); }
    /// Pushes the standard keyboard, mouse and touchscreen (ids from InputScript).
    void PushStandardDevices();
    /// True once every scripted event has been delivered.
    bool Finished() const { return next_ >= script_.Events().size() && pushed_.empty(); }

    void Poll(long long frame, std::vector<InputEvent>& out) override;

private:
    InputScript script_;
    std::size_t next_ = 0;
    std::vector<InputEvent> pushed_;
};

}  // namespace platform
