#pragma once
// The scene's UI root: the HUD record, the menu groups and the on-screen buttons. The game manager shows and
// hides the menu groups and wires their buttons; the menus' gamepad navigation, the settings, the minimap and
// the on-screen buttons fill this class in with their own work.

#include <memory>
#include <vector>

#include "input/ProjectSettings.h"
#include "platform/core/Component.h"
#include "ui/UIHelper.h"

class GameManager;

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

    UIHelper::GameOptions gameOptions;  ///< the options menu
    // The networked game's groups: hidden at start, never shown in this game.
    UIHelper::MultiplayerGroups advancedMultiplayerGameLobby;
    UIHelper::MultiplayerGroups advancedMultiplayerGameRoom;
    UIHelper::MultiplayerGroups basicMultiplayerGameLobby;
    UIHelper::MultiplayerGroups basicMultiplayerGameRoom;
    singlePlayerGame SinglePlayerGame;
    UIHelper::CharacterUI CharacterUI;  ///< the HUD
    /// The 17 on-screen buttons of the touch controls.
    std::vector<platform::Handle<platform::UIButton>> uiButtons = std::vector<platform::Handle<platform::UIButton>>(17);
    int moveStickRange = 200;  ///< touch move-stick travel. [Units: px of a 1920 px wide screen]
    bool moveStickAlwaysVisible = false;
    bool fixedPosition = false;
    bool useMinimap = false;  ///< copied from the game manager's minimap parameters
    /// Root of the on-screen buttons (the touch-button group); hidden at creation.
    platform::Handle<platform::SceneObject> UIButtonsMainObject;
    platform::Handle<platform::SceneObject> moveStick, moveStickOutline, cameraStick, cameraStickOutline;
    platform::Handle<platform::UIRawImage> grid;  ///< layout aid; hidden at creation

    // ---- Runtime ----
    platform::Handle<::GameManager> gameManager;             ///< found at creation
    std::shared_ptr<const ProjectSettings> projectSettings;  ///< the stored settings "Input"

    static void Describe(auto& f) {
        f.Field("gameOptions", &UIManager::gameOptions)
            .Field("advancedMultiplayerGameLobby", &UIManager::advancedMultiplayerGameLobby)
            .Field("advancedMultiplayerGameRoom", &UIManager::advancedMultiplayerGameRoom)
            .Field("basicMultiplayerGameLobby", &UIManager::basicMultiplayerGameLobby)
            .Field("basicMultiplayerGameRoom", &UIManager::basicMultiplayerGameRoom)
            .Field("SinglePlayerGame", &UIManager::SinglePlayerGame)
            .Field("CharacterUI", &UIManager::CharacterUI)
            .Field("uiButtons", &UIManager::uiButtons)
            .Field("moveStickRange", &UIManager::moveStickRange)
            .Field("moveStickAlwaysVisible", &UIManager::moveStickAlwaysVisible)
            .Field("fixedPosition", &UIManager::fixedPosition)
            .Field("useMinimap", &UIManager::useMinimap)
            .Field("UIButtonsMainObject", &UIManager::UIButtonsMainObject)
            .Field("moveStick", &UIManager::moveStick)
            .Field("moveStickOutline", &UIManager::moveStickOutline)
            .Field("cameraStick", &UIManager::cameraStick)
            .Field("cameraStickOutline", &UIManager::cameraStickOutline)
            .Field("grid", &UIManager::grid);
    }

    /// Set-up: an event system when the scene has none, the root's name without "(Clone)", the settings
    /// "Input", the touch-button group and the layout grid hidden, the scene's game manager.
    void OnCreate() override;

    /// The scene's UI root, or a new one made from the stored template "UI Manager"; null (logged) when
    /// neither exists.
    static UIManager* FindOrCreate(platform::World& world);
    /// The UI as play starts: every menu hidden, the HUD shown (with the minimap when useMinimap) and the
    /// weapon wheel closed with its contents active.
    void PrepareForPlay() const;
    /// Hides the pause, game-over and options menus.
    void HideAllSinglePlayerMenus() const;
    /// Hides every lobby group of both lobby containers, and the options menu.
    void HideAllMultiplayerLobbyUI() const;
    /// Hides every room group of both room containers.
    void HideAllMultiplayerRoomUI() const;
};

void RegisterUITypes();
