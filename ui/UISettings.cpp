/*
 * Connects the options menu's buttons to the display. The Manage functions store each button's
 * unmarked look and attach clicks, which only hand an index and a preference key to UIManager. The
 * Set functions work the other way, turning a choice into calls on Display. ResetSettingsButtons
 * paints a group from the stored looks, so those have to be recorded before it runs.
 */
#include "ui/UISettings.h"

#include <algorithm>

#include "ui/UIHud.h"
#include "ui/UIManager.h"

using namespace platform;

namespace UIHelper {

namespace {

// Both sides must be strictly smaller: 1920x1080 fails on a 2560x1080 monitor because the heights
// are equal.
bool SmallerThan(const Resolution& r, const Resolution& monitor) {
    return r.width < monitor.width && r.height < monitor.height;
}

// Stores the one property that the button's transition type changes, leaving the other field as it
// was. It must run while the button is unmarked, because ResetSettingsButtons restores whatever is
// stored here.
void RecordNormalLook(GameOptions::SettingsButton& b) {
    const UIButton* button = b.button.Get();
    if (button == nullptr) return;
    if (button->transition == UITransition::ColorTint) {
        b.normColor = button->colors.normalColor;
    } else if (button->transition == UITransition::SpriteSwap) {
        if (const UIImage* image = button->TargetImage()) b.normSprite = image->sprite;
    }
}

template <class Action>
void WireClick(GameOptions::SettingsButton& b, UIManager& ui, Action action) {
    if (UIButton* button = b.button.Get()) {
        // Clearing first lets a button be wired again, as happens when the resolution list is
        // rebuilt, without one click running several actions.
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener(ui, action);
    }
}

}  // namespace

std::vector<Resolution> GetResolutions(const Display& display, std::vector<std::string>& stringResolutions) {
    return GetResolutions(display, stringResolutions, display.GetWindowMode());
}

std::vector<Resolution> GetResolutions(const Display& display, std::vector<std::string>& stringResolutions,
                                       WindowMode mode) {
    const Resolution monitor = display.CurrentResolution();
    std::vector<Resolution> list;
    // Labels are emptied and refilled in step with the list, so the same index means the same
    // resolution in both.
    stringResolutions.clear();
    for (const Resolution& r : display.Resolutions()) {
        bool allowed = true;
        if (mode == WindowMode::Windowed)
            allowed = SmallerThan(r, monitor);
        else if (mode == WindowMode::FullScreenWindow)
            allowed = r.width <= monitor.width && r.height <= monitor.height;
        if (!allowed) continue;
        list.push_back({r.width, r.height, r.refreshRate});
        // The label leaves out the refresh rate, so a size listed at both 60 and 144 Hz gives two
        // entries with equal text, told apart only by index.
        stringResolutions.push_back(GetResolutionString(r.width, r.height));
    }
    return list;
}

std::string GetResolutionString(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void ManageSettingsButtons(UIManager& uiManager) {
    GameOptions& options = uiManager.gameOptions;
    for (auto* group : {&options.graphicsButtons, &options.frameRateButtons})
        for (GameOptions::SettingsButton& b : *group) RecordNormalLook(b);
    RecordNormalLook(options.fullscreenMode);
    RecordNormalLook(options.windowedMode);

    // The handlers copy this pointer and their index, and look the button group up when clicked,
    // so none of them holds a reference into a vector that may be refilled later.
    UIManager* ui = &uiManager;
    for (std::size_t i = 0; i < options.graphicsButtons.size(); ++i) {
        GameOptions::SettingsButton& b = options.graphicsButtons[i];
        b.indexNumber = static_cast<int>(i);
        WireClick(b, uiManager, [ui, i] {
            ui->SetSettingsParameter(ui->gameOptions.graphicsButtons, static_cast<int>(i), kQualityKey, "quality");
        });
    }

    ManageResolutionButtons(uiManager);
    // Quality clicks are wired by now and the resolution buttons dealt with, so the early return
    // skips only the frame-rate and window-mode wiring.
    if (uiManager.GetWorld().GetSystem<Display>().IsMobile()) {
        for (GameOptions::SettingsButton& b : options.frameRateButtons)
            if (UIButton* button = b.button.Get()) button->SetInteractable(false);
        for (auto* b : {&options.fullscreenMode, &options.windowedMode})
            if (UIButton* button = b->button.Get()) button->SetInteractable(false);
        return;
    }
    for (std::size_t i = 0; i < options.frameRateButtons.size(); ++i) {
        GameOptions::SettingsButton& b = options.frameRateButtons[i];
        b.indexNumber = static_cast<int>(i);
        WireClick(b, uiManager, [ui, i] {
            ui->SetSettingsParameter(ui->gameOptions.frameRateButtons, static_cast<int>(i), kFrameRateKey, "framerate");
        });
    }
    // These two numbers are the indices SetWindowMode understands: 0 for full screen, 1 for a
    // window. The click handlers below pass the same values.
    options.fullscreenMode.indexNumber = 0;
    options.windowedMode.indexNumber = 1;
    WireClick(options.fullscreenMode, uiManager, [ui] { ui->SetWindowMode(kWindowModeKey, 0); });
    WireClick(options.windowedMode, uiManager, [ui] { ui->SetWindowMode(kWindowModeKey, 1); });
}

void SetResolution(Display& display, const Resolution& resolution, WindowMode mode, int hz) {
    display.SetResolution(resolution.width, resolution.height, mode, hz);
}

void SetQuality(Display& display, int value) {
    const bool mobile = display.IsMobile();
    display.SetQualityLevel(value, !mobile);
    // Done after the level is set, so that this value stands whatever the level does to vertical
    // sync.
    if (!mobile) display.SetVSyncCount(0);
}

// A choice of 60 aims at 63 and a choice of 30 at 33.
int TargetFrameRateOf(int frameRate) { return frameRate > 0 ? frameRate + 3 : 100; }

void SetFrameRate(Display& display, int frameRate) {
    // Vertical sync would pace frames by the monitor's refresh, so it goes off for the target rate
    // to take effect.
    display.SetVSyncCount(0);
    display.SetTargetFrameRate(TargetFrameRateOf(frameRate));
}

void ManageResolutionButtons(UIManager& uiManager) {
    GameOptions& options = uiManager.gameOptions;
    const bool mobile = uiManager.GetWorld().GetSystem<Display>().IsMobile();
    UIManager* ui = &uiManager;
    for (std::size_t i = 0; i < options.resolutionButtons.size(); ++i) {
        GameOptions::SettingsButton& b = options.resolutionButtons[i];
        // The look is recorded on mobile too, before the branch that skips index and click,
        // because resetting the group needs it on either platform.
        RecordNormalLook(b);
        if (mobile) {
            if (UIButton* button = b.button.Get()) button->SetInteractable(false);
            continue;
        }
        b.indexNumber = static_cast<int>(i);
        WireClick(b, uiManager, [ui, i] {
            ui->SetSettingsParameter(ui->gameOptions.resolutionButtons, static_cast<int>(i), kResolutionKey,
                                     "resolution");
        });
    }
}

Resolution SetWindowMode(Display& display, int index, const Resolution& current) {
    if (index == 0) {
        Resolution size = current;
        // Each side is filled in separately: a current size of 0x0 on a 1920x1080 monitor becomes
        // 1920x1080.
        if (size.width <= 0) size.width = display.CurrentResolution().width;
        if (size.height <= 0) size.height = display.CurrentResolution().height;
        display.SetResolution(size.width, size.height, WindowMode::ExclusiveFullScreen, display.VSyncCount());
        return size;
    }
    if (index != 1) return current;
    const Resolution monitor = display.CurrentResolution();
    // The monitor's size is the fallback that remains when neither the current size nor a listed
    // one fits.
    Resolution size = monitor;
    if (SmallerThan(current, monitor)) {
        size = current;
    } else {
        // With 1280x720, 1600x900 and 1920x1080 listed on a 1920x1080 monitor, the loop ends on
        // 1600x900. Later matches replace earlier ones, so the result depends on the display's
        // order.
        for (const Resolution& r : display.Resolutions())
            if (SmallerThan(r, monitor)) size = r;  // the last one listed that fits
    }
    display.SetResolution(size.width, size.height, WindowMode::Windowed, display.VSyncCount());
    return size;
}

void ResetSettingsButtons(std::span<GameOptions::SettingsButton> buttons, int currentButtonIndex) {
    for (GameOptions::SettingsButton& b : buttons)
        if (UIButton* button = b.button.Get()) Helper::ChangeButtonColor(button, b.normColor, b.normSprite);
    // An index outside the group, such as -1 for no choice, leaves every button unmarked. The
    // check comes after the loop so that an old mark is still removed.
    if (buttons.empty() || currentButtonIndex < 0 || currentButtonIndex >= static_cast<int>(buttons.size())) return;
    if (UIButton* chosen = buttons[static_cast<std::size_t>(currentButtonIndex)].button.Get())
        Helper::ChangeButtonColor(chosen, chosen->colors.selectedColor, chosen->spriteState.selectedSprite);
}

}  // namespace UIHelper
