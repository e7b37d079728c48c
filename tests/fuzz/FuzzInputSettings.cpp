// Fuzz entry for the input settings loader: any text. Whatever the file holds, the settings come back with
// every list at its full length and every value inside its range.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "input/ProjectSettings.h"
#include "tests/fuzz/FuzzSupport.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    auto s = ProjectSettings::FromText(fuzz::Text(data, size), "Input.json");
    Check(s != nullptr);
    Check(s->keyboardButtonsInProjectSettings.size() == ProjectSettings::kKeyboardSlots);
    Check(s->gamepadButtonsInProjectSettings.size() == ProjectSettings::kGamepadSlots);
    Check(s->gamepadSticksInProjectSettings.size() == ProjectSettings::kAxisSlots);
    Check(s->ButtonsActivityStatuses.size() == ProjectSettings::kActivityEntries);
    Check(s->invertAxes.size() == ProjectSettings::kInvertAxes);
    for (auto k : s->keyboardButtonsInProjectSettings)
        Check(static_cast<int>(k) >= 0 && static_cast<int>(k) < InputHelper::kKeyboardCodeCount);
    for (auto b : s->gamepadButtonsInProjectSettings)
        Check(static_cast<int>(b) >= 0 && static_cast<int>(b) < InputHelper::kGamepadButtonCount);
    for (auto a : s->gamepadSticksInProjectSettings) Check(static_cast<int>(a) == 0 || static_cast<int>(a) == 1);
    Check(s->runJoystickRange >= 0.1f && s->runJoystickRange <= 1.0f);
    Check(std::isfinite(s->CubesSize) && s->CubesSize > 0.0f);
    const int aim = static_cast<int>(s->aimButtonInteraction);
    Check(aim >= 0 && aim <= 2);
    return 0;
}
