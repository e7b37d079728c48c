#include "ui/UIManager.h"

void UIManager::HideAllSinglePlayerMenus() const {
    SinglePlayerGame.SinglePlayerGamePause.DisableAll();
    SinglePlayerGame.SinglePlayerGameGameOver.DisableAll();
}

void RegisterUITypes() {
    platform::TypeOf<UIManager>();
}
