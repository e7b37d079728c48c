#pragma once
// The options menu's choices: the display's resolutions as buttons, quality, resolution, window mode and
// frame rate applied to the display, and the chosen button of each group marked.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Display.h"
#include "ui/UIHelper.h"

class UIManager;

namespace UIHelper {

// Preference keys of the options menu's choices.
inline constexpr std::string_view kQualityKey = "CurrentQualityButton";
inline constexpr std::string_view kResolutionKey = "CurrentResolutionButton";
inline constexpr std::string_view kFrameRateKey = "CurrentFrameRateButton";
inline constexpr std::string_view kWindowModeKey = "CurrentWindowModeButton";

/// The display's resolutions that the current window mode allows, in the display's order, with their
/// labels: in a window only those strictly smaller than the monitor in both sides, in a borderless
/// full-screen window those no larger than it, in the other modes all.
std::vector<platform::Resolution> GetResolutions(const platform::Display& display,
                                                 std::vector<std::string>& stringResolutions);
/// The same for window mode mode instead of the current one.
std::vector<platform::Resolution> GetResolutions(const platform::Display& display,
                                                 std::vector<std::string>& stringResolutions,
                                                 platform::WindowMode mode);
/// "{width}x{height}", e.g. 1920x1080.
std::string GetResolutionString(int width, int height);
/// Records each option button's normal look and wires the clicks: quality buttons everywhere; on a
/// desktop also the resolution, frame-rate and window-mode buttons, which a mobile platform leaves
/// non-interactable.
void ManageSettingsButtons(UIManager& uiManager);
/// Records the normal look of the resolution buttons and wires their clicks (non-interactable on a mobile
/// platform); the list is rebuilt when the window mode changes.
void ManageResolutionButtons(UIManager& uiManager);
/// Asks the display for width x height in window mode mode, preferring refresh rate hz (0: none).
void SetResolution(platform::Display& display, const platform::Resolution& resolution, platform::WindowMode mode,
                   int hz);
/// Sets quality level value; expensive changes wait on a mobile platform; a desktop also turns vertical
/// sync off.
void SetQuality(platform::Display& display, int value);
/// Turns vertical sync off and aims at frameRate + 3 frames per second (100 for 0 or less).
void SetFrameRate(platform::Display& display, int frameRate);
/// Window mode 0 is exclusive full screen; 1 a window of current when it is smaller than the monitor,
/// else of the largest listed resolution that is, else of the monitor's size. Other indices do nothing.
/// Returns the size applied (current for other indices).
platform::Resolution SetWindowMode(platform::Display& display, int index, const platform::Resolution& current);
/// Gives every button of the group its normal look back, then marks the one at currentButtonIndex with its
/// selected colour and picture as its normal look.
void ResetSettingsButtons(std::span<GameOptions::SettingsButton> buttons, int currentButtonIndex);
/// The frame rate a choice aims at: frameRate + 3, or 100 for 0 or less.
int TargetFrameRateOf(int frameRate);

}  // namespace UIHelper
