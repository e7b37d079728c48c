// Translation of SDL events into input events (no window needed).

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInputSource.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Feeds hand-built SDL events to one input source and checks the input events that come out. Each
// test fills in only the fields that matter, passes the event through the fixture's helper and
// compares type, id, phase or position. The source remembers things between events, such as which
// fingers are down and whether the touchscreen has been announced, so the order of events inside a
// test matters. Expected positions follow from the 800 by 600 screen set in the constructor.
class SdlInputTest : public testing_support::WorldFixture {
protected:
    SdlInputTest() : source(W()) { W().GetSystem<Display>().SetScreenSize(800, 600); }
    std::vector<InputEvent> Translate(const SDL_Event& e) {
        std::vector<InputEvent> out;
        // The list is new for each call, so its size counts the output of this one event.
        source.Translate(&e, out);
        return out;
    }
    SdlInputSource source;
};

TEST_F(SdlInputTest, KeysByPositionAndRepeatsDropped) {
    ASSERT_TRUE(source.Ok());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], InputEvent::KeyChange(SdlInputSource::kKeyboardId, Key::W, true));
    // The same key-down, now flagged as an auto-repeat, must yield nothing, so a held key reports
    // a single press.
    e.key.repeat = 1;
    EXPECT_TRUE(Translate(e).empty());
    e = SDL_Event{};
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_0;
    EXPECT_EQ(Translate(e).at(0), InputEvent::KeyChange(SdlInputSource::kKeyboardId, Key::Digit0, false));
}

TEST_F(SdlInputTest, MouseAndFingersTurnIntoLowerLeftPixels) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 4;
    e.motion.yrel = 3;
    // SDL counts y downwards from the top, the engine upwards from the bottom: 600 - 50 = 550, and
    // a motion of 3 down becomes -3.
    EXPECT_EQ(Translate(e).at(0), InputEvent::MouseMoveTo(SdlInputSource::kMouseId, {100, 550}, {4, -3}));

    e = SDL_Event{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 987654321;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.25f;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 2u);  // the touchscreen is added with its first finger
    EXPECT_EQ(out[0].type, InputEventType::DeviceAdded);
    // SDL gives finger positions as fractions of the window: 0.25 * 800 = 200, and 600 - 0.25 *
    // 600 = 450.
    EXPECT_EQ(out[1], InputEvent::TouchChange(SdlInputSource::kTouchscreenId, 0, TouchPhase::Began, {200, 450}));
    e.tfinger.fingerId = 5;  // a second finger gets the next free id
    EXPECT_EQ(Translate(e).at(0).touchId, 1);
    e.type = SDL_FINGERUP;
    // The release must carry the first finger's SDL id, which is what ties it to touch 0; finger 5
    // stays down and keeps id 1.
    e.tfinger.fingerId = 987654321;
    EXPECT_EQ(Translate(e).at(0).phase, TouchPhase::Ended);
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 42;  // id 0 is free again
    EXPECT_EQ(Translate(e).at(0).touchId, 0);
}

TEST_F(SdlInputTest, MouseMadeUpFromTouchesFollowsTheEmulationSwitch) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    EXPECT_EQ(Translate(e).size(), 2u);  // position, then the button
    // The switch sits in the world's input system, not in the source, and takes effect on the next
    // event.
    W().GetSystem<InputSystem>().SetTouchEmulatesMouse(false);
    EXPECT_TRUE(Translate(e).empty());
    e.button.which = 0;  // a real mouse
    EXPECT_EQ(Translate(e).size(), 2u);
}

TEST_F(SdlInputTest, MouseActsAsAFingerWhenAsked) {
    source.SetMouseActsAsFinger(true);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // moves without the button are no touch, and no mouse either
    e.motion.x = 10;
    e.motion.y = 10;
    EXPECT_TRUE(Translate(e).empty());
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 100;
    auto out = Translate(e);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, InputEventType::DeviceAdded);
    EXPECT_EQ(out[1], InputEvent::TouchChange(SdlInputSource::kTouchscreenId, 0, TouchPhase::Began, {100, 500}));
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 120;
    e.motion.y = 90;
    // Nothing in this event says the button is down, so the source has to remember the press. The
    // height is 600 - 90 = 510.
    EXPECT_EQ(Translate(e).at(0),
              InputEvent::TouchChange(SdlInputSource::kTouchscreenId, 0, TouchPhase::Moved, {120, 510}));
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 90;
    EXPECT_EQ(Translate(e).at(0).phase, TouchPhase::Ended);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;  // the other buttons stay the mouse's
    // The last event is compared because a position may come before the button.
    EXPECT_EQ(Translate(e).back(), InputEvent::MouseButtonChange(SdlInputSource::kMouseId, MouseButton::Right, true));
}

TEST_F(SdlInputTest, ControllerButtonsGetTheRawNumbers) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 3;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    // The id is the first controller id plus SDL's instance number 3; SDL numbers button B as 1.
    EXPECT_EQ(Translate(e).at(0), InputEvent::PadButton(SdlInputSource::kFirstControllerId + 3, 1, true));
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 3;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32768;  // pushed up
    InputEvent axis = Translate(e).at(0);
    EXPECT_EQ(axis.code, static_cast<int>(GamepadAxis::LeftY));
    // SDL's stick y grows downwards, so the sign flips. Dividing 32768 by 32767 would give 1.00003
    // and fail here, so full deflection must end at exactly 1.
    EXPECT_FLOAT_EQ(axis.axis, 1.0f);
}

}  // namespace
