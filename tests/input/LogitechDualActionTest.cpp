/*
 * Checks how a six-byte gamepad report is decoded into sticks, hat and buttons, and which device
 * descriptions are accepted as this pad. The tests call the decoder directly with hand-made bytes,
 * so no input system or world is needed. Most start from a resting report and change one part,
 * which shows that the parts do not disturb each other.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "input/LogitechDualAction.h"

namespace {

constexpr platform::DeviceKind kPad = platform::DeviceKind::Gamepad;

using Bytes = std::array<std::uint8_t, 6>;

// Decodes a report that is expected to be accepted. The format tag needs its trailing space. A
// refusal is recorded as a failure but does not stop the test, so the caller then goes on with a
// default state.
DualActionState DecodeOrFail(const Bytes& bytes) {
    DualActionState s;
    EXPECT_TRUE(LogitechDualAction::DecodeReport("HID ", bytes, s));
    return s;
}

TEST(DualActionReport, RestingReportIsCentredAndReleased) {
    // A byte has no exact middle: 0x80 is 128, and 128 / 255 * 2 - 1 is about 0.004. That is why
    // the centre checks allow 0.005.
    const DualActionState s = DecodeOrFail({0x80, 0x80, 0x80, 0x80, 0x08, 0x00});
    EXPECT_NEAR(s.leftStick.value.x, 0.0f, 0.005f);
    EXPECT_NEAR(s.leftStick.value.y, 0.0f, 0.005f);
    EXPECT_EQ(s.hat, 8);
    EXPECT_FALSE(s.dpadUp || s.dpadDown || s.dpadLeft || s.dpadRight);
    EXPECT_FALSE(s.buttonWest || s.buttonSouth || s.buttonEast || s.buttonNorth || s.leftShoulder || s.rightShoulder ||
                 s.leftTrigger || s.rightTrigger || s.select || s.start || s.leftStickPress || s.rightStickPress);
}

TEST(DualActionReport, SticksAreRecentredAndYIsInverted) {
    // ex and ey are the signed stick values. The other four are one-sided amounts from 0 to 1, so
    // a push to the left gives left 1 and right 0, never a negative number.
    struct Case {
        std::uint8_t x, y;
        float ex, ey, left, right, up, down;
    };
    const Case cases[] = {
        {0x00, 0xFF, -1.0f, -1.0f, 1.0f, 0.0f, 0.0f, 1.0f},  // full left, full down
        {0xFF, 0x00, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f},    // full right, full up (a small byte is up)
        {0xC0, 0x40, 192.0f / 255 * 2 - 1, 1 - 64.0f / 255 * 2, 0.0f, 192.0f / 255 * 2 - 1, 1 - 64.0f / 255 * 2, 0.0f},
    };
    for (const auto& c : cases) {
        // Left stick in bytes 0 and 1, right stick in bytes 2 and 3.
        const DualActionState l = DecodeOrFail({c.x, c.y, 0x80, 0x80, 0x08, 0x00});
        const DualActionState r = DecodeOrFail({0x80, 0x80, c.x, c.y, 0x08, 0x00});
        for (const DualActionStick* stick : {&l.leftStick, &r.rightStick}) {
            EXPECT_NEAR(stick->value.x, c.ex, 1e-6f);
            EXPECT_NEAR(stick->value.y, c.ey, 1e-6f);
            EXPECT_NEAR(stick->left, c.left, 1e-6f);
            EXPECT_NEAR(stick->right, c.right, 1e-6f);
            EXPECT_NEAR(stick->up, c.up, 1e-6f);
            EXPECT_NEAR(stick->down, c.down, 1e-6f);
        }
        // The stick that was not moved stays centred, which catches a decoder that mixes up the
        // two byte pairs.
        EXPECT_NEAR(l.rightStick.value.x, 0.0f, 0.005f);
        EXPECT_NEAR(r.leftStick.value.x, 0.0f, 0.005f);
    }
}

TEST(DualActionReport, EveryHatValue) {
    struct Case {
        std::uint8_t hat;
        bool up, right, down, left;
    };
    // The values run clockwise from up in steps of 45 degrees, so even ones light one direction
    // and odd ones two: 3 is right and down, 7 is up and left. From 8 on, nothing is lit.
    const Case cases[] = {
        {0, true, false, false, false},  {1, true, true, false, false},    {2, false, true, false, false},
        {3, false, true, true, false},   {4, false, false, true, false},   {5, false, false, true, true},
        {6, false, false, false, true},  {7, true, false, false, true},    {8, false, false, false, false},
        {9, false, false, false, false}, {12, false, false, false, false}, {15, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The face-button bits above the hat must not disturb it.
        for (std::uint8_t high : {std::uint8_t{0x00}, std::uint8_t{0xF0}}) {
            const DualActionState s =
                DecodeOrFail({0x80, 0x80, 0x80, 0x80, static_cast<std::uint8_t>(high | c.hat), 0});
            EXPECT_EQ(s.dpadUp, c.up) << int(c.hat);
            EXPECT_EQ(s.dpadRight, c.right) << int(c.hat);
            EXPECT_EQ(s.dpadDown, c.down) << int(c.hat);
            EXPECT_EQ(s.dpadLeft, c.left) << int(c.hat);
            // Values above 7 all read back as 8, so callers have a single value for a released
            // hat.
            EXPECT_EQ(s.hat, c.hat <= 7 ? c.hat : 8);
        }
    }
}

TEST(DualActionReport, EveryButtonBitLightsOneButton) {
    struct Case {
        int byte, bit;
        bool DualActionState::*button;
        const char* name;
    };
    const Case cases[] = {
        {4, 4, &DualActionState::buttonWest, "One"},    {4, 5, &DualActionState::buttonSouth, "Two"},
        {4, 6, &DualActionState::buttonEast, "Three"},  {4, 7, &DualActionState::buttonNorth, "Four"},
        {5, 0, &DualActionState::leftShoulder, "Five"}, {5, 1, &DualActionState::rightShoulder, "Six"},
        {5, 2, &DualActionState::leftTrigger, "Seven"}, {5, 3, &DualActionState::rightTrigger, "Eight"},
        {5, 4, &DualActionState::select, "Nine"},       {5, 5, &DualActionState::start, "Ten"},
        {5, 6, &DualActionState::leftStickPress, "L3"}, {5, 7, &DualActionState::rightStickPress, "R3"},
    };
    for (const auto& c : cases) {
        // Starts at rest with hat 8, because a zero in byte 4 would mean hat up. Setting bit 4
        // there turns 0x08 into 0x18.
        Bytes bytes{0x80, 0x80, 0x80, 0x80, 0x08, 0x00};
        bytes[static_cast<std::size_t>(c.byte)] |= static_cast<std::uint8_t>(1u << c.bit);
        const DualActionState s = DecodeOrFail(bytes);
        // Comparing addresses expects true for the row under test and false for the other eleven,
        // so a bit that lights two buttons fails too.
        for (const auto& other : cases) EXPECT_EQ(s.*other.button, &other == &c) << c.name << " lit " << other.name;
        EXPECT_EQ(s.hat, 8) << c.name;
    }
    EXPECT_EQ(LogitechDualAction::ButtonDisplayNames()[0], "One");
    EXPECT_EQ(LogitechDualAction::ButtonDisplayNames()[9], "Ten");
}

TEST(DualActionReport, ShortLongAndForeignReportsAreRefused) {
    DualActionState s;
    s.start = true;  // a marker that a refused report must leave alone
    const std::vector<std::uint8_t> shortReport{0x80, 0x80, 0x80, 0x80, 0x08};
    const std::vector<std::uint8_t> longReport{0x80, 0x80, 0x80, 0x80, 0x08, 0x00, 0x00};
    // The length is right, so the two refusals that use it come from the format tag alone: one
    // lacks the trailing space, the other names another format.
    const Bytes good{0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_FALSE(LogitechDualAction::DecodeReport("HID ", shortReport, s));
    EXPECT_FALSE(LogitechDualAction::DecodeReport("HID ", longReport, s));
    EXPECT_FALSE(LogitechDualAction::DecodeReport("HID ", std::span<const std::uint8_t>{}, s));
    EXPECT_FALSE(LogitechDualAction::DecodeReport("HID", good, s));
    EXPECT_FALSE(LogitechDualAction::DecodeReport("XINP", good, s));
    EXPECT_TRUE(s.start);
}

TEST(DualActionMatchers, ByStringsOrByIds) {
    struct Case {
        platform::DeviceDescription device;
        bool matches;
    };
    // A device matches with interface, manufacturer and product names together, or with interface
    // and both ids. The third row shows that ids win over foreign names, and the fourth and fifth
    // that half of each set is not enough. A wrong interface defeats both ways, and names are
    // compared with their case.
    const Case cases[] = {
        {{kPad, "HID", "Logitech", "Logitech Dual Action", 0, 0}, true},
        {{kPad, "HID", "", "", 1133, 49686}, true},
        {{kPad, "HID", "Other", "Pad", 1133, 49686}, true},
        {{kPad, "HID", "Logitech", "Other Pad", 1133, 1}, false},
        {{kPad, "HID", "Logitech", "", 0, 49686}, false},
        {{kPad, "USB", "Logitech", "Logitech Dual Action", 1133, 49686}, false},
        {{kPad, "HID", "logitech", "logitech dual action", 0, 0}, false},
    };
    const platform::DeviceLayout layout = LogitechDualAction::Layout();
    for (const auto& c : cases) {
        EXPECT_EQ(layout.Matches(c.device), c.matches)
            << c.device.interfaceName << "/" << c.device.manufacturer << "/" << c.device.product;
        // The layout's matchers and this function are two separate answers to the same question,
        // so both are held to the same table.
        EXPECT_EQ(LogitechDualAction::Matches(c.device), c.matches)
            << c.device.interfaceName << "/" << c.device.manufacturer << "/" << c.device.product << "/"
            << c.device.vendorId << "/" << c.device.productId;
    }
}

}  // namespace
