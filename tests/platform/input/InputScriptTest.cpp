// The scripted form of input: JSON round trips, faults in scripts, and recording a session to replay it.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// A short session that uses keys, mouse, touch, pad and a raw report. Frames count from 1 and go
// up in the order of the calls.
InputScript SampleScript() {
    InputScript s;
    s.AddStandardDevices();
    // Added in frame 1, ahead of the pad events below that name device 10. Devices 1, 2 and 3 are
    // the keyboard, mouse and touchscreen from AddStandardDevices.
    s.Add(1, InputEvent::Added(10, {DeviceKind::Gamepad, "HID", "Maker", "Pad", 1133, 49686}));
    s.Add(2, InputEvent::KeyChange(1, Key::LeftShift, true));
    s.Add(2, InputEvent::MouseMoveTo(2, {12.5f, 700.25f}, {0.1f, -3}));
    s.Add(3, InputEvent::MouseButtonChange(2, MouseButton::Right, true));
    s.Add(3, InputEvent::Scroll(2, {0, -2}));
    s.Add(4, InputEvent::TouchChange(3, 0, TouchPhase::Began, {400, 300}));
    s.Add(5, InputEvent::TouchChange(3, 0, TouchPhase::Cancelled, {410, 300}));
    // 19 is the highest button number a script accepts, so the round trip covers the edge of the
    // range.
    s.Add(5, InputEvent::PadButton(10, 19, true));
    // A value with many digits shows whether the text form keeps enough of them: the events are
    // compared for equality, with no tolerance.
    s.Add(6, InputEvent::PadAxis(10, GamepadAxis::RightTrigger, 0.123456f));
    s.Add(6, InputEvent::Report(10, {0, 255, 7, 8, 9, 10}));
    s.Add(7, InputEvent::KeyChange(1, Key::LeftShift, false));
    s.Add(8, InputEvent::Removed(10));
    return s;
}

TEST(InputScriptTest, JsonRoundTripKeepsEveryEventExactly) {
    InputScript s = SampleScript();
    auto back = InputScript::FromJsonText(s.ToJsonText(), "sample.json");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Events(), s.Events());
}

// The size in a frame is the last change at or before it, however the sizes were noted.
TEST(InputScriptTest, ScreenAtAnswersTheLastChangeAtOrBeforeTheFrame) {
    InputScript s;
    s.NoteFrame(3, 0.02f, 800, 600);
    s.NoteFrame(10, 0.02f, 1024, 768);
    s.NoteFrame(6, 0.02f, 640, 360);    // noted late: still takes its place between the others
    s.NoteFrame(10, 0.02f, 1024, 768);  // unchanged: no new entry
    EXPECT_EQ(s.Screens(), (std::vector<ScriptedScreen>{{3, 800, 600}, {6, 640, 360}, {10, 1024, 768}}));
    // Covers the frames before the first size, the exact frames of a change, the gaps between them
    // and a frame far past the last entry, where the last size goes on.
    const struct {
        long long frame;
        int width;  // 0: no size yet
    } cases[] = {{1, 0}, {2, 0}, {3, 800}, {5, 800}, {6, 640}, {9, 640}, {10, 1024}, {1000000, 1024}};
    for (const auto& c : cases) {
        const std::optional<ScriptedScreen> at = s.ScreenAt(c.frame);
        EXPECT_EQ(at ? at->width : 0, c.width) << "frame " << c.frame;
    }
}

TEST(InputScriptTest, FrameTimesAndScreenSizesRoundTripAndBadOnesAreReported) {
    InputScript s = SampleScript();
    // An uneven step that a rounded text form would alter; the frame times are compared exactly
    // below.
    s.NoteFrame(1, 0.0123f, 1280, 720);
    s.NoteFrame(2, 1.0f / 60.0f, 1280, 720);  // same screen: no new entry
    s.NoteFrame(3, 0.031f, 800, 600);
    auto back = InputScript::FromJsonText(s.ToJsonText(), "timed.json");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->DeltaTimes(), s.DeltaTimes()) << "frame times are kept to the bit";
    EXPECT_EQ(back->Screens(), (std::vector<ScriptedScreen>{{1, 1280, 720}, {3, 800, 600}}));
    // Frame 2 has no entry of its own, so it answers with the size from frame 1; frame 9 likewise
    // falls back to frame 3.
    EXPECT_EQ(back->ScreenAt(2)->width, 1280);
    EXPECT_EQ(back->ScreenAt(9)->height, 600);

    LogCapture log;
    // Two of the four frame times are bad, and so are two of the three screens. The script as a
    // whole must still load.
    auto bad = InputScript::FromJsonText(R"({ "events": [], "deltaTimes": [0.02, -1, "x", 0.03],
        "screens": [ { "frame": 1, "size": [640, 360] }, { "frame": 2, "size": [0, 5] }, 7 ] })",
                                         "bad.json");
    ASSERT_TRUE(bad.has_value());
    // Bad times are replaced and not dropped, because a time belongs to a frame by its place in
    // the list: 0.03 has to stay the fourth.
    EXPECT_EQ(bad->DeltaTimes(), (std::vector<float>{0.02f, 1.0f / 60.0f, 1.0f / 60.0f, 0.03f}))
        << "a bad frame time counts as the default step";
    // Bad screens are left out instead, since each entry carries its own frame number and the
    // others do not shift.
    EXPECT_EQ(bad->Screens().size(), 1u);
    for (const char* f :
         {"bad.json:/deltaTimes/1", "bad.json:/deltaTimes/2", "bad.json:/screens/1", "bad.json:/screens/2"})
        EXPECT_EQ(log.Count(f), 1) << f << "\n" << log.Dump();
}

TEST(InputScriptTest, MalformedEntriesAreReportedAndSkipped) {
    // Eight entries of which the first and the last are valid. The six between them have one fault
    // each, so a reader that gave up at the first fault would lose the last entry.
    const char* text = R"({ "events": [
        { "frame": 1, "type": "Key", "device": 1, "key": "Space", "down": true },
        { "frame": 2, "type": "Key", "device": 1, "key": "Spacebar", "down": true },
        { "frame": 0, "type": "Key", "device": 1, "key": "A", "down": true },
        { "frame": 3, "type": "GamepadButton", "device": 10, "button": 20, "down": true },
        { "frame": 3, "type": "DeviceReport", "device": 10, "report": [1, 256] },
        { "frame": 4, "type": "Touch", "device": 3, "touch": 0, "phase": "Began", "position": [1e300, 2] },
        { "frame": 4, "type": "Teleport", "device": 1 },
        { "frame": 5, "type": "MouseMove", "device": 2, "position": [1, 2] } ] })";
    LogCapture log;
    auto s = InputScript::FromJsonText(text, "replay.json");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Events().size(), 2u);
    // Each fault once, at the field it is in, as every content file reports them.
    const char* faults[] = {"replay.json:/events/1/key: unknown key \"Spacebar\"",
                            "/events/2/frame: 0 is not above 0",
                            "/events/3/button: 20 is not from 0 to 19",
                            "/events/4/report/1: number out of range: 256 (0 to 255)",
                            "/events/5/position/0: number out of range",
                            "/events/6/type: unknown event type"};
    for (const char* f : faults) EXPECT_EQ(log.Count(f), 1) << f << "\n" << log.Dump();
    // Together with the single matches above, a total of six shows that no entry is reported twice
    // and no valid one is reported at all.
    EXPECT_EQ(log.Count("replay.json:"), 6) << log.Dump();

    // Missing and unknown fields, and a field of the wrong kind, leave the entry out too.
    LogCapture more;
    // The first four entries are faulty and the fifth is good. An unknown field such as "speed"
    // costs the whole entry, even though its other fields are fine.
    auto partial = InputScript::FromJsonText(R"({ "events": [
        { "frame": 1, "type": "Key", "device": 1, "key": "A" },
        { "frame": 1, "type": "MouseScroll", "device": 2, "scroll": [0, 1], "speed": 3 },
        { "frame": "soon", "type": "DeviceRemoved", "device": 1 },
        { "type": "DeviceRemoved", "device": 1 },
        { "frame": 2, "type": "GamepadAxis", "device": 10, "axis": "LeftX", "value": 0.5 } ] })",
                                             "partial.json");
    ASSERT_TRUE(partial.has_value());
    // Asserted and not just expected, because the next line reads element 0.
    ASSERT_EQ(partial->Events().size(), 1u);
    EXPECT_EQ(partial->Events()[0].event.type, InputEventType::GamepadAxis);
    for (const char* f :
         {"partial.json:/events/0: missing \"down\"", "partial.json:/events/1/speed: unknown field",
          "partial.json:/events/2/frame: expected a whole number", "partial.json:/events/3: missing \"frame\""})
        EXPECT_EQ(more.Count(f), 1) << f << "\n" << more.Dump();

    // Unlike a bad entry, a root that is not an object or a text that is cut off yields no script
    // at all.
    EXPECT_FALSE(InputScript::FromJsonText("[1, 2]", "bad.json").has_value());
    EXPECT_FALSE(InputScript::FromJsonText("{ \"events\": [", "cut.json").has_value());
}

/// A digest of what the game could read from the devices, frame by frame.
std::string Trace(InputSystem& input) {
    // A device that is absent adds nothing to the digest, so devices coming and going show up as
    // differences too.
    std::string t;
    if (Keyboard* k = input.GetKeyboard())
        t += std::string(k->Held(Key::W) ? "W" : "-") + (k->Held(Key::LeftShift) ? "^" : "");
    if (Mouse* m = input.GetMouse())
        t += "m" + std::to_string(m->Position().x) + "," + std::to_string(m->Delta().y) +
             (m->Pressed(MouseButton::Left) ? "P" : "");
    for (const Touch& touch : input.Touches())
        t += "t" + std::to_string(touch.id) + std::string(TouchPhaseName(touch.phase)) + std::to_string(touch.delta.x);
    if (Gamepad* g = input.CurrentGamepad())
        t += "g" + std::to_string(g->LeftStick().x) + (g->Held(GamepadButton::South) ? "S" : "");
    // The bar closes the frame, so the same values spread differently over the frames cannot give
    // the same string.
    return t + "|";
}

TEST(InputScriptTest, RecordedSessionReplaysTheSameInFreshWorld) {
    // A "live" session: devices come in, play goes on, and recording starts after a few frames, with
    // shift already held.
    LogCapture log;  // the sample's report goes to a pad without a layout: refused, and logged
    // Both results are declared outside the block, so they outlive the world that is recorded.
    std::string live;
    InputScript recorded;
    {
        World world;
        auto& input = world.GetSystem<InputSystem>();
        input.SetSource(std::make_unique<ScriptedInputSource>(SampleScript()));
        // These two frames are not recorded. The replay starts in a world that never saw them, so
        // the recording itself has to bring the devices and the held shift key.
        for (int i = 0; i < 2; ++i) world.Tick(1.0f / 60.0f);
        input.StartRecording();
        auto& s = input.Scripted();  // the same source, for extra live events
        for (int f = 0; f < 12; ++f) {
            // W is down for two frames and up for two, so half of these events repeat the state
            // the key is already in.
            s.Push(InputEvent::KeyChange(1, Key::W, f % 4 < 2));
            s.Push(InputEvent::MouseMoveTo(2, {100.0f + f, 50.0f}, {1.0f, -0.5f * f}));
            // Finger 2 comes down, moves and lifts in frames of its own, while the sample's
            // remaining events, such as the shift release and the pad's removal, still arrive from
            // the same source.
            if (f == 3) s.Push(InputEvent::TouchChange(3, 2, TouchPhase::Began, {10, 10}));
            if (f == 5) s.Push(InputEvent::TouchChange(3, 2, TouchPhase::Moved, {30, 12}));
            if (f == 7) s.Push(InputEvent::TouchChange(3, 2, TouchPhase::Ended, {30, 12}));
            world.Tick(1.0f / 60.0f);
            // Read after the tick, when the frame's input has been taken in; the replay below
            // reads at the same point.
            live += Trace(input);
        }
        recorded = input.StopRecording();
    }
    // Goes through the JSON text and not straight from the object, so a loss in writing or reading
    // would show in the replay as well.
    auto text = recorded.ToJsonText();
    auto replay = InputScript::FromJsonText(text, "recorded.json");
    ASSERT_TRUE(replay.has_value());

    World fresh;
    auto& input = fresh.GetSystem<InputSystem>();
    input.SetSource(std::make_unique<ScriptedInputSource>(*replay));
    std::string replayed;
    for (int f = 0; f < 12; ++f) {
        // The same step and the same number of frames as in the recording, so the two digests line
        // up frame for frame.
        fresh.Tick(1.0f / 60.0f);
        replayed += Trace(input);
    }
    EXPECT_EQ(replayed, live);
}

}  // namespace
