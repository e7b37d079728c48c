// The UI root's options menu: the resolution list, the stored choices applied and stored back, and the
// frame-rate counter.

#include <algorithm>
#include <array>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/ui/UILayoutGroup.h"
#include "ui/UIManager.h"
#include "ui/UISettings.h"

using namespace platform;

void UIManager::InstantiateResolutionButtons() {
    UIHelper::GameOptions& options = gameOptions;
    UIButton* tpl = options.resolutionButtonPlaceholder.button.Get();
    if (tpl == nullptr) return;
    World& world = GetWorld();
    for (UIHelper::GameOptions::SettingsButton& b : options.resolutionButtons)
        if (UIButton* button = b.button.Get(); button != nullptr && button != tpl) {
            button->Owner().SetActive(false);  // out of the list's layout at once; gone at the frame's end
            world.Destroy(&button->Owner());
        }
    options.resolutionButtons.clear();
    tpl->Owner().SetActive(false);

    UIScrollView* scroll = options.resolutionsScrollRect.Get();
    UIRect* content = scroll != nullptr ? scroll->content.Get() : nullptr;
    Transform* parent = content != nullptr ? &content->Owner().GetTransform() : tpl->Owner().GetTransform().Parent();
    // The list is made for the window mode the stored choice is about to set: the game's window opens
    // windowed, and a list made for that would never offer the screen's own size to a full-screen player.
    const Display& display = world.GetSystem<Display>();
    WindowMode mode = display.GetWindowMode();
    if (!display.IsMobile()) {
        const Preferences& prefs = world.Prefs();
        const bool windowed = prefs.HasKey(UIHelper::kWindowModeKey) && prefs.GetInt(UIHelper::kWindowModeKey) == 1;
        mode = windowed ? WindowMode::Windowed : WindowMode::ExclusiveFullScreen;
    }
    resolutionListWindowed_ = mode == WindowMode::Windowed;
    std::vector<std::string> labels;
    const std::vector<Resolution> resolutions = UIHelper::GetResolutions(display, labels, mode);
    for (std::size_t i = 0; i < resolutions.size(); ++i) {
        InstantiateOptions where;
        where.parent = parent;
        SceneObject* copy = world.Instantiate(tpl->Owner(), where);
        if (copy == nullptr) continue;
        UIHelper::GameOptions::SettingsButton b;
        b.button = Handle<UIButton>(copy->GetComponent<UIButton>());
        b.resolution = resolutions[i];
        Transform& t = copy->GetTransform();
        if (t.ChildCount() > 0)
            if (UIText* label = t.Child(0)->Owner().GetComponent<UIText>()) b.textPlaceholder = Handle<UIText>(label);
        if (UIText* label = b.textPlaceholder.Get()) label->SetText(labels[i]);
        options.resolutionButtons.push_back(b);
        copy->SetActive(true);
    }
    // A list laid out in a column grows to hold its rows, so that it scrolls.
    if (content != nullptr)
        if (const UIVerticalLayout* column = content->Owner().GetComponent<UIVerticalLayout>()) {
            const float row = UIRect::Of(tpl->Owner()) != nullptr ? UIRect::Of(tpl->Owner())->SizeDelta().y : 0.0f;
            const auto n = static_cast<float>(options.resolutionButtons.size());
            const float height =
                column->padding.top + column->padding.bottom + n * row + std::max(0.0f, n - 1.0f) * column->spacing;
            content->SetSizeWithCurrentAnchors(UIAxis::Vertical, height);
        }
}

void UIManager::SetSettingsParameter(std::vector<UIHelper::GameOptions::SettingsButton>& settingsButtons, int index,
                                     std::string_view value, std::string_view type) {
    if (settingsButtons.empty()) return;
    World& world = GetWorld();
    Preferences& prefs = world.Prefs();
    Display& display = world.GetSystem<Display>();
    const int last = static_cast<int>(settingsButtons.size()) - 1;
    if (!prefs.HasKey(value)) {
        index = display.IsMobile() ? 0 : last;
        prefs.SetInt(value, index);
    } else if (index == -1) {
        index = prefs.GetInt(value);
    }
    // A stored value from another list length, or a damaged file, still names one of these buttons.
    const int chosen = std::clamp(index, 0, last);
    if (!prefs.HasKey(value) || prefs.GetInt(value) != chosen) prefs.SetInt(value, chosen);
    const UIHelper::GameOptions::SettingsButton& b = settingsButtons[static_cast<std::size_t>(chosen)];

    if (type == "resolution") {
        const bool windowed = prefs.HasKey(UIHelper::kWindowModeKey) && prefs.GetInt(UIHelper::kWindowModeKey) != 0;
        UIHelper::SetResolution(display, b.resolution,
                                windowed ? WindowMode::Windowed : WindowMode::ExclusiveFullScreen,
                                display.VSyncCount());
    } else if (type == "quality") {
        UIHelper::SetQuality(display, b.qualitySettings);
    } else if (type == "framerate") {
        UIHelper::SetFrameRate(display, b.frameRate);
    }
    UIHelper::ResetSettingsButtons(settingsButtons, chosen);
}

void UIManager::SetWindowMode(std::string_view value, int index) {
    if (gameOptions.resolutionButtons.empty()) return;
    World& world = GetWorld();
    Preferences& prefs = world.Prefs();
    if (!prefs.HasKey(value))
        index = 0;
    else if (index == -1)
        index = prefs.GetInt(value);
    // Only full screen (0) and windowed (1) exist; anything else stored is read as full screen.
    if (index != 0 && index != 1) index = 0;
    prefs.SetInt(value, index);
    // The list offers what the new mode allows (a window smaller than the screen, or every size in full
    // screen): it is made again when the mode changes, with the menu's navigation over the new rows.
    if (resolutionListWindowed_ != (index == 1)) {
        InstantiateResolutionButtons();
        UIHelper::ManageResolutionButtons(*this);
        if (currentMenuType == "gameOptions") allButtonsInCurrentMenu = gameOptions.GetAllButtons();
        if (gameOptions.resolutionButtons.empty()) return;
    }
    auto& list = gameOptions.resolutionButtons;
    const int last = static_cast<int>(list.size()) - 1;
    int stored = std::clamp(prefs.GetInt(UIHelper::kResolutionKey, last), 0, last);
    const Resolution applied =
        UIHelper::SetWindowMode(world.GetSystem<Display>(), index, list[static_cast<std::size_t>(stored)].resolution);
    // A window as big as the screen gives way to a smaller size: the list marks and stores the size the
    // window took, so that what is marked is what the player sees.
    for (int i = 0; i <= last; ++i) {
        const Resolution& r = list[static_cast<std::size_t>(i)].resolution;
        if (r.width == applied.width && r.height == applied.height) stored = i;
    }
    if (prefs.GetInt(UIHelper::kResolutionKey, -1) != stored) prefs.SetInt(UIHelper::kResolutionKey, stored);
    UIHelper::ResetSettingsButtons(list, stored);
    std::array<UIHelper::GameOptions::SettingsButton, 2> modes{gameOptions.fullscreenMode, gameOptions.windowedMode};
    UIHelper::ResetSettingsButtons(modes, index);
}

void UIManager::ApplyStoredSettings() {
    InstantiateResolutionButtons();
    UIHelper::ManageSettingsButtons(*this);
    SetSettingsParameter(gameOptions.graphicsButtons, -1, UIHelper::kQualityKey, "quality");
    if (GetWorld().GetSystem<Display>().IsMobile()) return;
    SetSettingsParameter(gameOptions.resolutionButtons, -1, UIHelper::kResolutionKey, "resolution");
    SetSettingsParameter(gameOptions.frameRateButtons, -1, UIHelper::kFrameRateKey, "framerate");
    SetWindowMode(UIHelper::kWindowModeKey, -1);
}

void UIManager::UpdateFrameRateCounter() {
    World& world = GetWorld();
    ++frameCount;
    deltaTime += world.UnscaledDeltaTime();
    if (deltaTime > 1.0f) {
        currentFrameRate = static_cast<float>(frameCount) / deltaTime;
        frameCount = 0;
        deltaTime -= 1.0f;
    }
    UIText* text = gameOptions.frameRate.Get();
    if (text == nullptr) return;
    const int target = world.GetSystem<Display>().TargetFrameRate();
    if (currentFrameRate > static_cast<float>(target - 3)) currentFrameRate = static_cast<float>(target - 3);
    if (currentFrameRate < 0.0f) {
        if (text->Owner().ActiveSelf()) text->Owner().SetActive(false);
        return;
    }
    if (currentFrameRate > 0.0f) text->SetText(std::to_string(static_cast<int>(currentFrameRate)) + " fps");
}
