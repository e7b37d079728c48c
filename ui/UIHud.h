#pragma once
// What the HUD's writers mean on screen: the health display, the ammunition and wheel texts, the pick-up
// tooltip, the flash overlay, the crosshair parts, the scope fills, button restyling and a few screen
// helpers. Every element is optional: a rule that touches a missing one skips it.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "character/CharacterHelper.h"
#include "platform/math/Math.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"
#include "ui/UIHelper.h"
#include "weapons/WeaponsHelper.h"

class UIManager;

namespace UIHelper {

/// The health bar's colour: green from 75, yellow from 50, orange from 25, red below.
platform::Color HealthBarColor(float health);
/// The blood splatter's alpha: 1 - health / 30 below 30, kept in [0, 1] (opaque at 0, gone from 30).
float SplatterAlpha(float health);
/// Writes health (of fullHealth) to the HUD: the text (whole number, "0" below 0), the bar's fill (0 to 1;
/// 0 when fullHealth is not positive) and colour, and the splatter.
void ShowHealth(const CharacterUI& hud, float health, float fullHealth);

/// The held weapon's ammunition: the weapon's name for a melee attack, the rounds in hand for a grenade,
/// else rounds "/" reserve.
std::string AmmoText(WeaponsHelper::TypeOfAttack attack, float curAmmo, float inventoryAmmo,
                     std::string_view weaponName);
/// A wheel slot's text: as AmmoText, with the reserve in the shortest decimal form.
std::string WheelAmmoText(WeaponsHelper::TypeOfAttack attack, float curAmmo, float inventoryAmmo,
                          std::string_view weaponName);
/// A kit selector's counter: "0" without kits, else "(current + 1)/count".
std::string KitCountText(int current, int count);
/// The wheel's health-kit section: its three buttons usable only with kits, the counter, the selected kit's
/// value ("+ 25") and picture. current is the selected kit; one beyond the list is reset to 0 and stored.
void ShowHealthKits(const Inventory& wheel, std::span<const CharacterHelper::Kit> kits, int& current);
/// The ammunition-kit section for the held weapon's kits; with usable false (no weapon, bare hands, a melee
/// attack) or no kits it shows empty. current as for the health kits.
void ShowAmmoKits(const CharacterUI& hud, std::span<const CharacterHelper::Kit> kits, int& current, bool usable);
/// "Press ''<binding>'' button to pick up item".
std::string PickUpTooltipText(std::string_view bindingName);
/// Shows the tooltip with its parents and writes text when shown is set; hides it otherwise.
void ShowPickUpTooltip(const CharacterUI& hud, bool shown, std::string_view bindingName);

/// A flash grenade's white-out: the overlay turns opaque white and shows.
void StartFlash(const CharacterUI& hud);
/// Fades the overlay once timer (seconds since the flash) passes 2 s, by dt x 0.5 a frame, and hides it
/// at alpha 0.01 or less. Returns true while the overlay still shows.
bool FadeFlash(const CharacterUI& hud, float timer, float dt);

/// Moves the crosshair parts 1-4 (top, bottom, right, left; 0 the middle stays) one step of dt x 5 toward
/// layout x multiplier, or toward the layout itself when the multiplier is within 0.1 of 1.
void CalculateCrosshairPartsPositions(const std::array<platform::Vec2, 5>& layout, float crosshairMultiplier,
                                      std::array<platform::Vec2, 5>& currentCrosshairPositions, float dt);

/// Creates an image object name on the UI layer under parent, local scale 1; its rectangle and image.
void CreateScopeFill(std::string name, platform::Transform& parent, platform::UIRect*& fill,
                     platform::UIImage*& imageComponent);
/// Sets the image's alpha, keeping its colour.
void SetFillColor(platform::UIImage* imageComponent, float alpha);
/// Lays out a full-screen scope: the picture square and as high as parent, the fills on either side.
void LayoutScope(platform::UIRect& parent, platform::UIRect& aim, platform::UIRect* leftFill,
                 platform::UIRect* rightFill);

/// Moves a screen point onto the border of the rectangle of half-size screenBounds about screenCentre,
/// along the line from the centre (mirrored when behind the camera, z below 0); angle is the line's angle
/// in radians.
void GetScreenTarget(platform::Vec3& screenPosition, float& angle, platform::Vec3 screenCentre,
                     platform::Vec2 screenBounds);
/// A canvas's scale on a width x height screen for a reference resolution and a width/height match.
float GetScale(int width, int height, platform::Vec2 scalerReferenceResolution, float scalerMatchWidthOrHeight);

}  // namespace UIHelper

namespace Helper {

/// Restyles a button: a picture-swapping one takes sprite (when given), a tinting one takes color as its
/// normal colour; other buttons are left alone.
void ChangeButtonColor(platform::UIButton* button, platform::Color color,
                       const std::shared_ptr<const platform::Sprite>& sprite);
/// Gives wheel slot button slot its normal look ("norm") or its highlighted look (any other type).
void ChangeButtonColor(const UIManager& uiManager, int slot, std::string_view type);

}  // namespace Helper
