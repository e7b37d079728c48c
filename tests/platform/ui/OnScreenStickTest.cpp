// The on-screen stick: a pointer drag turned into a stick value.

#include <gtest/gtest.h>

#include "platform/ui/OnScreenStick.h"
#include "tests/platform/ui/UIFixture.h"

using namespace platform;

namespace {

class OnScreenStickTest : public testing_support::UIFixture {
protected:
    OnScreenStickTest() {
        knob = Element("Stick", nullptr, {80, 80}, {-700, -300});  // lower left: centre (260, 240)
        stick = knob->AddComponent<OnScreenStick>();
        stick->movementRange = 50;
    }
    Vec2 KnobCentre() { return Centre(knob); }
    SceneObject* knob = nullptr;
    OnScreenStick* stick = nullptr;
};

TEST_F(OnScreenStickTest, DragGivesAValueWithinTheRange) {
    const Vec2 start{260, 240};
    struct Case {
        Vec2 offset;  ///< finger movement, pixels
        Vec2 value;   ///< expected stick value
        Vec2 knobAt;  ///< expected knob centre
    };
    const Case cases[] = {
        {{25, 0}, {0.5f, 0}, {285, 240}},     {{0, -50}, {0, -1}, {260, 190}},
        {{150, 0}, {1, 0}, {310, 240}},        // held at the rim
        {{30, 40}, {0.6f, 0.8f}, {290, 280}},  // exactly on the rim
        {{60, 80}, {0.6f, 0.8f}, {290, 280}},  // beyond it, same direction
    };
    Finger(0, TouchPhase::Began, start);
    Frames(1);
    EXPECT_TRUE(stick->Held());
    for (const Case& c : cases) {
        Finger(0, TouchPhase::Moved, start + c.offset);
        Frames(1);
        EXPECT_NEAR(stick->Horizontal(), c.value.x, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(stick->Vertical(), c.value.y, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(KnobCentre().x, c.knobAt.x, 1e-3f);
        EXPECT_NEAR(KnobCentre().y, c.knobAt.y, 1e-3f);
    }
    Finger(0, TouchPhase::Ended, start + Vec2{60, 80});
    Frames(1);
    EXPECT_FALSE(stick->Held());
    EXPECT_EQ(stick->Value(), (Vec2{0, 0}));
    EXPECT_NEAR(KnobCentre().x, 260, 1e-3f);
}

TEST_F(OnScreenStickTest, CancelledTouchAndMouseBothRelease) {
    Finger(3, TouchPhase::Began, {260, 240});
    Frames(1);
    Finger(3, TouchPhase::Moved, {240, 240});
    Frames(1);
    EXPECT_NEAR(stick->Horizontal(), -0.4f, 1e-4f);
    Finger(3, TouchPhase::Cancelled, {240, 240});
    Frames(1);
    EXPECT_EQ(stick->Value(), (Vec2{0, 0}));  // a cancelled touch must not leave the character walking

    MouseTo({260, 240});
    MouseButton(true);
    Frames(1);
    MouseTo({260, 255});
    Frames(1);
    EXPECT_NEAR(stick->Vertical(), 0.3f, 1e-4f);  // small moves count at once: no drag threshold
    MouseButton(false);
    Frames(1);
    EXPECT_EQ(stick->Value(), (Vec2{0, 0}));
}

TEST_F(OnScreenStickTest, RangeIsInCanvasUnits) {
    canvas_->scaleFactor = 2.0f;  // 1 canvas unit = 2 pixels
    Frames(1);
    Vec2 c = KnobCentre();
    Finger(0, TouchPhase::Began, c);
    Frames(1);
    Finger(0, TouchPhase::Moved, c + Vec2{50, 0});
    Frames(1);
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
}

}  // namespace
