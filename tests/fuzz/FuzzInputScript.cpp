// Fuzz entry for input scripts (recordings and replays): any text as a script file. A script that is read
// writes back to text that reads as the same events, so a recording replays exactly.

#include <cstddef>
#include <cstdint>

#include "platform/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    auto script = platform::InputScript::FromJsonText(fuzz::Text(data, size), "fuzz.json");
    if (!script) return 0;
    auto again = platform::InputScript::FromJsonText(script->ToJsonText(), "again.json");
    fuzz::Check(again.has_value());
    fuzz::Check(again->Events() == script->Events());
    return 0;
}
