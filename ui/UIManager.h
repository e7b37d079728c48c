#pragma once
// The scene's UI root: the HUD record, the menu groups, the options menu's settings and the on-screen
// buttons. The game manager shows and hides the menu groups and wires their buttons; each frame the UI root
// finds out which menu is open from their visibility, moves a highlight between that menu's buttons by
// keyboard and gamepad, confirms and backs out, and keeps the highlight scrolled into view.
//
// Sources by topic: UIManager.cpp (creation, the hides, the scope fills), UIManagerNavigation.cpp (menus
// and navigation), UIManagerSettings.cpp (the options menu's choices and the frame-rate counter).

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/ProjectSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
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
    UIHelper::AdvancedMultiplayerGameLobby advancedMultiplayerGameLobby;
    UIHelper::AdvancedMultiplayerGameRoom advancedMultiplayerGameRoom;
    UIHelper::BasicMultiplayerGameLobby basicMultiplayerGameLobby;
    UIHelper::BasicMultiplayerGameRoom basicMultiplayerGameRoom;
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
    /// Highlight frame that follows the highlighted menu button while the keyboard or a gamepad is in use.
    platform::Handle<platform::UIRawImage> gamepadCursor;

    // ---- Runtime ----
    platform::Handle<::GameManager> gameManager;             ///< found at creation
    std::shared_ptr<const ProjectSettings> projectSettings;  ///< the stored settings "Input"
    bool useGamepad = false;               ///< a gamepad is in use (the last look or stick input came from one)
    bool canSwitchButton = false;          ///< the navigation stick has returned to rest since the last move
    std::string currentMenuType = "null";  ///< the open menu: "null", "singlePlayerPause", "gameOptions", ...
    std::string lastMenuType = "null";
    std::vector<platform::Handle<platform::UIButton>> allButtonsInCurrentMenu;  ///< navigable buttons
    platform::Handle<platform::UIButton> currentButton;                         ///< the highlighted button
    platform::Handle<platform::UIButton> currentRoom;  ///< room-list selection of the networked lobby
    int roomsCount = 0;
    int roomIndex = 0;
    platform::Vec3 targetPosition{0.0f};  ///< where the highlight frame is heading (screen pixels)
    // Frame-rate counter.
    int frameCount = 0;
    float deltaTime = 0.0f;  ///< unscaled seconds counted toward the next reading
    float currentFrameRate = 0.0f;
    // Scope fills: the two side fills of a full-screen scope picture.
    platform::Handle<platform::UIRect> leftScopeTextureFill, rightScopeTextureFill, fillParentRect;
    platform::Handle<platform::UIImage> leftFillImageComponent, rightFillImageComponent;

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
            .AtLeast(0)
            .Field("moveStickAlwaysVisible", &UIManager::moveStickAlwaysVisible)
            .Field("fixedPosition", &UIManager::fixedPosition)
            .Field("useMinimap", &UIManager::useMinimap)
            .Field("UIButtonsMainObject", &UIManager::UIButtonsMainObject)
            .Field("moveStick", &UIManager::moveStick)
            .Field("moveStickOutline", &UIManager::moveStickOutline)
            .Field("cameraStick", &UIManager::cameraStick)
            .Field("cameraStickOutline", &UIManager::cameraStickOutline)
            .Field("grid", &UIManager::grid)
            .Field("gamepadCursor", &UIManager::gamepadCursor);
    }

    /// Set-up: an event system when the scene has none, the scope fills, the root's name without
    /// "(Clone)", the settings "Input", the touch-button group, the layout grid and the marker templates
    /// hidden, the scene's game manager, then the options menu built, wired and its stored choices applied,
    /// and the minimap set up.
    void OnCreate() override;
    /// The minimap's placement, the open menu, its keyboard and gamepad navigation, the scope-fill layout and
    /// the frame-rate counter.
    void OnUpdate() override;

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

    // ---- Menus and navigation ----

    /// Reads which menu is open from the menu roots' visibility (with a game manager) and switches to it
    /// when it changed.
    void GetCurrentMenuType();
    /// Makes type the open menu: its navigable buttons and its highlight (the one remembered for the menu,
    /// else its first choice). multiplayerType is not used.
    void SwitchMenu(std::string_view type, std::string_view multiplayerType = "");
    /// Confirm and back by keyboard and gamepad, scroll fitting, and the highlight frame's easing.
    void ManageButtonsInCurrentMenu();
    /// Moves the highlight with the navigation stick: one move per push, to the nearest button within about
    /// 18 degrees of the push.
    void GamepadNavigation();
    /// Moves the highlight with the arrow keys and the d-pad: one step per press, to the next button in the
    /// pressed direction.
    void KeyboardNavigation();
    /// Keeps the highlighted button inside the scroll view's viewport when it is one of its rows.
    void ScrollRectFitPosition(platform::UIScrollView& scrollRect, bool& firstTimeMenuOpened);
    /// The first scroll of a list: to the highlighted button's place in it.
    void UpdateRectPos(platform::UIScrollView& scrollRect, bool& firstTimeMenuOpened, std::string_view type);
    /// After 0.05 s moves the highlight frame's target to the highlighted button.
    platform::Routine setCursorTimeout();
    /// Room-list refresh of the networked lobby ("advanced" or the basic one): the navigable buttons become
    /// the buttons of its room rows. Nothing calls it in this game.
    void ResetRoomsButtons(std::string_view multiplayerType);

    // ---- Settings ----

    /// Builds the resolution buttons from the display's resolutions allowed in the current window mode.
    void InstantiateResolutionButtons();
    /// Applies and stores one choice of a list: key is the preference, type "quality", "resolution" or
    /// "framerate"; an index of -1 means the stored choice (or the default when none is stored). The stored
    /// index is clamped into the list.
    void SetSettingsParameter(std::vector<UIHelper::GameOptions::SettingsButton>& settingsButtons, int index,
                              std::string_view value, std::string_view type);
    /// Applies and stores the window mode (0 full screen, 1 windowed, -1 the stored one) under key value. A
    /// change of mode makes the resolution list again for the new mode; the list marks and stores the size
    /// the window took.
    void SetWindowMode(std::string_view value, int index);

private:
    void CreateScopeFills();
    void LayoutScopeFills();
    void UpdateFrameRateCounter();
    void ApplyStoredSettings();
    /// Highlights button (may be null) and points the frame at it.
    void Highlight(platform::UIButton* button);
    /// Moves the highlight toward direction d from the current button: the stick's rule with the cone minDot,
    /// or a key's step when minDot is negative.
    bool MoveHighlight(platform::Vec2 d, float minDot);
    void EaseCursor();
    /// The lobby screens the networked menus' navigation works on: the basic lobby's when shown, else the
    /// advanced one's.
    UIHelper::LobbyMainMenu& LobbyMainMenuInUse();
    const UIHelper::LobbyCharactersMenu& CharactersMenuInUse() const;
    void SetNavigationOwner(bool menuOpen);

    bool keysUsed_ = false;                ///< the last menu input came from the arrow keys or the d-pad
    bool resolutionListWindowed_ = false;  ///< the resolution list was made for a window

public:
    // ---- Minimap (UIMinimap.cpp) ----
    // Positions on the map are in the screen space of the overlay UI (pixels, lower-left origin).

    platform::Vec3 mapCenterPosition{0.0f};        ///< world centre of the map (height 0)
    platform::Vec3 mapCornerPosition{0.0f};        ///< world lower-left corner of the map (height 0)
    platform::Vec3 mapMiddleCenterPosition{0.0f};  ///< world middle of the map's top edge
    /// Hidden object at the map centre whose forward axis is the map's up.
    platform::Handle<platform::SceneObject> convertDirectionObject;
    float deltaAngle = 0.0f;        ///< the map picture's current turn. [Units: degrees]
    float mapDistanceScale = 0.0f;  ///< UI units per metre; 0 while the map has no size in the world
    float characterHeight = 0.0f;   ///< height of the current character, for the height arrows. [Units: m]
    std::vector<UIHelper::MinimapImage> allMinimapImages;  ///< every registered blip

    /// At creation, with a map frame: the frame made an invisible mask, the "Map Placeholder" picture under
    /// it, the map's tie to the world from the game manager's map picture, and "correct direction". Without
    /// a game manager the frame is hidden.
    void SetUpMinimap();
    /// The frame's first step: the map placed for the current character, or the frame hidden when the
    /// minimap is off.
    void UpdateMinimap();
    /// Moves, sizes and (with rotate) turns the map picture so that the character sits at the frame's centre.
    void PlaceAndRotateMinimap(const platform::Transform& cameraTransform,
                               const platform::Transform& controllerTransform, float scale, bool rotate);
    /// Where a world object lies on the map picture.
    platform::Vec3 GetUIPosition(const platform::Transform& objectTransform) const;
    /// Places, turns and sizes one blip for this frame. type: "rotationOnly" (the player's own cursor, at the
    /// frame centre), "positionOnly", or "positionAndRotation" / "rotationAndPosition" (turning with its
    /// owner). The image comes from minimapImage when given, else rawImage.
    void SetBlip(const platform::Transform& mainTransform, std::string_view type,
                 const UIHelper::MinimapImage* minimapImage, platform::UIRawImage* rawImage);
    /// Puts a blip at a map position, clipped by the frame, or pinned to its edge outside it.
    void SetBlipPosition(platform::UIRawImage& blipImage, platform::Vec3 position, bool blipsAreAlwaysVisible) const;
    /// Turns a blip with its owner, relative to the map's turn.
    void SetBlipRotation(const platform::Transform& mainTransform, platform::UIRawImage& blipImage) const;
    /// Hide or show every registered blip (the scope view covers the screen); records of destroyed images
    /// are dropped.
    void DisableAllBlips();
    void EnableAllBlips();
    /// Drops the character blips whose character is gone or dead, destroying their images.
    void ResetMinimap();
    /// The level changed under the map (a floor that grows): a map picture drawn from the level is drawn
    /// again at the next placement. A designer's picture stays.
    void RefreshMapPicture();

private:
    float MapSpan() const;
    void PruneMinimapImages();
    std::array<platform::Vec3, 4> mapPictureCorners_{};
    bool mapPicturePending_ = false;
    bool mapPictureDrawn_ = false;  ///< the map picture is drawn from the level, not the designer's
    bool warnedNoMapSpan_ = false;
};

void RegisterUITypes();
