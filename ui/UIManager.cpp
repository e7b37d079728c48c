#include "ui/UIManager.h"

#include "common/HelperObjects.h"
#include "common/HelperViews.h"
#include "level/GameManager.h"
#include "platform/core/World.h"
#include "platform/ui/UIEvents.h"

using namespace platform;

void UIManager::OnCreate() {
    World& world = GetWorld();
    if (world.FindFirst<UIEvents>() == nullptr) Helper::CreateEventManager(Owner().GetTransform());
    Owner().SetName(Helper::CorrectName(Owner().Name()));
    projectSettings = ProjectSettings::LoadAsset(world.GetAssets(), "Input");
    if (SceneObject* o = UIButtonsMainObject.Get()) o->SetActive(false);
    if (UIRawImage* g = grid.Get()) g->Owner().SetActive(false);
    gameManager = Handle<::GameManager>(world.FindFirst<::GameManager>());
}

void UIManager::PrepareForPlay() const {
    HideAllMultiplayerRoomUI();
    HideAllMultiplayerLobbyUI();
    HideAllSinglePlayerMenus();
    CharacterUI.Inventory.ActivateAll();
    CharacterUI.DisableAll();
    CharacterUI.ActivateAll(useMinimap);
}

void UIManager::HideAllSinglePlayerMenus() const {
    SinglePlayerGame.SinglePlayerGamePause.DisableAll();
    SinglePlayerGame.SinglePlayerGameGameOver.DisableAll();
    gameOptions.DisableAll();
}

void UIManager::HideAllMultiplayerLobbyUI() const {
    advancedMultiplayerGameLobby.DisableAll();
    basicMultiplayerGameLobby.DisableAll();
    gameOptions.DisableAll();
}

void UIManager::HideAllMultiplayerRoomUI() const {
    advancedMultiplayerGameRoom.DisableAll();
    basicMultiplayerGameRoom.DisableAll();
}

void RegisterUITypes() {
    platform::TypeOf<UIManager>();
}
