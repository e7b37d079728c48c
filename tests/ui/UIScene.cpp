/*
 * Builds the world the UI tests run in and feeds it scripted input. Start has a fixed order:
 * preferences and world first, then the home scene, the devices and one frame, then the caller's
 * display changes, and last the game manager, whose UI root the tests look at. The input methods
 * push events and advance frames, so their effect can be checked as soon as they return. The
 * manager and UI pointers are valid only after Start has succeeded, and each later Start replaces
 * them.
 */
#include "tests/ui/UIScene.h"

#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "platform/display/Display.h"
#include "platform/ui/UIEvents.h"

using namespace platform;

namespace ui_test {

UIScene::UIScene() { RegisterGameTypes(); }

void UIScene::Start(std::map<std::string, int, std::less<>> preferences, const std::function<void(Display&)>& before) {
    prefs_ = Preferences::InMemory(std::move(preferences));
    WorldSettings s;
    s.seed = 5;
    s.contentRoot = testing_support::ContentDir();
    ResetWorld(s);
    W().SetPrefs(&prefs_);
    ASSERT_TRUE(W().LoadSceneNow(0));
    Script().PushStandardDevices();
    Script().Push(InputEvent::Added(kPad, {DeviceKind::Gamepad, "Scripted", "", "Pad", 0, 0}));
    Frames(1);
    // The home screen's buttons stay, but unselected: a press must not start a level under the test.
    if (UIEvents* events = UIEvents::Current(W())) {
        events->firstSelected = {};
        events->SetSelected(nullptr);
    }
    if (before) before(W().GetSystem<Display>());
    SceneObject* o = W().CreateObject("Game Manager");
    gm_ = o->AddComponent<GameManager>();
    ui_ = gm_->currentUIManager.Get();
    ASSERT_NE(ui_, nullptr);
    Frames(1);
}

void UIScene::Key(platform::Key key) {
    Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, key, true));
    Frames(1);
    Script().Push(InputEvent::KeyChange(InputScript::kKeyboard, key, false));
    Frames(1);
}

void UIScene::Pad(GamepadButton button) {
    Script().Push(InputEvent::PadButton(kPad, static_cast<int>(button), true));
    Frames(1);
    Script().Push(InputEvent::PadButton(kPad, static_cast<int>(button), false));
    Frames(1);
}

// Both axes are queued before the frame runs, so the UI sees one diagonal value and never a new x
// with an old y.
void UIScene::Stick(Vec2 value) {
    Script().Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftX, value.x));
    Script().Push(InputEvent::PadAxis(kPad, GamepadAxis::LeftY, value.y));
    Frames(1);
}

std::string UIScene::Highlighted() const {
    const UIButton* b = ui_->currentButton.Get();
    return b != nullptr ? b->Owner().Name() : "";
}

}  // namespace ui_test
