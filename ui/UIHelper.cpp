/*
 * Switches groups of UI elements on and off and gathers the buttons a menu offers for navigation.
 * Showing an element also activates its chain of parents, while hiding switches off only the
 * element's own object, so a parent activated for one element stays on until something hides it.
 * The button lists keep a fixed order and leave out missing buttons. The lobby and room records
 * pass DisableAll on to the groups they contain.
 */
#include "ui/UIHelper.h"

#include "ui/UIPreset.h"

namespace UIHelper {

namespace {

template <class H>
void Show(const H& h) {
    EnableAllParents(ObjectOf(h));
}

template <class H>
void Hide(const H& h) {
    SetVisible(h, false);
}

// Menu buttons are shown with the rest of their group, except the gamepad's highlight frame.
void ShowButton(const platform::Handle<platform::UIButton>& h) {
    platform::SceneObject* o = ObjectOf(h);
    if (o != nullptr && o->Name() != "currentSelectedButton") EnableAllParents(o);
}

}  // namespace

// Climbs from the object itself to the root, because an active object under an inactive parent is
// still not displayed. A null object gives a null transform and the loop does nothing. Siblings on
// the way are not touched.
void EnableAllParents(platform::SceneObject* object) {
    for (platform::Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent())
        t->Owner().SetActive(true);
}

// Without isMapUsed the map elements are left as they are, not hidden. The tooltip, pickup
// picture, wheel and blood overlay are not shown here either, although DisableAll hides them.
void CharacterUI::ActivateAll(bool isMapUsed) const {
    Show(MainObject);
    Show(WeaponAmmo);
    Show(attackImage);
    Show(WeaponAmmoImagePlaceholder);
    Show(Health);
    Show(HealthBar);
    if (isMapUsed) {
        Show(mapMask);
        Show(mapPlaceholder);
    }
}

void CharacterUI::DisableAll() const {
    Hide(MainObject);
    Hide(WeaponAmmo);
    Hide(attackImage);
    Hide(WeaponAmmoImagePlaceholder);
    Hide(infoTooltip);
    Hide(Health);
    Hide(HealthBar);
    Hide(PickupImage);
    Hide(mapMask);
    Hide(Inventory.MainObject);
    Hide(bloodSplatter);
}

void GameOptions::ActivateAll() const {
    Show(MainObject);
    ShowButton(back);
    Show(frameRate);
}

void GameOptions::DisableAll() const {
    Hide(MainObject);
    Hide(back);
    Hide(resetGameData);
    Hide(frameRate);
    Hide(currentSelectedSettingsButton);
}

namespace {
using ButtonList = std::vector<platform::Handle<platform::UIButton>>;
// A missing button takes no place in the list, so an index counts present buttons and does not
// identify a fixed field.
void AddPresent(ButtonList& list, const platform::Handle<platform::UIButton>& b) {
    if (b.Get() != nullptr) list.push_back(b);
}
}  // namespace

ButtonList SinglePlayerGamePause::GetAllButtons() const {
    ButtonList list;
    for (const auto* b : {&Resume, &Options, &Exit}) AddPresent(list, *b);
    return list;
}

ButtonList SinglePlayerGameOver::GetAllOptionButtons() const {
    ButtonList list;
    AddPresent(list, Restart);
    AddPresent(list, Exit);
    return list;
}

ButtonList GameOptions::GetAllButtons() const {
    ButtonList list;
    // With 3 graphics, 2 resolution and 4 frame-rate buttons present, the full-screen button lands
    // at index 9.
    for (const auto* group : {&graphicsButtons, &resolutionButtons, &frameRateButtons})
        for (const SettingsButton& b : *group) AddPresent(list, b.button);
    AddPresent(list, fullscreenMode.button);
    AddPresent(list, windowedMode.button);
    return list;
}

void LobbyMainMenu::DisableAll() const {
    DisableGroup(*this);
    Hide(RegionsDropdown.MainObject);
}

void GameOverMenu::DisableAll() const {
    DisableGroup(*this);
    for (const GameOverPlayerInfo* place : {&FirstPlace, &SecondPlace, &ThirdPlace}) place->DisableAll();
}

ButtonList AllRoomsMenu::GetRoomButtons() const {
    ButtonList list;
    const platform::UIScrollView* scroll = ScrollRect.Get();
    const platform::UIRect* content = scroll != nullptr ? scroll->content.Get() : nullptr;
    if (content == nullptr) return list;
    // The rows are the list's own children; the list may still be hidden when it is refreshed, and a row
    // template hidden among them is not a room.
    const platform::Transform& rows = content->Owner().GetTransform();
    for (int i = 0; i < rows.ChildCount(); ++i) {
        const platform::SceneObject& row = rows.Child(i)->Owner();
        // A row counts as a room only with a UIPreset component, and it needs a button on the same
        // object to enter the list.
        if (!row.ActiveSelf() || row.GetComponent<::UIPreset>() == nullptr) continue;
        if (platform::UIButton* b = row.GetComponent<platform::UIButton>()) list.emplace_back(b);
    }
    return list;
}

void AdvancedMultiplayerGameLobby::DisableAll() const {
    MainMenu.DisableAll();
    Maps.DisableAll();
    Characters.DisableAll();
    AllRooms.DisableAll();
    CreateRoom.DisableAll();
    Avatars.DisableAll();
    Loadout.DisableAll();
    GameModes.DisableAll();
    Profile.DisableAll();
}

void BasicMultiplayerGameLobby::DisableAll() const {
    MainMenu.DisableAll();
    Maps.DisableAll();
    Characters.DisableAll();
    AllRooms.DisableAll();
    CreateRoom.DisableAll();
    Avatars.DisableAll();
}

void AdvancedMultiplayerGameRoom::DisableAll() const {
    Spectate.DisableAll();
    Stats.DisableAll();
    GameOver.DisableAll();
    Pause.DisableAll();
    Start.DisableAll();
    TimerBeforeMatch.DisableAll();
    TimerAfterDeath.DisableAll();
    PreMatch.DisableAll();
    Hide(Stats.KillDeathStatsScroll);
}

void BasicMultiplayerGameRoom::DisableAll() const {
    Pause.DisableAll();
    Stats.DisableAll();
    GameOver.DisableAll();
}

}  // namespace UIHelper
