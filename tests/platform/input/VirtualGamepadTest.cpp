// The code-driven gamepad: what its driver sets reaches the input system as an ordinary pad, only changes
// go out, and a recording of it replays to the same readings without it.

#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "platform/input/VirtualGamepad.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

class VirtualGamepadTest : public testing_support::WorldFixture {
protected:
    InputSystem& Input() { return W().GetSystem<InputSystem>(); }
};

/// What the first gamepad reads after each frame.
struct Reading {
    Vec2 left{0.0f};
    float rightTrigger = 0.0f;
    bool southPressed = false, southHeld = false, triggerHeld = false;
    bool operator==(const Reading&) const = default;
};

Reading Read(const InputSystem& input) {
    Reading r;
    if (const Gamepad* pad = input.CurrentGamepad()) {
        r.left = pad->LeftStick();
        r.rightTrigger = pad->RightTrigger();
        r.southPressed = pad->Pressed(GamepadButton::South);
        r.southHeld = pad->Held(GamepadButton::South);
        r.triggerHeld = pad->Held(GamepadButton::RightTrigger);
    }
    return r;
}

// Frame by frame: what the driver does and what the pad reads.
void Drive(VirtualGamepad& pad, long long frame) {
    if (frame == 2) pad.SetStick(GamepadStick::Left, {3.0f, 4.0f});  // too long: shortened to (0.6, 0.8)
    if (frame == 3) pad.Tap(GamepadButton::South);
    if (frame == 4) pad.SetTrigger(GamepadStick::Right, 0.7f);
    if (frame == 6) {
        pad.SetStick(GamepadStick::Left, {0.1234567f, 0.0f});
        pad.SetTrigger(GamepadStick::Right, 0.0f);
    }
}

TEST_F(VirtualGamepadTest, WhatTheDriverSetsIsReadAsAPadAndARecordingReplaysIt) {
    auto owned = std::make_unique<VirtualGamepad>();
    VirtualGamepad* pad = owned.get();
    pad->SetDriver(Drive);
    Input().SetSource(std::move(owned));
    Input().StartRecording();
    std::vector<Reading> live;
    for (int f = 1; f <= 8; ++f) {
        Frames(1);
        live.push_back(Read(Input()));
    }
    ASSERT_NE(Input().CurrentGamepad(), nullptr);
    EXPECT_EQ(Input().CurrentGamepad()->Description(), VirtualGamepad::Description());
    EXPECT_NEAR(live[1].left.x, 0.6f, 1.0f / VirtualGamepad::kResolution);
    EXPECT_NEAR(live[1].left.y, 0.8f, 1.0f / VirtualGamepad::kResolution);
    EXPECT_TRUE(live[2].southPressed && live[2].southHeld) << "a tap is a press in its frame";
    EXPECT_FALSE(live[3].southHeld) << "and the release in the next";
    EXPECT_TRUE(live[3].triggerHeld && live[4].triggerHeld);
    EXPECT_FALSE(live[5].triggerHeld);
    EXPECT_EQ(live[5].left.x, VirtualGamepad::Quantize(0.1234567f)) << "values are kept at the pad's steps";

    const InputScript script = Input().StopRecording();
    // Changes only: the device, the stick's two axes, the tap's two edges, the trigger, then the stick's two
    // axes and the trigger again.
    EXPECT_EQ(script.Events().size(), 1u + 2u + 2u + 1u + 3u);

    // The recorded script, through JSON, played into a fresh world reads the same frame by frame.
    std::optional<InputScript> back = InputScript::FromJsonText(script.ToJsonText(), "pad.json");
    ASSERT_TRUE(back);
    ResetWorld(WorldSettings{});
    Input().SetSource(std::make_unique<ScriptedInputSource>(*back));
    for (int f = 1; f <= 8; ++f) {
        Frames(1);
        EXPECT_EQ(Read(Input()), live[static_cast<std::size_t>(f - 1)]) << "frame " << f;
    }
}

}  // namespace
