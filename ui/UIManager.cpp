#include "ui/UIManager.h"

#include "common/HelperObjects.h"
#include "common/HelperViews.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UIEvents.h"

using namespace platform;

void UIManager::OnCreate() {
    World& world = GetWorld();
    if (world.FindFirst<UIEvents>() == nullptr) Helper::CreateEventManager(Owner().GetTransform());
    Owner().SetName(Helper::CorrectName(Owner().Name()));
    projectSettings = world.GetAssets().Load<ProjectSettings>("Input");
    if (SceneObject* o = UIButtonsMainObject.Get()) o->SetActive(false);
    if (UIRawImage* g = grid.Get()) g->Owner().SetActive(false);
    gameManager = Handle<::GameManager>(world.FindFirst<::GameManager>());
}

UIManager* UIManager::FindOrCreate(World& world) {
    if (UIManager* ui = world.FindFirst<UIManager>()) return ui;
    SceneObject* tpl = world.Template("UI Manager");
    SceneObject* copy = tpl != nullptr ? world.Instantiate(*tpl) : nullptr;
    UIManager* ui = copy != nullptr ? copy->GetComponent<UIManager>() : nullptr;
    if (copy != nullptr && ui == nullptr)
        Log::Error("UI", "<color=red>Missing component</color> [UIManager] in [UI Manager]");
    return ui;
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

void RegisterUITypes() { platform::TypeOf<UIManager>(); }
