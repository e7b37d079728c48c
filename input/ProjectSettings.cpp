#include "input/ProjectSettings.h"

#include <cmath>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace {

constexpr std::string_view kSource = "ProjectSettings";

/// Pads a short list with fill and cuts a long one, logging either against the file and field.
template <class V, class T>
void FitLength(std::vector<V>& list, std::size_t length, const T& fill, std::string_view file,
               std::string_view field) {
    if (list.size() == length) return;
    const std::string what = std::string(file) + ": " + std::string(field) + " holds " +
                             std::to_string(list.size()) + " of " + std::to_string(length) + " entries";
    if (list.size() < length) {
        platform::Log::Error(kSource, "<color=red>" + what + "</color>; the rest take their defaults");
        list.resize(length, fill);
    } else {
        platform::Log::Warning(kSource, "<color=yellow>" + what + "</color>; the extra ones are ignored");
        list.resize(length);
    }
}

/// Values outside the enumeration (possible only through code) go back to the default.
template <class E>
void FitValues(std::vector<E>& list, int count, E fill, std::string_view file, std::string_view field) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int v = static_cast<int>(list[i]);
        if (v >= 0 && v < count) continue;
        platform::Log::Error(kSource, std::string(file) + ": " + std::string(field) + "[" +
                                          std::to_string(i) + "] is out of range; using the default");
        list[i] = fill;
    }
}

}  // namespace

std::shared_ptr<const ProjectSettings> ProjectSettings::LoadAsset(platform::Assets& assets,
                                                                  std::string_view name) {
    const std::string file = std::string(name) + ".json";
    auto text = assets.ReadText(name, ".json", 1u << 20);
    if (!text) {
        platform::Log::Error(
            kSource, "<color=red>Missing settings</color> [" + file + "]; every binding takes its default");
        auto defaults = std::make_shared<ProjectSettings>();
        return defaults;
    }
    return FromText(*text, file);
}

std::shared_ptr<ProjectSettings> ProjectSettings::FromText(std::string_view text, std::string_view file) {
    auto settings = std::make_shared<ProjectSettings>();
    ProjectSettings loaded;
    if (platform::ContentLoader::LoadRecordText(text, file, loaded)) {
        *settings = std::move(loaded);
    } else {
        platform::Log::Error(kSource, "<color=red>Unreadable settings</color> [" + std::string(file) +
                                          "]; every binding takes its default");
    }
    settings->Repair(file);
    return settings;
}

void ProjectSettings::Repair(std::string_view file) {
    FitLength(keyboardButtonsInProjectSettings, kKeyboardSlots, InputHelper::KeyboardCodes::LeftMouseButton,
              file, "keyboardButtonsInProjectSettings");
    FitLength(gamepadButtonsInProjectSettings, kGamepadSlots, InputHelper::GamepadButtons::NotUse, file,
              "gamepadButtonsInProjectSettings");
    FitLength(gamepadSticksInProjectSettings, kAxisSlots, InputHelper::GamepadSticks::LeftStick, file,
              "gamepadSticksInProjectSettings");
    FitLength(ButtonsActivityStatuses, kActivityEntries, true, file, "ButtonsActivityStatuses");
    FitLength(invertAxes, kInvertAxes, false, file, "invertAxes");
    FitValues(keyboardButtonsInProjectSettings, InputHelper::kKeyboardCodeCount,
              InputHelper::KeyboardCodes::LeftMouseButton, file, "keyboardButtonsInProjectSettings");
    FitValues(gamepadButtonsInProjectSettings, InputHelper::kGamepadButtonCount,
              InputHelper::GamepadButtons::NotUse, file, "gamepadButtonsInProjectSettings");
    FitValues(gamepadSticksInProjectSettings, 2, InputHelper::GamepadSticks::LeftStick, file,
              "gamepadSticksInProjectSettings");
    const int aim = static_cast<int>(aimButtonInteraction);
    if (aim < 0 || aim > 2) {
        platform::Log::Error(kSource,
                             std::string(file) + ": aimButtonInteraction is out of range; using Click");
        aimButtonInteraction = AimButtonInteraction::Click;
    }
    if (!(runJoystickRange >= 0.1f && runJoystickRange <= 1.0f)) {
        platform::Log::Warning(kSource, "<color=yellow>" + std::string(file) + ": runJoystickRange " +
                                            std::to_string(runJoystickRange) +
                                            " lies outside 0.1 to 1</color>; brought inside");
        runJoystickRange =
            std::isfinite(runJoystickRange) ? platform::Clamp(runJoystickRange, 0.1f, 1.0f) : 0.7f;
    }
    if (!(CubesSize > 0.0f) || !std::isfinite(CubesSize)) {
        platform::Log::Warning(
            kSource, "<color=yellow>" + std::string(file) + ": CubesSize must be above 0</color>; using 1");
        CubesSize = 1.0f;
    }
}

bool ProjectSettings::IsActive(int activityEntry) const {
    if (activityEntry < 0 || activityEntry >= static_cast<int>(ButtonsActivityStatuses.size())) return true;
    return ButtonsActivityStatuses[static_cast<std::size_t>(activityEntry)];
}

InputHelper::KeyboardCodes ProjectSettings::KeyboardButton(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(keyboardButtonsInProjectSettings.size()))
        return InputHelper::KeyboardCodes::LeftMouseButton;
    return keyboardButtonsInProjectSettings[static_cast<std::size_t>(slot)];
}

InputHelper::GamepadButtons ProjectSettings::GamepadButton(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(gamepadButtonsInProjectSettings.size()))
        return InputHelper::GamepadButtons::NotUse;
    return gamepadButtonsInProjectSettings[static_cast<std::size_t>(slot)];
}

InputHelper::GamepadSticks ProjectSettings::GamepadStick(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(gamepadSticksInProjectSettings.size()))
        return InputHelper::GamepadSticks::LeftStick;
    return gamepadSticksInProjectSettings[static_cast<std::size_t>(slot)];
}

bool ProjectSettings::InvertAxis(int index) const {
    if (index < 0 || index >= static_cast<int>(invertAxes.size())) return false;
    return invertAxes[static_cast<std::size_t>(index)];
}

namespace {
template <class C>
C At(const std::vector<C>& list, int slot) {
    if (slot < 0 || slot >= static_cast<int>(list.size())) return C{};
    return list[static_cast<std::size_t>(slot)];
}
}  // namespace

platform::ButtonControl ProjectSettings::KeyboardControl(int slot) const {
    return At(keyboardButtonsInVorlaInputSystem, slot);
}

platform::ButtonControl ProjectSettings::GamepadControl(int slot) const {
    return At(gamepadButtonsInVorlaInputSystem, slot);
}

platform::StickControl ProjectSettings::AxisControl(int slot) const {
    return At(gamepadAxisControlsInVorlaInputSystem, slot);
}
