// What the log's console sink prints.

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using namespace platform;

namespace {

// Terminal output: colour tags become colours on a terminal and vanish elsewhere; nothing in a line can
// send the terminal its own escape sequences.
TEST(LogTerminal, TagsBecomeColoursOrVanishAndControlCharactersAreShown) {
    struct Case {
        const char* line;
        const char* plain;
        const char* coloured;
    };
    const Case cases[] = {
        {"(Weapon) <color=red>Missing component</color> [AttackSpawnPoint]",
         "(Weapon) Missing component [AttackSpawnPoint]",
         "(Weapon) \x1b[31mMissing component\x1b[39m [AttackSpawnPoint]\x1b[0m"},
        {"<color=#ff8800>hot</color>", "hot", "\x1b[38;2;255;136;0mhot\x1b[39m\x1b[0m"},
        {"<b>bold</b> <i>it</i><size=20>big</size>", "bold itbig", "\x1b[1mbold\x1b[22m \x1b[3mit\x1b[23mbig\x1b[0m"},
        {"<color=yellow>outer <color=red>inner</color> outer</color>", "outer inner outer",
         "\x1b[33mouter \x1b[31minner\x1b[33m outer\x1b[39m\x1b[0m"},
        // Text that only looks like markup stays.
        {"a < b and <none> or <color=nocolour>x</color", "a < b and <none> or <color=nocolour>x</color",
         "a < b and <none> or <color=nocolour>x</color"},
        {"name\x1b[2Jcleared\nforged", "name\\x1B[2Jcleared\\x0Aforged", "name\\x1B[2Jcleared\\x0Aforged"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::TerminalText(c.line, false), c.plain) << c.line;
        EXPECT_EQ(Log::TerminalText(c.line, true), c.coloured) << c.line;
    }
}

}  // namespace
