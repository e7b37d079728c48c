// Device layouts: matchers, the hat switch, and decoding reports safely.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

/// A six-byte pad report: sticks in bytes 0-3, hat and four face buttons in byte 4, more buttons in byte 5.
DeviceLayout SixBytePad() {
    DeviceLayout l;
    l.name = "Six byte pad";
    l.matchers = {DeviceMatcher{"HID", "Maker", "Maker Pad", std::nullopt, std::nullopt},
                  DeviceMatcher{"HID", std::nullopt, std::nullopt, 1133, 49686}};
    l.format = FourCC("HID ");
    l.reportSize = 6;
    l.displayNames[static_cast<std::size_t>(GamepadButton::West)] = "One";
    l.decode = [](const ReportReader& r, GamepadReport& out) {
        auto b = [&](std::size_t i) { return *r.Byte(i); };  // the size was checked before
        out.leftStick = {AxisFromByte(b(0)), AxisFromByte(b(1), true)};
        out.rightStick = {AxisFromByte(b(2)), AxisFromByte(b(3), true)};
        HatDirections hat = DecodeHat(b(4) & 0x0f);
        out.Set(GamepadButton::DpadUp, hat.up);
        out.Set(GamepadButton::DpadRight, hat.right);
        out.Set(GamepadButton::DpadDown, hat.down);
        out.Set(GamepadButton::DpadLeft, hat.left);
        out.Set(GamepadButton::West, *r.Bit(4, 4));
        out.Set(GamepadButton::South, *r.Bit(4, 5));
        out.Set(GamepadButton::Start, *r.Bit(5, 5));
        // A report that says "no hat" with bit 3 set and the others clear is the only malformed one here.
        return (b(4) & 0x0f) != 0x0f;
    };
    return l;
}

TEST(DeviceMatcherTest, EveryGivenFieldMustMatch) {
    DeviceDescription pad{DeviceKind::Gamepad, "HID", "Maker", "Maker Pad", 1133, 49686};
    struct Case {
        DeviceMatcher m;
        bool matches;
    };
    const Case cases[] = {
        {{"HID", "Maker", "Maker Pad", std::nullopt, std::nullopt}, true},
        {{"HID", std::nullopt, std::nullopt, 1133, 49686}, true},
        {{"HID", std::nullopt, std::nullopt, 1133, 1}, false},
        {{"USB", "Maker", "Maker Pad", std::nullopt, std::nullopt}, false},
        {{std::nullopt, std::nullopt, "maker pad", std::nullopt, std::nullopt}, false},  // exact text
        {{}, false},  // a matcher that names nothing matches nothing
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].m.Matches(pad), cases[i].matches) << i;
}

TEST(DeviceMatcherTest, HatValuesWrapAndHighValuesMeanReleased) {
    // up, right, down, left for 0-7; everything from 8 on is released.
    const char* expected[16] = {"U", "UR", "R", "RD", "D", "DL", "L", "UL", "", "", "", "", "", "", "", ""};
    for (int v = 0; v < 16; ++v) {
        HatDirections h = DecodeHat(v);
        std::string s = std::string(h.up ? "U" : "") + (h.right ? "R" : "") + (h.down ? "D" : "") + (h.left ? "L" : "");
        std::string want = expected[v];
        std::sort(want.begin(), want.end());
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, want) << v;
    }
}

class LayoutTest : public testing_support::WorldFixture {
protected:
    LayoutTest() {
        input = &W().GetSystem<InputSystem>();
        input->RegisterLayout(SixBytePad());
        input->Scripted().Push(InputEvent::Added(7, {DeviceKind::None, "HID", "", "Generic", 1133, 49686}));
        Frames(1);
        pad = input->FirstGamepad();
    }
    void Report(std::vector<std::uint8_t> bytes) {
        input->Scripted().Push(InputEvent::Report(7, std::move(bytes)));
        Frames(1);
    }
    InputSystem* input = nullptr;
    Gamepad* pad = nullptr;
};

TEST_F(LayoutTest, RegisteredLayoutDecodesReports) {
    ASSERT_NE(pad, nullptr);  // the layout made the unknown HID device a gamepad
    ASSERT_NE(pad->Layout(), nullptr);
    EXPECT_EQ(pad->Layout()->name, "Six byte pad");
    Report({255, 0, 128, 255, 0x10 | 2, 0x20});
    EXPECT_FLOAT_EQ(pad->LeftStick().x, 1.0f);
    EXPECT_FLOAT_EQ(pad->LeftStick().y, 1.0f);  // a small byte is up
    EXPECT_NEAR(pad->RightStick().x, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(pad->RightStick().y, -1.0f);
    EXPECT_TRUE(pad->Held(GamepadButton::DpadRight));
    EXPECT_FALSE(pad->Held(GamepadButton::DpadUp));
    EXPECT_TRUE(pad->Pressed(GamepadButton::West));
    EXPECT_TRUE(pad->Held(GamepadButton::Start));
    EXPECT_EQ(pad->DisplayName(static_cast<int>(GamepadButton::West)), "One");
    EXPECT_EQ(input->RefusedReports(), 0);
}

TEST_F(LayoutTest, ShortAndMalformedReportsAreRefusedAndChangeNothing) {
    Report({255, 0, 128, 255, 0x10 | 8, 0});
    ASSERT_TRUE(pad->Held(GamepadButton::West));
    LogCapture log;
    // Exactly sized buffers: a decoder reading past the end would be caught by the address sanitiser.
    Report({0, 255, 0});
    Report({});
    Report({0, 0, 0, 0, 0x0f, 0});  // malformed by the layout's own rule
    EXPECT_EQ(input->RefusedReports(), 3);
    EXPECT_FLOAT_EQ(pad->LeftStick().x, 1.0f);
    EXPECT_TRUE(pad->Held(GamepadButton::West));
    EXPECT_EQ(log.Count("Refused input report"), 1) << log.Dump();  // one line per device
    EXPECT_TRUE(log.Contains("report of 3 bytes, expected 6"));

    std::string why;
    GamepadReport out;
    std::vector<std::uint8_t> five(5, 0);
    EXPECT_FALSE(SixBytePad().Decode(five, out, &why));
    EXPECT_EQ(why, "report of 5 bytes, expected 6");
    ReportReader r{std::span<const std::uint8_t>(five)};
    EXPECT_FALSE(r.Byte(5).has_value());
    EXPECT_FALSE(r.Bit(4, 8).has_value());
}

TEST_F(LayoutTest, ReportsForADeviceWithoutALayoutAreRefused) {
    input->Scripted().Push(InputEvent::Added(8, {DeviceKind::Gamepad, "SDL", "", "Plain", 1, 2}));
    input->Scripted().Push(InputEvent::Report(8, {1, 2, 3, 4, 5, 6}));
    LogCapture log;
    Frames(1);
    EXPECT_EQ(input->RefusedReports(), 1);
    EXPECT_TRUE(log.Contains("no layout reads reports"));
}

}  // namespace
