#include "ui/UIHelper.h"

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

void EnableAllParents(platform::SceneObject* object) {
    for (platform::Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent())
        t->Owner().SetActive(true);
}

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

void Inventory::ActivateAll() const {
    Show(MainObject);
    for (const auto* b : {&UpWeaponButton, &DownWeaponButton, &UpHealthButton, &DownHealthButton, &UpAmmoButton,
                          &DownAmmoButton, &AmmoButton, &HealthButton})
        ShowButton(*b);
    for (const auto* t : {&WeaponsCount, &AmmoKitsCount, &HealthKitsCount, &CurrentAmmoValue, &CurrentHealthValue})
        Show(*t);
    Show(HealthImage);
    Show(AmmoImage);
}

void SinglePlayerGamePause::ActivateAll() const {
    Show(MainObject);
    ShowButton(Exit);
    ShowButton(Resume);
    ShowButton(Options);
    ShowButton(currentSelectedButton);
}

void SinglePlayerGamePause::DisableAll() const {
    Hide(MainObject);
    Hide(Exit);
    Hide(Resume);
    Hide(Options);
    Hide(currentSelectedButton);
}

void SinglePlayerGameOver::ActivateAll() const {
    Show(MainObject);
    ShowButton(Restart);
    ShowButton(Exit);
}

void SinglePlayerGameOver::DisableAll() const {
    Hide(MainObject);
    Hide(Restart);
    Hide(Exit);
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
    for (const auto* group : {&graphicsButtons, &resolutionButtons, &frameRateButtons})
        for (const SettingsButton& b : *group) AddPresent(list, b.button);
    AddPresent(list, fullscreenMode.button);
    AddPresent(list, windowedMode.button);
    return list;
}

void MultiplayerGroups::DisableAll() const {
    for (const auto& g : groups) Hide(g);
}

}  // namespace UIHelper
