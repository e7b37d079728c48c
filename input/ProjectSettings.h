#pragma once
// The project-wide input settings, stored as the settings asset "Input": per binding slot a key or mouse
// button, a gamepad button and an on/off switch, the stick of each axis slot, and the hold/toggle and
// touch-stick options. One shared instance serves the whole game.
//
// Binding slots (activity entry / keyboard slot / gamepad slot): sprint 0/0/0, crouch 1/1/1, jump 2/2/2,
// attack 3/3/3, reload 4/4/4, aim 5/5/5, weapon wheel 7/7/7, pick up -/8/8, drop weapon 9/9/9, pause
// 10/10/10, change view 11/11/11, move forward/backward/right/left -/12-15/-, next weapon 16/16/14,
// previous weapon 16/17/15, health kit -/-/12, ammunition kit -/-/13, switch character 18/18/16, change
// attack mode 19/19/17, change movement type 20/21/19, car interaction -/-/18.
// Axis slots: 0 movement, 1 camera, 2 weapon-wheel selection, 3 menu navigation.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/HelperGeometry.h"
#include "common/HelperObjects.h"
#include "input/InputTypes.h"
#include "platform/core/Reflection.h"
#include "platform/input/InputTypes.h"

namespace platform {
class Assets;
}

class ProjectSettings {
public:
    static constexpr int kKeyboardSlots = 22;
    static constexpr int kGamepadSlots = 20;
    static constexpr int kAxisSlots = 4;
    static constexpr int kActivityEntries = 21;
    static constexpr int kInvertAxes = 5;

    /// How the aim binding works.
    enum class AimButtonInteraction { Click = 0, Hold = 1, HoldOnGamepads = 2 };

    /// The key or mouse button per keyboard slot. [Length: 22]
    std::vector<InputHelper::KeyboardCodes> keyboardButtonsInProjectSettings =
        std::vector<InputHelper::KeyboardCodes>(kKeyboardSlots, InputHelper::KeyboardCodes::LeftMouseButton);
    /// The gamepad button per gamepad slot. [Length: 20]
    std::vector<InputHelper::GamepadButtons> gamepadButtonsInProjectSettings =
        std::vector<InputHelper::GamepadButtons>(kGamepadSlots, InputHelper::GamepadButtons::NotUse);
    /// The stick per axis slot. [Length: 4]
    std::vector<InputHelper::GamepadSticks> gamepadSticksInProjectSettings =
        std::vector<InputHelper::GamepadSticks>(kAxisSlots, InputHelper::GamepadSticks::LeftStick);
    /// Which actions are switched on (also for the touch buttons). [Length: 21]
    std::vector<bool> ButtonsActivityStatuses = Helper::ButtonsStatus(kActivityEntries);

    bool holdSprintButton = false;     ///< sprint while held instead of toggling on press
    bool holdCrouchButton = false;     ///< crouch while held instead of toggling on press
    bool holdInventoryButton = false;  ///< the weapon wheel is open while held instead of toggling
    bool runWithJoystick = false;      ///< pushing a stick far enough sprints
    float runJoystickRange = 0.7f;     ///< stick push (0 to 1) that sprints. [Limit: 0.1 to 1]
    bool mobileDebug = false;          ///< use the touch controls on a non-mobile platform
    AimButtonInteraction aimButtonInteraction = AimButtonInteraction::Click;
    /// 0 and 1 invert the movement stick's x and y, 2 and 3 the camera's x and y; 4 has no effect. [Length:
    /// 5]
    std::vector<bool> invertAxes = std::vector<bool>(kInvertAxes, false);
    // ---- Live controls: run-time state, rebuilt by InputHelper at each character set-up ----
    /// One control per keyboard slot (unattached without a keyboard and a mouse).
    mutable std::vector<platform::ButtonControl> keyboardButtonsInVorlaInputSystem;
    /// One control per gamepad slot (unattached without a gamepad, and for NotUse).
    mutable std::vector<platform::ButtonControl> gamepadButtonsInVorlaInputSystem;
    /// One stick per axis slot (unattached without a gamepad).
    mutable std::vector<platform::StickControl> gamepadAxisControlsInVorlaInputSystem;

    /// Names offered for the character tag that selects weapon hand settings.
    std::vector<std::string> CharacterTags{"Character"};
    /// Names offered for AI kinds.
    std::vector<std::string> EnemiesTags{"Enemy"};
    /// Edge of the IK marker cubes in centimetres (a marker's scale is CubesSize / 100). [Limit: > 0]
    float CubesSize = 1.0f;
    /// How the editing tools draw the IK marker cubes.
    Helper::CubeSolid CubeSolid = Helper::CubeSolid::Solid;

    static void Describe(auto& f) {
        f.Field("keyboardButtonsInProjectSettings", &ProjectSettings::keyboardButtonsInProjectSettings)
            .Field("gamepadButtonsInProjectSettings", &ProjectSettings::gamepadButtonsInProjectSettings)
            .Field("gamepadSticksInProjectSettings", &ProjectSettings::gamepadSticksInProjectSettings)
            .Field("ButtonsActivityStatuses", &ProjectSettings::ButtonsActivityStatuses)
            .Field("holdSprintButton", &ProjectSettings::holdSprintButton)
            .Field("holdCrouchButton", &ProjectSettings::holdCrouchButton)
            .Field("holdInventoryButton", &ProjectSettings::holdInventoryButton)
            .Field("runWithJoystick", &ProjectSettings::runWithJoystick)
            .Field("runJoystickRange", &ProjectSettings::runJoystickRange)
            .Range(0.1, 1)
            .Field("mobileDebug", &ProjectSettings::mobileDebug)
            .Field("aimButtonInteraction", &ProjectSettings::aimButtonInteraction)
            .Field("invertAxes", &ProjectSettings::invertAxes)
            .Field("CharacterTags", &ProjectSettings::CharacterTags)
            .Field("EnemiesTags", &ProjectSettings::EnemiesTags)
            .Field("CubesSize", &ProjectSettings::CubesSize)
            .Above(0)
            .Field("CubeSolid", &ProjectSettings::CubeSolid);
    }

    /// The settings stored under name ("Input"). Never null: a missing or unreadable file gives the defaults,
    /// and a damaged one keeps what is valid; every fault is logged with the file and the place. Callers ask
    /// the asset cache (assets.Load<ProjectSettings>("Input")), which reads the file once for all of them, so
    /// every user shares one instance and its live controls.
    static std::shared_ptr<const ProjectSettings> LoadAsset(platform::Assets& assets, std::string_view name);
    /// The same from text (file names the source in log lines).
    static std::shared_ptr<ProjectSettings> FromText(std::string_view text, std::string_view file);

    /// Whether an action is switched on; an entry outside the list counts as on (its default).
    bool IsActive(int activityEntry) const;
    InputHelper::KeyboardCodes KeyboardButton(int slot) const;
    /// NotUse for a slot outside the list.
    InputHelper::GamepadButtons GamepadButton(int slot) const;
    InputHelper::GamepadSticks GamepadStick(int slot) const;
    bool InvertAxis(int index) const;
    /// The live control of a slot; unattached for a slot the lists do not hold (before the first set-up).
    platform::ButtonControl KeyboardControl(int slot) const;
    platform::ButtonControl GamepadControl(int slot) const;
    platform::StickControl AxisControl(int slot) const;

    /// Brings every fixed-length list to its length (short lists padded with defaults, long ones cut) and
    /// out-of-range values to their defaults, reporting each repair as a content fault of file.
    void Repair(std::string_view file);
    void Repair(platform::ReadContext& ctx);
};

PLATFORM_ENUM_NAMES(ProjectSettings::AimButtonInteraction, "Click", "Hold", "HoldOnGamepads")
