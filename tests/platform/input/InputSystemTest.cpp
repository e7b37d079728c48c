// Devices through the scripted source: per-frame button edges, mouse, gamepads, touches and notifications.

#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// The pad id used throughout; a second pad takes the next number.
constexpr int kPad = InputScript::kFirstGamepad;

class InputTest : public testing_support::WorldFixture {
protected:
    // The standard devices arrive as events, so one frame has to pass before the tests can find a
    // keyboard, mouse or touchscreen.
    InputTest() {
        input = &W().GetSystem<InputSystem>();
        input->Scripted().PushStandardDevices();
        Frames(1);
    }
    // Puts the event in the scripted source, where it waits for the next frame. Tests push first,
    // then run a frame, then read.
    void Push(InputEvent e) { input->Scripted().Push(std::move(e)); }
    // The new pad can be found after the next frame. The product name is what tells two pads apart
    // in the tests.
    void AddPad(int id = kPad, std::string product = "Pad") {
        Push(InputEvent::Added(id, {DeviceKind::Gamepad, "Scripted", "", std::move(product), 0, 0}));
    }
    InputSystem* input = nullptr;
};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    Keyboard* kb = input->GetKeyboard();
    ASSERT_NE(kb, nullptr);
    struct Frame {
        std::vector<std::pair<Key, bool>> events;
        bool held, pressed, released;
    };
    // The rows run in sequence on one key, each starting from the state the row before left, so
    // they cannot be reordered or removed singly. The three flags are what must be read after the
    // row's events and one frame.
    const Frame frames[] = {
        {{{Key::Space, true}}, true, true, false},
        {{}, true, false, false},
        {{{Key::Space, false}}, false, false, true},
        {{}, false, false, false},
        // A tap shorter than a frame is a press held through its frame, and the release in the next.
        {{{Key::Space, true}, {Key::Space, false}}, true, true, false},
        {{}, false, false, true},
        {{}, false, false, false},
        // Released and pressed again within a frame: both edges, held at its end.
        {{{Key::Space, true}}, true, true, false},
        {{{Key::Space, false}, {Key::Space, true}}, true, true, true},
        {{{Key::Space, false}}, false, false, true},
    };
    int i = 0;
    for (const Frame& f : frames) {
        for (auto [k, down] : f.events) Push(InputEvent::KeyChange(InputScript::kKeyboard, k, down));
        Frames(1);
        // Fetched again after the frame and not kept from the frame before.
        kb = input->GetKeyboard();
        EXPECT_EQ(kb->Held(Key::Space), f.held) << "frame " << i;
        EXPECT_EQ(kb->Pressed(Key::Space), f.pressed) << "frame " << i;
        EXPECT_EQ(kb->Released(Key::Space), f.released) << "frame " << i;
        // Asking the input system through a control must give the same answer as asking the
        // keyboard itself.
        EXPECT_EQ(input->Pressed(Keyboard::Control(Key::Space)), f.pressed) << "frame " << i;
        ++i;
    }
    EXPECT_FALSE(kb->Held(Key::A));
}

// Every kind of button keeps a tap that began and ended between two samplings.
TEST_F(InputTest, ATapWithinOneFrameIsAPressThenAReleaseForEveryButton) {
    // The pad cases below address this device by its id, so it has to be attached before the first
    // tap.
    AddPad();
    Frames(1);
    struct Case {
        const char* what;
        std::vector<InputEvent> tap;
        ButtonControl control;
    };
    // The trigger is moved as an axis, from 0 to 1 and back, but asked for as a button, so its
    // press has to be worked out from the value.
    const Case cases[] = {
        {"key",
         {InputEvent::KeyChange(InputScript::kKeyboard, Key::E, true),
          InputEvent::KeyChange(InputScript::kKeyboard, Key::E, false)},
         Keyboard::Control(Key::E)},
        {"mouse button",
         {InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, true),
          InputEvent::MouseButtonChange(InputScript::kMouse, MouseButton::Left, false)},
         Mouse::Control(MouseButton::Left)},
        {"gamepad button",
         {InputEvent::PadButton(kPad, static_cast<int>(GamepadButton::South), true),
          InputEvent::PadButton(kPad, static_cast<int>(GamepadButton::South), false)},
         ButtonControl{DeviceKind::Gamepad, kPad, static_cast<int>(GamepadButton::South)}},
        {"gamepad trigger",
         {InputEvent::PadAxis(kPad, GamepadAxis::RightTrigger, 1.0f),
          InputEvent::PadAxis(kPad, GamepadAxis::RightTrigger, 0.0f)},
         ButtonControl{DeviceKind::Gamepad, kPad, static_cast<int>(GamepadButton::RightTrigger)}},
    };
    for (const Case& c : cases) {
        // Press and release go in before a single frame runs. Reading just the final state would
        // miss the tap altogether.
        for (const InputEvent& e : c.tap) Push(e);
        Frames(1);
        EXPECT_TRUE(input->Pressed(c.control)) << c.what;
        EXPECT_TRUE(input->Held(c.control)) << c.what << ": held through the frame of the tap";
        EXPECT_FALSE(input->Released(c.control)) << c.what;
        // The release that was held back takes effect here, one frame after the press.
        Frames(1);
        EXPECT_FALSE(input->Pressed(c.control)) << c.what;
        EXPECT_FALSE(input->Held(c.control)) << c.what;
        EXPECT_TRUE(input->Released(c.control)) << c.what << ": released in the next frame";
        // A third frame shows that the release edge, too, lasts for one frame.
        Frames(1);
        EXPECT_FALSE(input->Released(c.control)) << c.what;
    }
}

TEST_F(InputTest, MouseDeltaAndScrollAreThisFramesOnly) {
    Push(InputEvent::MouseMoveTo(InputScript::kMouse, {100, 100}, {3, 4}));
    // Two moves in one frame: the deltas add up, 3 + 5 = 8 and 4 - 2 = 2, while the position is
    // that of the last move.
    Push(InputEvent::MouseMoveTo(InputScript::kMouse, {105, 98}, {5, -2}));
    Push(InputEvent::Scroll(InputScript::kMouse, {0, 1}));
    Frames(1);
    Mouse* m = input->GetMouse();
    EXPECT_EQ(m->Position(), (Vec2{105, 98}));
    EXPECT_EQ(m->Delta(), (Vec2{8, 2}));
    EXPECT_EQ(m->Scroll(), (Vec2{0, 1}));
    // A frame without mouse events clears the delta and the scroll but keeps the position.
    Frames(1);
    EXPECT_EQ(m->Delta(), (Vec2{0, 0}));
    EXPECT_EQ(m->Scroll(), (Vec2{0, 0}));
    EXPECT_EQ(m->Position(), (Vec2{105, 98}));
}

TEST_F(InputTest, GamepadButtonsByNumberAndByName) {
    AddPad();
    Push(InputEvent::PadButton(kPad, 1, true));   // joystick button 1: east
    Push(InputEvent::PadButton(kPad, 17, true));  // an unnamed extra button
    Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, 0.4f));
    Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftY, -2.0f));  // clamped
    Push(InputEvent::PadAxis(kPad, GamepadAxis::RightTrigger, 0.7f));
    Frames(1);
    Gamepad* pad = input->CurrentGamepad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->Pressed(GamepadButton::East));
    EXPECT_TRUE(pad->RawHeld(1));
    EXPECT_TRUE(pad->RawPressed(17));
    // Valid numbers run from 0 to 19; one past the end and a negative one both read as not held.
    EXPECT_FALSE(pad->RawHeld(20));
    EXPECT_FALSE(pad->RawHeld(-1));
    EXPECT_EQ(pad->LeftStick(), (Vec2{0.4f, -1.0f}));
    EXPECT_FLOAT_EQ(pad->RightTrigger(), 0.7f);
    EXPECT_TRUE(pad->Held(GamepadButton::RightTrigger));  // past the press point
    EXPECT_EQ(pad->DisplayName(1), "East");
    // The stick read through its control gives the same clamped value as the pad's own method.
    EXPECT_EQ(input->Read(pad->StickOf(GamepadStick::Left)), (Vec2{0.4f, -1.0f}));

    Push(InputEvent::PadButton(kPad, static_cast<int>(GamepadButton::DpadLeft), true));
    Push(InputEvent::PadButton(kPad, static_cast<int>(GamepadButton::DpadUp), true));
    Frames(1);
    // The four direction buttons are combined into a vector: left is -1 in x and up is +1 in y.
    EXPECT_EQ(pad->Dpad(), (Vec2{-1, 1}));
    // No release came for East, so it stays held, but its press edge belonged to the frame before.
    EXPECT_FALSE(pad->Pressed(GamepadButton::East));
    EXPECT_TRUE(pad->Held(GamepadButton::East));
}

TEST_F(InputTest, ControlsOfAGoneGamepadAndUnattachedControlsReportNothing) {
    AddPad();
    Frames(1);
    // Both controls are taken while the pad is attached and used again after it has gone.
    ButtonControl south = input->CurrentGamepad()->Control(GamepadButton::South);
    StickControl stick = input->CurrentGamepad()->StickOf(GamepadStick::Right);
    EXPECT_EQ(south, input->CurrentGamepad()->RawControl(0));  // the same physical button
    EXPECT_NE(south, input->CurrentGamepad()->RawControl(1));
    // Raw button 0 is the South button, as the comparison above shows, so this presses the control
    // that was kept.
    Push(InputEvent::PadButton(kPad, 0, true));
    Push(InputEvent::PadAxis(kPad, GamepadAxis::RightX, 1.0f));
    Frames(1);
    EXPECT_TRUE(input->Held(south));
    EXPECT_EQ(input->Read(stick).x, 1.0f);

    Push(InputEvent::Removed(kPad));
    Frames(1);
    EXPECT_EQ(input->CurrentGamepad(), nullptr);
    EXPECT_FALSE(input->Held(south));
    // A stick whose pad is gone reads as centred, although it was at 1.0 when the pad was removed.
    EXPECT_EQ(input->Read(stick), (Vec2{0, 0}));
    // A control made without a device must answer false to all three questions.
    ButtonControl none;
    EXPECT_FALSE(input->Held(none) || input->Pressed(none) || input->Released(none));
    EXPECT_FALSE(input->CurrentGamepad() && input->CurrentGamepad()->RawControl(25).Attached());
}

TEST_F(InputTest, CurrentGamepadIsTheOneUsedLast) {
    AddPad(kPad, "First");
    AddPad(kPad + 1, "Second");
    Frames(1);
    EXPECT_EQ(input->CurrentGamepad()->Description().product, "Second");  // added last
    // The first pad goes by the order of arrival and does not follow use, unlike the current one.
    EXPECT_EQ(input->FirstGamepad()->Description().product, "First");
    Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, 0.1f));  // too small to count as use
    Frames(1);
    EXPECT_EQ(input->CurrentGamepad()->Description().product, "Second");
    // A button press counts as use, so the current pad changes back to the one added first.
    Push(InputEvent::PadButton(kPad, 3, true));
    Frames(1);
    EXPECT_EQ(input->CurrentGamepad()->Description().product, "First");
}

TEST_F(InputTest, TouchPhasesThroughBeginStationaryMoveEndAndCancel) {
    // Asks anew for each check, so that the list is that of the frame just run.
    auto touches = [&] { return input->Touches(); };
    auto push = [&](int id, TouchPhase p, Vec2 pos) {
        Push(InputEvent::TouchChange(InputScript::kTouchscreen, id, p, pos));
    };
    push(0, TouchPhase::Began, {100, 100});
    push(1, TouchPhase::Began, {1500, 200});
    Frames(1);
    // Asserted, because the following lines index into the list.
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(touches()[0].id, 0);  // 0 is a real finger id

    push(0, TouchPhase::Moved, {130, 90});
    Frames(1);
    EXPECT_EQ(touches()[0].phase, TouchPhase::Moved);
    // The move is measured from the last position, 130 - 100 = 30 and 90 - 100 = -10, while the
    // start position stays where the finger came down.
    EXPECT_EQ(touches()[0].delta, (Vec2{30, -10}));
    EXPECT_EQ(touches()[0].startPosition, (Vec2{100, 100}));
    // Finger 1 had no event in this frame, so it turns from Began to Stationary with no delta.
    EXPECT_EQ(touches()[1].phase, TouchPhase::Stationary);
    EXPECT_EQ(touches()[1].delta, (Vec2{0, 0}));

    // Ended and cancelled fingers are listed in the frame they end, then gone.
    push(0, TouchPhase::Ended, {130, 90});
    push(1, TouchPhase::Cancelled, {1500, 200});
    Frames(1);
    ASSERT_EQ(touches().size(), 2u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(touches()[1].phase, TouchPhase::Cancelled);
    EXPECT_TRUE(touches()[1].Ending());
    Frames(1);
    EXPECT_TRUE(touches().empty());

    // Down and up within one frame: both phases are seen, one frame each.
    push(4, TouchPhase::Began, {50, 50});
    // Pushed together with the Began above. The end is held back for a frame, so that code looking
    // once a frame sees the finger at all.
    push(4, TouchPhase::Ended, {50, 50});
    Frames(1);
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::Began);
    Frames(1);
    ASSERT_EQ(touches().size(), 1u);
    EXPECT_EQ(touches()[0].phase, TouchPhase::Ended);
    Frames(1);
    EXPECT_TRUE(touches().empty());
}

TEST_F(InputTest, QuickTapsAtOnePlaceCountUp) {
    // One whole tap with finger 0. The count is read while the finger is down, and at(0) throws if
    // no touch is listed.
    auto tap = [&](Vec2 p) {
        Push(InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Began, p));
        Frames(1);
        int count = input->Touches().at(0).tapCount;
        Push(InputEvent::TouchChange(InputScript::kTouchscreen, 0, TouchPhase::Ended, p));
        // Two frames: the first lists the finger as ended, the second clears it from the list
        // before the next tap.
        Frames(2);
        return count;
    };
    EXPECT_EQ(tap({200, 200}), 1);
    // 5 units away from the first tap still counts as the same place; the 400 units of the next
    // one start the count again.
    EXPECT_EQ(tap({205, 200}), 2);
    EXPECT_EQ(tap({600, 200}), 1);  // too far away
    // The place is the same as for the tap before, so the second of waiting is all that can
    // restart the count.
    Step(1.0f);
    EXPECT_EQ(tap({600, 200}), 1);  // too late
}

// Hears of device changes in two ways, one listener bound to the component and one subscription
// held as a member. Both capture this, so both must end when the component is destroyed.
class Listener : public Component {
    PLATFORM_COMPONENT(Listener)
    void OnCreate() override {
        auto& input = GetWorld().GetSystem<InputSystem>();
        input.DeviceChanges().AddListener(*this, [this](InputDevice& d, DeviceChange c) {
            // Notes added devices by name; the other handler counts changes of whatever kind.
            if (c == DeviceChange::Added) added.push_back(d.Description().product);
        });
        // Keeping the Subscription as a member ties it to the component's life.
        keep = input.DeviceChanges().Subscribe([this](InputDevice&, DeviceChange) { ++viaSubscription; });
    }
    std::vector<std::string> added;
    int viaSubscription = 0;
    Subscription keep;
};

TEST_F(InputTest, DeviceNotificationsEndWithTheirSubscriber) {
    SceneObject* character = W().CreateObject("Character");
    auto* listener = character->AddComponent<Listener>();
    AddPad(kPad, "Pad A");
    Frames(1);
    EXPECT_EQ(listener->added, (std::vector<std::string>{"Pad A"}));
    EXPECT_EQ(listener->viaSubscription, 1);

    // The character dies (scene reload) while the input system lives on.
    W().Destroy(character);
    // The listener pointer must not be used from here on.
    Frames(2);  // freed at the end of the frame
    // Read before the next events go out. Zero means that the bound listener and the subscription
    // have both gone.
    int before = input->DeviceChanges().ListenerCount();
    AddPad(kPad + 1, "Pad B");
    // One pad comes and one goes in the same frame, so changes are raised after the listeners have
    // ended, and one pad is left.
    Push(InputEvent::Removed(kPad));
    Frames(1);  // would touch freed memory if the listeners were still there
    EXPECT_EQ(before, 0);
    EXPECT_EQ(input->Gamepads().size(), 1u);
}

TEST_F(InputTest, SubscriptionOutlivingTheWorldEndsHarmlessly) {
    // Held by the test itself, so it lives longer than the system it subscribes to.
    Subscription s = input->DeviceChanges().Subscribe([](InputDevice&, DeviceChange) {});
    EXPECT_TRUE(s.Active());
    // The input pointer belongs to the old world, so from here on the test touches only the
    // subscription.
    ResetWorld({});
    EXPECT_FALSE(s.Active());
    // Resetting a subscription that has already ended must do nothing.
    s.Reset();
}

}  // namespace
