/*
 * Pins down how the input settings behave from construction through loading to reading. A
 * default-constructed object sets the baseline: fixed list lengths and one filler value per list.
 * The loading tests then feed text or an asset through the loader and check that whatever could
 * not be read falls back to that baseline, with a log line to tell of it. The last test goes
 * through the accessors, which must answer even for a slot the lists do not hold. Log captures are
 * created before the load they watch, since they can only count what is logged while they exist.
 */
#include <gtest/gtest.h>

#include "input/ProjectSettings.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "tests/support/WorldFixture.h"

using InputHelper::GamepadButtons;
using InputHelper::GamepadSticks;
using InputHelper::KeyboardCodes;

namespace {

// The five lengths differ (22, 20, 4, 21 and 5), so an index valid in one list may lie past the
// end of another. The loading tests below rely on these same numbers and fillers, so a changed
// default has to be changed there too.
TEST(ProjectSettingsDefaults, EveryListHasItsLengthAndDefault) {
    const ProjectSettings s;
    EXPECT_EQ(s.keyboardButtonsInProjectSettings, std::vector<KeyboardCodes>(22, KeyboardCodes::LeftMouseButton));
    EXPECT_EQ(s.gamepadButtonsInProjectSettings, std::vector<GamepadButtons>(20, GamepadButtons::NotUse));
    EXPECT_EQ(s.gamepadSticksInProjectSettings, std::vector<GamepadSticks>(4, GamepadSticks::LeftStick));
    EXPECT_EQ(s.ButtonsActivityStatuses, std::vector<bool>(21, true));
    EXPECT_EQ(s.invertAxes, std::vector<bool>(5, false));
    EXPECT_FALSE(s.holdSprintButton || s.holdCrouchButton || s.holdInventoryButton || s.runWithJoystick ||
                 s.mobileDebug);
    EXPECT_FLOAT_EQ(s.runJoystickRange, 0.7f);
    EXPECT_EQ(s.aimButtonInteraction, ProjectSettings::AimButtonInteraction::Click);
    EXPECT_EQ(s.CharacterTags, std::vector<std::string>{"Character"});
    EXPECT_EQ(s.EnemiesTags, std::vector<std::string>{"Enemy"});
}

// Settings may name a key by text, so a name and its number must stay paired. Inserting or
// reordering an enumerator shifts the ones after it; the fixed numbers 3, 37, 48 and 16 catch that
// even when the names still match.
TEST(ProjectSettingsEnums, NamesMatchTheirNumbers) {
    const std::pair<KeyboardCodes, std::string_view> keys[] = {
        {KeyboardCodes::LeftMouseButton, "LeftMouseButton"},
        {KeyboardCodes::Q, "Q"},
        {KeyboardCodes::M, "M"},
        {KeyboardCodes::_1, "_1"},
        {KeyboardCodes::_0, "_0"},
        {KeyboardCodes::Space, "Space"},
        {KeyboardCodes::RightArrow, "RightArrow"},
    };
    for (const auto& [code, name] : keys) EXPECT_EQ(InputHelper::NameOf(code), name);
    EXPECT_EQ(static_cast<int>(KeyboardCodes::Q), 3);
    EXPECT_EQ(static_cast<int>(KeyboardCodes::_9), 37);
    EXPECT_EQ(static_cast<int>(KeyboardCodes::Escape), 48);
    EXPECT_EQ(InputHelper::NameOf(GamepadButtons::NorthButton), "NorthButton");
    EXPECT_EQ(InputHelper::NameOf(GamepadButtons::SelectButton), "SelectButton");
    EXPECT_EQ(static_cast<int>(GamepadButtons::SelectButton), 16);
    // 40 belongs to no button, and the lookup must answer with an empty name instead of reading
    // past its names.
    EXPECT_EQ(InputHelper::NameOf(static_cast<GamepadButtons>(40)), "");
}

TEST(ProjectSettingsLoading, ShippedAssetLoadsCleanly) {
    platform::LogCapture log;
    platform::Assets assets(testing_support::ContentDir());
    auto s = assets.Load<ProjectSettings>("Input");
    ASSERT_NE(s, nullptr);
    // Errors and warnings are summed so that either kind fails the test, and the captured text is
    // printed to show which field caused it.
    EXPECT_EQ(log.Count(platform::LogLevel::Error) + log.Count(platform::LogLevel::Warning), 0) << log.Dump();
    EXPECT_EQ(s->keyboardButtonsInProjectSettings.size(), 22u);
    EXPECT_EQ(s->KeyboardButton(12), KeyboardCodes::W);  // forward
    EXPECT_EQ(s->KeyboardButton(2), KeyboardCodes::Space);
    EXPECT_EQ(s->GamepadButton(2), GamepadButtons::SouthButton);
    EXPECT_EQ(s->GamepadStick(1), GamepadSticks::RightStick);
    EXPECT_EQ(s->ButtonsActivityStatuses, std::vector<bool>(21, true));
    EXPECT_FLOAT_EQ(s->runJoystickRange, 0.7f);
}

// Five lists are shorter than their fixed length, one of them empty. Loading keeps the entries
// given, in order, and fills the rest with the list's default, so code that indexes by slot still
// finds the full length.
TEST(ProjectSettingsLoading, ShortListsAreLoggedAndPaddedWithDefaults) {
    platform::LogCapture log;
    auto s = ProjectSettings::FromText(R"({
        "keyboardButtonsInProjectSettings": ["Q", "W"],
        "gamepadButtonsInProjectSettings": ["NorthButton"],
        "gamepadSticksInProjectSettings": [],
        "ButtonsActivityStatuses": [false, false],
        "invertAxes": [true],
        "holdSprintButton": true
    })",
                                       "Input.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->keyboardButtonsInProjectSettings.size(), 22u);
    EXPECT_EQ(s->KeyboardButton(0), KeyboardCodes::Q);
    EXPECT_EQ(s->KeyboardButton(1), KeyboardCodes::W);
    // Slot 21 is the last of 22; only slots 0 and 1 came from the text.
    EXPECT_EQ(s->KeyboardButton(21), KeyboardCodes::LeftMouseButton);
    EXPECT_EQ(s->GamepadButton(0), GamepadButtons::NorthButton);
    EXPECT_EQ(s->GamepadButton(19), GamepadButtons::NotUse);
    EXPECT_EQ(s->gamepadSticksInProjectSettings.size(), 4u);
    // The two entries read stay off, the padding is on.
    EXPECT_FALSE(s->IsActive(0));
    EXPECT_FALSE(s->IsActive(1));
    EXPECT_TRUE(s->IsActive(20));
    EXPECT_EQ(s->ButtonsActivityStatuses.size(), 21u);
    EXPECT_EQ(s->invertAxes, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_TRUE(s->holdSprintButton);  // the valid rest is kept
    // One line per short list, naming the file and the field.
    EXPECT_EQ(log.Count("Input.json:/keyboardButtonsInProjectSettings: holds 2 of 22 entries"), 1) << log.Dump();
    EXPECT_EQ(log.Count("ButtonsActivityStatuses: holds 2 of 21"), 1);
    // One error for each of the five short lists and no more: fields left out of the text
    // altogether, such as runJoystickRange, are not reported as errors.
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 5);
}

// Damage is handled entry by entry. A bad entry still takes up its slot, so the entries after it
// do not shift: "E" stands fourth in the text and is read from slot 3.
TEST(ProjectSettingsLoading, DamagedEntriesKeepTheirDefaults) {
    platform::LogCapture log;
    auto s = ProjectSettings::FromText(R"({
        "keyboardButtonsInProjectSettings": ["Q", "NoSuchKey", 99, "E", "R", "T", "Y", "U", "I", "O", "P", "A",
                                             "S", "D", "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V"],
        "ButtonsActivityStatuses": [false, "yes", false],
        "runJoystickRange": 7,
        "aimButtonInteraction": "Sometimes",
        "CubesSize": -2,
        "unknownField": 1
    })",
                                       "Input.json");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->KeyboardButton(0), KeyboardCodes::Q);
    EXPECT_EQ(s->KeyboardButton(1), KeyboardCodes::LeftMouseButton);  // unknown name
    EXPECT_EQ(s->KeyboardButton(2), KeyboardCodes::LeftMouseButton);  // number out of range
    EXPECT_EQ(s->KeyboardButton(3), KeyboardCodes::E);
    EXPECT_EQ(s->keyboardButtonsInProjectSettings.size(), 22u);  // two extra entries cut
    // The text holds 24 keys; the first 22 fill slots 0 to 21, which ends at "X", and the trailing
    // "C" and "V" are dropped.
    EXPECT_EQ(s->KeyboardButton(21), KeyboardCodes::X);
    EXPECT_TRUE(s->IsActive(1));  // a damaged switch stays on
    EXPECT_FALSE(s->IsActive(2));
    // The 7 ends up as 1.0 and not as the 0.7 default, so a number that is too large is limited,
    // not discarded.
    EXPECT_FLOAT_EQ(s->runJoystickRange, 1.0f);
    EXPECT_EQ(s->aimButtonInteraction, ProjectSettings::AimButtonInteraction::Click);
    EXPECT_FLOAT_EQ(s->CubesSize, 1.0f);
    EXPECT_TRUE(log.Contains("NoSuchKey"));
    EXPECT_TRUE(log.Contains("unknownField"));
    EXPECT_TRUE(log.Contains("Sometimes"));
    EXPECT_TRUE(log.Contains("keyboardButtonsInProjectSettings: holds 24 of 22"));
}

TEST(ProjectSettingsLoading, UnreadableOrMissingFilesGiveDefaults) {
    // Some of these are not valid JSON, while "[1, 2]" and "null" are valid but have no object at
    // the root. Both kinds must end in the same defaults.
    const std::string_view broken[] = {"", "{", "[1, 2]", "null", "{\"holdSprintButton\": tru}", "\xff\xfe"};
    for (std::string_view text : broken) {
        // A fresh capture for each text, so an error logged for one cannot satisfy the check of
        // the next.
        platform::LogCapture log;
        auto s = ProjectSettings::FromText(text, "Input.json");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->keyboardButtonsInProjectSettings.size(), 22u);
        EXPECT_EQ(s->ButtonsActivityStatuses, std::vector<bool>(21, true));
        EXPECT_FALSE(s->holdSprintButton);
        // At least one, not exactly one: the texts fail in different ways and the number of lines
        // is left open.
        EXPECT_GE(log.Count(platform::LogLevel::Error), 1) << "text: " << text;
        EXPECT_TRUE(log.Contains("Input.json")) << log.Dump();
    }
    platform::LogCapture log;
    platform::Assets assets(testing_support::ContentDir());
    auto s = assets.Load<ProjectSettings>("NoSuchSettings");
    // A missing asset still yields a usable object, so callers get defaults and a log line instead
    // of null.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GamepadButton(3), GamepadButtons::NotUse);
    EXPECT_TRUE(log.Contains("NoSuchSettings.json")) << log.Dump();
}

// The accessors check the index against the list's present length, not its designed one. Negative
// slots, slots past the end and emptied lists give the same value as an unset entry.
TEST(ProjectSettingsLoading, SlotsOutsideTheListsReadAsUnset) {
    ProjectSettings s;
    s.gamepadButtonsInProjectSettings.clear();  // a list emptied by code
    s.ButtonsActivityStatuses.clear();
    EXPECT_EQ(s.GamepadButton(3), GamepadButtons::NotUse);
    EXPECT_EQ(s.GamepadButton(-1), GamepadButtons::NotUse);
    EXPECT_TRUE(s.IsActive(5));
    EXPECT_FALSE(s.InvertAxis(9));
    // Slot 4 is one past the last of the four sticks.
    EXPECT_EQ(s.GamepadStick(4), GamepadSticks::LeftStick);
}

}  // namespace
