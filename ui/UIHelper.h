#pragma once
// Records of the in-game user interface: the HUD of the character with its inventory wheel, and the
// single-player menu groups. The elements are designer-made UI inside the scene's UI root; every element is
// optional, and whatever touches a missing one skips it.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIScrollView.h"
#include "ui/UIMenuGroups.h"
#include "ui/UIMinimap.h"

class InventoryManager;

namespace UIHelper {

/// Where damage-direction markers sit: along the screen's edge, or on a circle about its centre.
enum class HitIndicatorsBorder { Screen = 0, Circle = 1 };

/// The object of an element, or the object itself; null when it is gone.
inline platform::SceneObject* ObjectOf(const platform::Handle<platform::SceneObject>& h) { return h.Get(); }
template <class C>
platform::SceneObject* ObjectOf(const platform::Handle<C>& h) {
    C* c = h.Get();
    return c != nullptr ? &c->Owner() : nullptr;
}

/// The button a highlight at from moves to when pushed toward direction d (normalised), among positions
/// (screen pixels): the nearest one whose direction from from has a dot product with d above minDot, the
/// first on ties; -1 when none.
int FindNavigationTarget(platform::Vec2 from, std::span<const platform::Vec2> positions, platform::Vec2 d,
                         float minDot);

/// The button an arrow key or d-pad press toward d (an axis) steps to from from: among those within 60 degrees
/// of d (else anywhere on that side), the one with the least distance along d plus half the distance aside,
/// so the next row wins over one further away in line. -1 when none.
int FindStepTarget(platform::Vec2 from, std::span<const platform::Vec2> positions, platform::Vec2 d);

/// Activates or deactivates an element's object when it exists.
template <class H>
void SetVisible(const H& element, bool visible) {
    if (platform::SceneObject* o = ObjectOf(element)) o->SetActive(visible);
}

/// The inventory wheel.
struct Inventory {
    platform::Handle<platform::SceneObject> MainObject;  ///< root of the wheel; active while the wheel is open
    /// One button per inventory slot (eight).
    std::vector<platform::Handle<platform::UIButton>> WeaponsButtons =
        std::vector<platform::Handle<platform::UIButton>>(8);
    std::vector<platform::Handle<platform::UIText>> WeaponAmmoText = std::vector<platform::Handle<platform::UIText>>(8);
    std::vector<platform::Handle<platform::UIRawImage>> WeaponImagePlaceholder =
        std::vector<platform::Handle<platform::UIRawImage>>(8);
    platform::Handle<platform::UIButton> UpWeaponButton;
    platform::Handle<platform::UIButton> DownWeaponButton;
    platform::Handle<platform::UIButton> UpHealthButton;
    platform::Handle<platform::UIButton> DownHealthButton;
    platform::Handle<platform::UIButton> UpAmmoButton;
    platform::Handle<platform::UIButton> DownAmmoButton;
    platform::Handle<platform::UIButton> AmmoButton;
    platform::Handle<platform::UIButton> HealthButton;
    platform::Handle<platform::UIText> WeaponsCount;
    platform::Handle<platform::UIText> AmmoKitsCount;
    platform::Handle<platform::UIText> HealthKitsCount;
    platform::Handle<platform::UIText> CurrentAmmoValue;
    platform::Handle<platform::UIText> CurrentHealthValue;
    platform::Handle<platform::UIRawImage> HealthImage;
    platform::Handle<platform::UIRawImage> AmmoImage;
    /// Normal colour of each button: 0-7 the slot buttons, 8 HealthButton, 9 AmmoButton. Recorded by the
    /// character's set-up; restored at death and when the wheel deselects.
    std::vector<platform::Color> normButtonsColors = std::vector<platform::Color>(10);
    /// Normal picture of the same buttons.
    std::vector<std::shared_ptr<const platform::Sprite>> normButtonsSprites =
        std::vector<std::shared_ptr<const platform::Sprite>>(10);

    static void Describe(auto& f) {
        f.Field("MainObject", &Inventory::MainObject)
            .Field("WeaponsButtons", &Inventory::WeaponsButtons)
            .Field("WeaponAmmoText", &Inventory::WeaponAmmoText)
            .Field("WeaponImagePlaceholder", &Inventory::WeaponImagePlaceholder)
            .Field("UpWeaponButton", &Inventory::UpWeaponButton)
            .Field("DownWeaponButton", &Inventory::DownWeaponButton)
            .Field("UpHealthButton", &Inventory::UpHealthButton)
            .Field("DownHealthButton", &Inventory::DownHealthButton)
            .Field("UpAmmoButton", &Inventory::UpAmmoButton)
            .Field("DownAmmoButton", &Inventory::DownAmmoButton)
            .Field("AmmoButton", &Inventory::AmmoButton)
            .Field("HealthButton", &Inventory::HealthButton)
            .Field("WeaponsCount", &Inventory::WeaponsCount)
            .Field("AmmoKitsCount", &Inventory::AmmoKitsCount)
            .Field("HealthKitsCount", &Inventory::HealthKitsCount)
            .Field("CurrentAmmoValue", &Inventory::CurrentAmmoValue)
            .Field("CurrentHealthValue", &Inventory::CurrentHealthValue)
            .Field("HealthImage", &Inventory::HealthImage)
            .Field("AmmoImage", &Inventory::AmmoImage)
            .Field("normButtonsColors", &Inventory::normButtonsColors)
            .Field("normButtonsSprites", &Inventory::normButtonsSprites);
    }

    /// The group rule: shows, with their parents, the wheel's root and every button, text and picture held
    /// directly in a field; the lists are left alone.
    void ActivateAll() const { ActivateGroup(*this); }
    /// The wheel is open while its root is active.
    bool IsOpen() const {
        const platform::SceneObject* o = MainObject.Get();
        return o != nullptr && o->ActiveSelf();
    }
};

/// The character's HUD.
struct CharacterUI {
    platform::Handle<platform::SceneObject> MainObject;  ///< root of the HUD
    platform::Handle<platform::UIText> WeaponAmmo;
    platform::Handle<platform::UIText> Health;  ///< health value
    platform::Handle<platform::UIText> infoTooltip;
    std::vector<platform::Handle<platform::UIRawImage>> hitMarkers;  ///< templates of damage-direction markers
    platform::Handle<platform::UIRawImage> WeaponAmmoImagePlaceholder;
    platform::Handle<platform::UIRawImage> PickupImage;
    platform::Handle<platform::UIRawImage> bloodSplatter;  ///< overlay that grows as health falls
    platform::Handle<platform::UIRawImage> mapPlaceholder;
    platform::Handle<platform::UIRawImage> aimPlaceholder;
    platform::Handle<platform::SceneObject> crosshairMainObject;
    platform::Handle<platform::UIImage> HealthBar;  ///< filled image
    platform::Handle<platform::UIRawImage> mapMask;
    platform::Handle<platform::UIImage> flashPlaceholder;
    platform::Handle<platform::UIImage> topCrosshairPart;
    platform::Handle<platform::UIImage> bottomCrosshairPart;
    platform::Handle<platform::UIImage> leftCrosshairPart;
    platform::Handle<platform::UIImage> rightCrosshairPart;
    platform::Handle<platform::UIImage> middleCrosshairPart;
    platform::Handle<platform::UIRawImage> attackImage;
    UIHelper::Inventory Inventory;
    int circleRadius = 300;  ///< marker distance from the centre in circle mode. [Units: px of a 1080 px screen]
    UIHelper::MiniMapType currentMiniMapType = UIHelper::MiniMapType::Circle;  ///< the map frame's shape
    HitIndicatorsBorder hitIndicatorsBorder = HitIndicatorsBorder::Screen;

    static void Describe(auto& f) {
        f.Field("MainObject", &CharacterUI::MainObject)
            .Field("WeaponAmmo", &CharacterUI::WeaponAmmo)
            .Field("Health", &CharacterUI::Health)
            .Field("infoTooltip", &CharacterUI::infoTooltip)
            .Field("hitMarkers", &CharacterUI::hitMarkers)
            .Field("WeaponAmmoImagePlaceholder", &CharacterUI::WeaponAmmoImagePlaceholder)
            .Field("PickupImage", &CharacterUI::PickupImage)
            .Field("bloodSplatter", &CharacterUI::bloodSplatter)
            .Field("mapPlaceholder", &CharacterUI::mapPlaceholder)
            .Field("aimPlaceholder", &CharacterUI::aimPlaceholder)
            .Field("crosshairMainObject", &CharacterUI::crosshairMainObject)
            .Field("HealthBar", &CharacterUI::HealthBar)
            .Field("mapMask", &CharacterUI::mapMask)
            .Field("flashPlaceholder", &CharacterUI::flashPlaceholder)
            .Field("topCrosshairPart", &CharacterUI::topCrosshairPart)
            .Field("bottomCrosshairPart", &CharacterUI::bottomCrosshairPart)
            .Field("leftCrosshairPart", &CharacterUI::leftCrosshairPart)
            .Field("rightCrosshairPart", &CharacterUI::rightCrosshairPart)
            .Field("middleCrosshairPart", &CharacterUI::middleCrosshairPart)
            .Field("attackImage", &CharacterUI::attackImage)
            .Field("Inventory", &CharacterUI::Inventory)
            .Field("circleRadius", &CharacterUI::circleRadius)
            .Field("currentMiniMapType", &CharacterUI::currentMiniMapType)
            .Field("hitIndicatorsBorder", &CharacterUI::hitIndicatorsBorder);
    }

    /// Shows the HUD: MainObject, WeaponAmmo, attackImage, WeaponAmmoImagePlaceholder, Health and HealthBar
    /// (each with its parents), and with isMapUsed also mapMask and mapPlaceholder.
    void ActivateAll(bool isMapUsed) const;
    /// Hides the HUD: MainObject, WeaponAmmo, attackImage, WeaponAmmoImagePlaceholder, infoTooltip, Health,
    /// HealthBar, PickupImage, mapMask, the wheel's MainObject and bloodSplatter.
    void DisableAll() const;
    /// Shows the crosshair parts of a sight with type parts around the middle (0 one part, 1 two: left and
    /// right, 2 four); the middle shows only when it has a picture.
    void ManageCrosshairParts(int type) const;
    /// Hides the right, left, top and bottom parts; the middle stays.
    void DisableAllCrosshairParts() const;
    /// Shows the ammunition-kit section as empty: its buttons off, the counter "0", no value, no picture.
    void NotActiveAmmoKits() const;
    /// Refreshes one section of the wheel from the inventory: "weapon" (each slot's button, picture and
    /// ammunition), "health" or "ammo" (the kit selectors; a selected kit past the end of its list becomes
    /// the first). Any other type does nothing.
    void ShowImage(std::string_view type, InventoryManager& inventoryManager) const;
};

/// The single-player pause menu.
struct SinglePlayerGamePause {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIButton> Exit;
    platform::Handle<platform::UIButton> Resume;
    platform::Handle<platform::UIButton> Options;
    platform::Handle<platform::UIButton> currentSelectedButton;  ///< last highlighted by the gamepad

    static void Describe(auto& f) {
        f.Field("MainObject", &SinglePlayerGamePause::MainObject)
            .Field("Exit", &SinglePlayerGamePause::Exit)
            .Field("Resume", &SinglePlayerGamePause::Resume)
            .Field("Options", &SinglePlayerGamePause::Options)
            .Field("currentSelectedButton", &SinglePlayerGamePause::currentSelectedButton);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
    /// The navigable buttons: Resume, Options, Exit, those present.
    std::vector<platform::Handle<platform::UIButton>> GetAllButtons() const;
};

/// The single-player game-over menu.
struct SinglePlayerGameOver {
    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIButton> Restart;
    platform::Handle<platform::UIButton> Exit;

    static void Describe(auto& f) {
        f.Field("MainObject", &SinglePlayerGameOver::MainObject)
            .Field("Restart", &SinglePlayerGameOver::Restart)
            .Field("Exit", &SinglePlayerGameOver::Exit);
    }
    void ActivateAll() const { ActivateGroup(*this); }
    void DisableAll() const { DisableGroup(*this); }
    /// The navigable buttons: Restart, then Exit, those present.
    std::vector<platform::Handle<platform::UIButton>> GetAllOptionButtons() const;
};

/// The options menu: quality, resolution, window-mode and frame-rate choices, each remembered as an
/// integer preference, and the frame-rate counter.
struct GameOptions {
    /// One choice of the options menu.
    struct SettingsButton {
        platform::Handle<platform::UIButton> button;
        int indexNumber = 0;              ///< index in its list, set when wired
        platform::Resolution resolution;  ///< resolution buttons only (built at start)
        int qualitySettings = 0;          ///< quality level index, graphics buttons only
        int frameRate = 0;                ///< frames per second, frame-rate buttons only; 0 or less means 100
        platform::Handle<platform::UIText> textPlaceholder;  ///< label of a resolution button
        platform::Color normColor;                           ///< the button's normal colour, recorded at start
        std::shared_ptr<const platform::Sprite> normSprite;  ///< its normal picture, recorded at start

        static void Describe(auto& f) {
            f.Field("button", &SettingsButton::button)
                .Field("qualitySettings", &SettingsButton::qualitySettings)
                .Field("frameRate", &SettingsButton::frameRate)
                .Field("textPlaceholder", &SettingsButton::textPlaceholder);
        }
    };

    platform::Handle<platform::SceneObject> MainObject;
    platform::Handle<platform::UIButton> back;           ///< leaves the menu (wired by the game manager)
    platform::Handle<platform::UIButton> resetGameData;  ///< hidden with the menu; nothing shows or wires it
    SettingsButton fullscreenMode;                       ///< window mode 0
    SettingsButton windowedMode;                         ///< window mode 1
    platform::Handle<platform::UIText> frameRate;        ///< frame-rate counter
    platform::Handle<platform::UIButton> currentSelectedSettingsButton;  ///< last highlighted by the gamepad
    SettingsButton resolutionButtonPlaceholder;  ///< template of the resolution buttons (hidden at start)
    platform::Handle<platform::UIScrollView> resolutionsScrollRect;  ///< holds the resolution buttons
    std::vector<SettingsButton> graphicsButtons;                     ///< quality choices
    std::vector<SettingsButton> resolutionButtons;                   ///< resolution choices, built at start
    std::vector<SettingsButton> frameRateButtons;                    ///< frame-rate choices
    bool firstTimeMenuOpened = false;  ///< the resolution list has been scrolled to the stored choice

    static void Describe(auto& f) {
        f.Field("MainObject", &GameOptions::MainObject)
            .Field("back", &GameOptions::back)
            .Field("resetGameData", &GameOptions::resetGameData)
            .Field("fullscreenMode", &GameOptions::fullscreenMode)
            .Field("windowedMode", &GameOptions::windowedMode)
            .Field("frameRate", &GameOptions::frameRate)
            .Field("currentSelectedSettingsButton", &GameOptions::currentSelectedSettingsButton)
            .Field("resolutionButtonPlaceholder", &GameOptions::resolutionButtonPlaceholder)
            .Field("resolutionsScrollRect", &GameOptions::resolutionsScrollRect)
            .Field("graphicsButtons", &GameOptions::graphicsButtons)
            .Field("frameRateButtons", &GameOptions::frameRateButtons)
            .Field("firstTimeMenuOpened", &GameOptions::firstTimeMenuOpened);
    }
    /// Shows the menu's root, its back button and its frame-rate counter.
    void ActivateAll() const;
    /// Hides the root, the back and reset buttons, the counter and the highlight.
    void DisableAll() const;
    /// The navigable buttons: the present buttons of the graphics, resolution and frame-rate lists in that
    /// order, then the full-screen and windowed buttons when present.
    std::vector<platform::Handle<platform::UIButton>> GetAllButtons() const;
};

}  // namespace UIHelper

PLATFORM_ENUM_NAMES(UIHelper::HitIndicatorsBorder, "Screen", "Circle")
