/*
 * Turns the JSON text of the settings asset into a ProjectSettings object and answers slot lookups
 * on it. LoadAsset reads the text and hands it to FromText, which parses it, reads the fields
 * through reflection and ends in Repair, so lists of the wrong length and stray values are
 * corrected before the caller gets the object. One ReadContext runs through reading and repair, so
 * faults from both steps name the same source. The lookups test their slot against the list's
 * current size and give a fixed fallback outside it, which also covers the live control lists
 * while they are still empty.
 */
#include "input/ProjectSettings.h"

#include <cmath>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace {

constexpr std::string_view kSource = "ProjectSettings";

/// Pads a short list with fill and cuts a long one, reporting either at the field's place.
template <class V, class T>
void FitLength(std::vector<V>& list, std::size_t length, const T& fill, platform::ReadContext& ctx,
               std::string_view field) {
    if (list.size() == length) return;
    platform::ReadScope scope(ctx, std::string(field));
    // Built before the resize so that it gives the original count: a list of 18 where 22 are due
    // is reported as 18 of 22 and gains four entries of fill.
    const std::string what = "holds " + std::to_string(list.size()) + " of " + std::to_string(length) + " entries";
    if (list.size() < length) {
        ctx.Error(what + "; the rest take their defaults");
        list.resize(length, fill);
    } else {
        ctx.Error(what + "; the extra ones are ignored");
        list.resize(length);
    }
}

/// Values outside the enumeration (possible only through code) go back to the default.
template <class E>
void FitValues(std::vector<E>& list, int count, E fill, platform::ReadContext& ctx, std::string_view field) {
    // A bad entry is replaced on its own and reported under the field and its index; its
    // neighbours stay. With a count of 2, the values 0 and 1 pass, while -1 or 2 becomes fill.
    platform::ReadScope scope(ctx, std::string(field));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int v = static_cast<int>(list[i]);
        if (v >= 0 && v < count) continue;
        platform::ReadScope entry(ctx, i);
        ctx.Error("out of range; using the default");
        list[i] = fill;
    }
}

}  // namespace

std::shared_ptr<const ProjectSettings> ProjectSettings::LoadAsset(platform::Assets& assets, std::string_view name) {
    auto text = assets.ReadText(name, ".json", 1u << 20);
    if (!text) {
        // The read logged the fault.
        platform::Log::Info(kSource, std::string(name) + ".json missing: every binding takes its default");
        return std::make_shared<ProjectSettings>();
    }
    return FromText(*text, std::string(name) + ".json");
}

std::shared_ptr<ProjectSettings> ProjectSettings::FromText(std::string_view text, std::string_view file) {
    auto settings = std::make_shared<ProjectSettings>();
    platform::ReadContext ctx{std::string(file), nullptr};
    platform::Json j = platform::ContentLoader::Parse(text, file);
    // The discard test comes first, so ExpectObject sees only text that parsed. The fields go into
    // a separate object that is moved over afterwards; if either test fails, settings keeps its
    // member defaults.
    if (!j.is_discarded() && platform::ExpectObject(j, ctx)) {
        ProjectSettings loaded;
        platform::TypeOf<ProjectSettings>().ReadFields(&loaded, j, ctx);
        *settings = std::move(loaded);
    } else {
        // The fault is logged already; what follows from it is not a second one.
        platform::Log::Info(kSource, std::string(file) + " unreadable: every binding takes its default");
    }
    settings->Repair(ctx);
    return settings;
}

void ProjectSettings::Repair(std::string_view file) {
    platform::ReadContext ctx{std::string(file), nullptr};
    Repair(ctx);
}

void ProjectSettings::Repair(platform::ReadContext& ctx) {
    // Lengths are settled before values, so an entry that is cut off is not reported as out of
    // range as well.
    FitLength(keyboardButtonsInProjectSettings, kKeyboardSlots, InputHelper::KeyboardCodes::LeftMouseButton, ctx,
              "keyboardButtonsInProjectSettings");
    FitLength(gamepadButtonsInProjectSettings, kGamepadSlots, InputHelper::GamepadButtons::NotUse, ctx,
              "gamepadButtonsInProjectSettings");
    FitLength(gamepadSticksInProjectSettings, kAxisSlots, InputHelper::GamepadSticks::LeftStick, ctx,
              "gamepadSticksInProjectSettings");
    FitLength(ButtonsActivityStatuses, kActivityEntries, true, ctx, "ButtonsActivityStatuses");
    FitLength(invertAxes, kInvertAxes, false, ctx, "invertAxes");
    FitValues(keyboardButtonsInProjectSettings, InputHelper::kKeyboardCodeCount,
              InputHelper::KeyboardCodes::LeftMouseButton, ctx, "keyboardButtonsInProjectSettings");
    FitValues(gamepadButtonsInProjectSettings, InputHelper::kGamepadButtonCount, InputHelper::GamepadButtons::NotUse,
              ctx, "gamepadButtonsInProjectSettings");
    FitValues(gamepadSticksInProjectSettings, 2, InputHelper::GamepadSticks::LeftStick, ctx,
              "gamepadSticksInProjectSettings");
    // Set in code only: the file's values pass the field ranges.
    const int aim = static_cast<int>(aimButtonInteraction);
    if (aim < 0 || aim > 2) {
        platform::ReadScope scope(ctx, "aimButtonInteraction");
        ctx.Error("out of range; using Click");
        aimButtonInteraction = AimButtonInteraction::Click;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too.
    // 1.4 becomes 1 and 0.02 becomes 0.1, while NaN and the infinities take the default 0.7.
    if (!(runJoystickRange >= 0.1f && runJoystickRange <= 1.0f)) {
        platform::ReadScope scope(ctx, "runJoystickRange");
        ctx.Error("must lie from 0.1 to 1; brought inside");
        runJoystickRange = std::isfinite(runJoystickRange) ? platform::Clamp(runJoystickRange, 0.1f, 1.0f) : 0.7f;
    }
    // Positive infinity is above 0, so it needs the finite test; NaN is already caught by the
    // negated comparison.
    if (!(CubesSize > 0.0f) || !std::isfinite(CubesSize)) {
        platform::ReadScope scope(ctx, "CubesSize");
        ctx.Error("must be above 0; using 1");
        CubesSize = 1.0f;
    }
}

bool ProjectSettings::IsActive(int activityEntry) const {
    if (activityEntry < 0 || activityEntry >= static_cast<int>(ButtonsActivityStatuses.size())) return true;
    return ButtonsActivityStatuses[static_cast<std::size_t>(activityEntry)];
}

InputHelper::KeyboardCodes ProjectSettings::KeyboardButton(int slot) const {
    // The fallback equals the value Repair pads with, so a slot outside the list reads like one
    // left at its default.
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
    // A default-constructed control stands in for a slot the list does not hold, so callers may
    // ask before the lists are filled.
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
