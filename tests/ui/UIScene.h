#pragma once
// A world on the shipped content with the level UI root made by a game manager (no characters), the
// keyboard, mouse and one gamepad plugged in, and in-memory preferences.

#include <map>
#include <string>

#include "level/GameManager.h"
#include "platform/core/Preferences.h"
#include "platform/input/InputSystem.h"
#include "tests/support/WorldFixture.h"
#include "ui/UIManager.h"

namespace ui_test {

inline constexpr int kPad = 20;

class UIScene : public testing_support::WorldFixture {
protected:
    UIScene();

    /// A fresh world starting from these preferences; before is run on the display ahead of the UI's
    /// creation (its resolutions, its platform kind).
    void Start(std::map<std::string, int, std::less<>> preferences = {},
               const std::function<void(platform::Display&)>& before = {});

    GameManager& Manager() { return *gm_; }
    UIManager& Ui() { return *ui_; }
    platform::Preferences& Prefs() { return prefs_; }

    /// Presses and releases a key (two frames).
    void Key(platform::Key key);
    /// Presses and releases a gamepad button (two frames).
    void Pad(platform::GamepadButton button);
    /// Holds the left stick at value for one frame.
    void Stick(platform::Vec2 value);

    platform::ScriptedInputSource& Script() { return W().GetSystem<platform::InputSystem>().Scripted(); }
    /// The object's name of the highlighted button, or "" when none.
    std::string Highlighted() const;

private:
    platform::Preferences prefs_ = platform::Preferences::InMemory({});
    GameManager* gm_ = nullptr;
    UIManager* ui_ = nullptr;
};

}  // namespace ui_test
