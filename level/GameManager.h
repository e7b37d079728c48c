#pragma once
// Starts a level and owns its flow: makes sure the UI exists, loads the input settings, spawns the player
// characters of its records at random points of their spawn zones, and afterwards owns pause, the options
// menu, the game-over menu, restart and exit.

#include <memory>
#include <string_view>
#include <vector>

#include "common/HelperRecords.h"
#include "input/ProjectSettings.h"
#include "level/SpawnZone.h"
#include "platform/core/Signal.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"

class CameraController;
class Controller;
class InventoryManager;
class UIManager;

class GameManager final : public platform::Component {
    PLATFORM_COMPONENT(GameManager)
public:
    /// The player characters to spawn, in order; the first one spawned is under control.
    std::vector<Helper::CharacterInGameManager> Characters;
    platform::Handle<::UIManager> currentUIManager;  ///< the UI root in use
    int CurrentCharacter = 0;                        ///< index of the character under control in the three lists below
    std::vector<platform::Handle<::Controller>> controllers;             ///< the spawned characters
    std::vector<platform::Handle<::InventoryManager>> inventoryManager;  ///< their inventories
    /// Their camera rigs as found at spawn. A rig the character finds only at its own set-up is read through
    /// the controller instead (see CurrentCameraController).
    std::vector<platform::Handle<::CameraController>> cameraController;
    bool gameStarted = false;  ///< creation has finished
    bool isPause = false;
    std::shared_ptr<const ProjectSettings> projectSettings;  ///< the stored settings "Input"
    Helper::MinimapParameters minimapParameters;
    platform::Handle<platform::Camera> defaultCamera;  ///< used only while editing; deactivated on creation

    static void Describe(auto& f) {
        f.Field("Characters", &GameManager::Characters)
            .Field("minimapParameters", &GameManager::minimapParameters)
            .Field("defaultCamera", &GameManager::defaultCamera)
            .Method("Pause", &GameManager::PauseWithMenu)
            .Method("OptionsMenu", &GameManager::OptionsMenuEvent)
            .Method("RestartScene", &GameManager::RestartSceneEvent)
            .Method("ExitGame", &GameManager::ExitGameEvent);
    }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    /// Toggles the pause. Pausing stops time and audio and marks the character paused; resuming restores
    /// them and releases the character 0.1 s later, so the click that closed the menu does not reach it.
    /// With showUI the pause menu shows while paused.
    void Pause(bool showUI);
    /// Toggles between the pause menu and the options menu.
    void OptionsMenu();
    /// Hides every single-player menu, then shows "pause", "options" or "gameOver"; any other name shows none.
    void SwitchMenu(std::string_view type);
    /// Reloads the active scene by its build index.
    void RestartScene();
    /// Quits the application.
    void ExitGame();
    /// Waits 1 s, then reloads the active scene.
    platform::Routine FastRestart();

    /// The character under control, while it exists.
    ::Controller* CurrentController() const;
    /// Its inventory, while it exists.
    ::InventoryManager* CurrentInventory() const;
    /// Its camera rig: the one recorded at spawn, else the one its controller found since.
    ::CameraController* CurrentCameraController() const;
    /// The spare camera made at creation and kept inactive.
    platform::Camera* CameraForSwitching() const { return cameraForSwitching_.Get(); }
    bool IsOptions() const { return isOptions_; }
    /// A fast restart has been started; it is started once however long the character stays dead.
    bool FastRestartPending() const { return fastRestartStarted_; }

private:
    void SpawnCharacters();
    void WireMenuButtons();
    void ReadBindings();
    bool PausePressed() const;
    platform::Routine ResumeAfterDelay();
    platform::Routine FaceSpawnZone();
    /// Turns on the first character's audio listener and off the others' as soon as each camera is known.
    void SettleListeners();

    void PauseWithMenu(float) { Pause(true); }
    void OptionsMenuEvent(float) { OptionsMenu(); }
    void RestartSceneEvent(float) { RestartScene(); }
    void ExitGameEvent(float) { ExitGame(); }

    bool isOptions_ = false;
    bool fastRestartStarted_ = false;
    float firstSpawnYaw_ = 0.0f;
    bool hasFirstSpawnZone_ = false;
    std::vector<bool> listenerPending_;  ///< per spawned character: its listener is not settled yet
    platform::Handle<platform::Camera> cameraForSwitching_;
    platform::Subscription deviceChanges_;
};
