#pragma once
// The scene's UI root: the HUD record, the menu groups and the on-screen buttons. Menus, their gamepad
// navigation, the minimap and the on-screen buttons fill this class in with their own work.

#include <vector>

#include "platform/core/Component.h"
#include "ui/UIHelper.h"

class UIManager : public platform::Component {
    PLATFORM_COMPONENT(UIManager)

    /// Holds the single-player pause and game-over menus.
    struct singlePlayerGame {
        UIHelper::SinglePlayerGamePause SinglePlayerGamePause;
        UIHelper::SinglePlayerGameOver SinglePlayerGameGameOver;

        static void Describe(auto& f) {
            f.Field("SinglePlayerGamePause", &singlePlayerGame::SinglePlayerGamePause)
                .Field("SinglePlayerGameGameOver", &singlePlayerGame::SinglePlayerGameGameOver);
        }
    };

    singlePlayerGame SinglePlayerGame;
    UIHelper::CharacterUI CharacterUI;  ///< the HUD
    /// The 17 on-screen buttons of the touch controls.
    std::vector<platform::Handle<platform::UIButton>> uiButtons =
        std::vector<platform::Handle<platform::UIButton>>(17);
    /// Root of the on-screen buttons (the touch-button group).
    platform::Handle<platform::SceneObject> UIButtonsMainObject;
    bool useMinimap = false;

    static void Describe(auto& f) {
        f.Field("SinglePlayerGame", &UIManager::SinglePlayerGame)
            .Field("CharacterUI", &UIManager::CharacterUI)
            .Field("uiButtons", &UIManager::uiButtons)
            .Field("UIButtonsMainObject", &UIManager::UIButtonsMainObject)
            .Field("useMinimap", &UIManager::useMinimap);
    }

    /// Hides the pause and the game-over menus.
    void HideAllSinglePlayerMenus() const;
};

void RegisterUITypes();
