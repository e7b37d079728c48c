/*
 * Sets up the scene's UI root and switches its menu groups and HUD as a whole. OnCreate fills the
 * handles that the other methods resolve again at each call, so an element that is missing is
 * skipped. CreateScopeFills makes the two side fills and LayoutScopeFills later fits them around
 * the scope picture. FindOrCreate supplies the root itself, and PrepareForPlay combines the hide
 * methods before it shows the HUD.
 */
#include "ui/UIManager.h"

#include "common/HelperObjects.h"
#include "common/HelperViews.h"
#include "level/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/UIEvents.h"
#include "ui/Blip.h"
#include "ui/HitMarker.h"
#include "ui/UIHud.h"
#include "ui/UIPreset.h"

using namespace platform;

// The game manager is looked up before SetUpMinimap, which takes the map's tie to the world from
// it.
void UIManager::OnCreate() {
    World& world = GetWorld();
    if (world.FindFirst<UIEvents>() == nullptr) Helper::CreateEventManager(Owner().GetTransform());
    CreateScopeFills();
    Owner().SetName(Helper::CorrectName(Owner().Name()));
    projectSettings = world.GetAssets().Load<ProjectSettings>("Input");
    if (SceneObject* o = UIButtonsMainObject.Get()) o->SetActive(false);
    if (UIRawImage* g = grid.Get()) g->Owner().SetActive(false);
    for (const Handle<UIRawImage>& marker : CharacterUI.hitMarkers) UIHelper::SetVisible(marker, false);
    if (UIRawImage* cursor = gamepadCursor.Get()) cursor->Owner().SetActive(false);
    gameManager = Handle<::GameManager>(world.FindFirst<::GameManager>());
    ApplyStoredSettings();
    SetUpMinimap();
}

// Without a scope picture or a parent for it, no fills are made and fillParentRect stays empty, so
// LayoutScopeFills does nothing.
void UIManager::CreateScopeFills() {
    UIRawImage* aim = CharacterUI.aimPlaceholder.Get();
    if (aim == nullptr) return;
    Transform* parent = aim->Owner().GetTransform().Parent();
    if (parent == nullptr) return;
    fillParentRect = Handle<UIRect>(parent->Owner().GetComponent<UIRect>());
    // Both calls write to this one pair of pointers, so the left fill's handles must be stored
    // before the right fill is created.
    UIRect* fill = nullptr;
    UIImage* image = nullptr;
    UIHelper::CreateScopeFill("Left Scope Fill", *parent, fill, image);
    leftScopeTextureFill = Handle<UIRect>(fill);
    leftFillImageComponent = Handle<UIImage>(image);
    UIHelper::CreateScopeFill("Right Scope Fill", *parent, fill, image);
    rightScopeTextureFill = Handle<UIRect>(fill);
    rightFillImageComponent = Handle<UIImage>(image);
    UIHelper::SetVisible(leftScopeTextureFill, false);
    UIHelper::SetVisible(rightScopeTextureFill, false);
    aim->Owner().SetActive(false);
}

void UIManager::LayoutScopeFills() {
    UIRect* parent = fillParentRect.Get();
    UIRawImage* aim = CharacterUI.aimPlaceholder.Get();
    UIRect* aimRect = aim != nullptr ? UIRect::Of(aim->Owner()) : nullptr;
    if (parent == nullptr || aimRect == nullptr) return;
    UIHelper::LayoutScope(*parent, *aimRect, leftScopeTextureFill.Get(), rightScopeTextureFill.Get());
}

// An existing root is returned first, so repeated calls don't add a second one. Callers must be
// ready for null.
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
    // The HUD is cleared before it is shown; in the reverse order it would end up hidden.
    // useMinimap is read here, so it must be set before this call.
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
    // The options menu is shared with the single-player menus, so HideAllSinglePlayerMenus hides
    // it too.
    gameOptions.DisableAll();
}

void UIManager::HideAllMultiplayerRoomUI() const {
    advancedMultiplayerGameRoom.DisableAll();
    basicMultiplayerGameRoom.DisableAll();
}

// The results of these calls are dropped; they are made only for their effect.
void RegisterUITypes() {
    platform::TypeOf<UIManager>();
    platform::TypeOf<HitMarker>();
    platform::TypeOf<Blip>();
    platform::TypeOf<UIPreset>();
    platform::TypeOf<UIManagerItemIcon>();
}
