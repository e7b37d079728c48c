/*
 * Turns health, ammunition, kits, flashes, crosshair spread and off-screen targets into the texts,
 * colours and positions of the HUD. Most functions take plain values and write to optional
 * elements, skipping a missing one. CharacterUI::ShowImage is the link to the inventory: it reads
 * the slots and the held weapon and passes them to the kit and text functions. The selected kit
 * index travels by reference, so drawing a kit section can also correct the inventory's selection.
 * The Helper functions at the end give wheel buttons their normal or highlighted look.
 */
#include "ui/UIHud.h"

#include <algorithm>
#include <cmath>

#include "common/HelperViews.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "platform/math/Format.h"
#include "platform/ui/UICanvas.h"
#include "ui/UIManager.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace UIHelper {

namespace {

constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const Color kYellow = Color32{255, 235, 4, 255}.ToColor();
const Color kOrange = Color32{255, 140, 0, 255}.ToColor();
constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

constexpr float kFlashHold = 2.0f;  // seconds a flash stays opaque
// Share of the remaining distance covered per second, before clamping: a step of 0.02 s moves a
// part 10% of the way.
constexpr float kCrosshairSpeed = 5.0f;

void SetInteractable(const Handle<UIButton>& h, bool on) {
    if (UIButton* b = h.Get()) b->SetInteractable(on);
}

void SetText(const Handle<UIText>& h, std::string_view text) {
    if (UIText* t = h.Get()) t->SetText(text);
}

// Overwrites the tint as well as the texture, so an element hidden earlier through alpha 0 becomes
// visible again when 1 is passed.
void SetPicture(const Handle<UIRawImage>& h, const std::shared_ptr<const Texture>& texture, float alpha) {
    if (UIRawImage* image = h.Get()) {
        image->color = Color{1.0f, 1.0f, 1.0f, alpha};
        image->texture = texture;
    }
}

// An index outside the list goes back to the first kit, not the last: 3 of 3 becomes 0. The result
// is also written to the caller's variable. An empty list gives 0 too, which is no valid index, so
// callers must test for empty before using it.
int ClampKit(int& current, std::size_t count) {
    if (current < 0 || current >= static_cast<int>(count)) current = 0;
    return current;
}

// Melee shows the weapon's name, a grenade only its current count, and other attacks the current
// count, a slash and the reserve, such as 12/90.
std::string Ammo(WeaponsHelper::TypeOfAttack attack, float curAmmo, std::string reserve, std::string_view name) {
    if (attack == WeaponsHelper::TypeOfAttack::Melee) return std::string(name);
    std::string text = FormatF0(curAmmo);
    if (attack != WeaponsHelper::TypeOfAttack::Grenade) text += "/" + reserve;
    return text;
}

}  // namespace

// The limits are absolute health values, not shares of full health, and each belongs to the better
// colour: 75 is green, 74.9 yellow.
Color HealthBarColor(float health) {
    if (health >= 75.0f) return kGreen;
    if (health >= 50.0f) return kYellow;
    if (health >= 25.0f) return kOrange;
    return kRed;
}

// The overlay is at half strength at 15 health and full at 0 or below. From 30 up the clamp
// already gives 0. The negated test also sends NaN to 0.
float SplatterAlpha(float health) {
    if (!(health < 40.0f)) return 0.0f;
    return std::clamp(1.0f - health / 30.0f, 0.0f, 1.0f);
}

void ShowHealth(const CharacterUI& hud, float health, float fullHealth) {
    if (UIText* text = hud.Health.Get()) text->SetText(health < 0.0f ? "0" : FormatF0(health));
    if (UIImage* bar = hud.HealthBar.Get()) {
        // A full health of zero or less empties the bar instead of dividing. The finite check is
        // needed because clamp would let NaN through.
        const float fill = fullHealth > 0.0f ? health / fullHealth : 0.0f;
        bar->SetFillAmount(std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f);
        bar->color = HealthBarColor(health);
    }
    if (UIRawImage* splatter = hud.bloodSplatter.Get()) {
        // The overlay object stays active at full health too; its alpha alone decides whether it
        // is seen.
        if (!splatter->Owner().ActiveSelf()) splatter->Owner().SetActive(true);
        splatter->color = Color{1.0f, 1.0f, 1.0f, SplatterAlpha(health)};
    }
}

std::string AmmoText(WeaponsHelper::TypeOfAttack attack, float curAmmo, float inventoryAmmo, std::string_view name) {
    return Ammo(attack, curAmmo, FormatF0(inventoryAmmo), name);
}

// Differs from AmmoText only in how the reserve is formatted.
std::string WheelAmmoText(WeaponsHelper::TypeOfAttack attack, float curAmmo, float inventoryAmmo,
                          std::string_view name) {
    return Ammo(attack, curAmmo, FormatGeneral(inventoryAmmo), name);
}

// The index counts from 0 and the label from 1, so index 0 of 3 kits reads 1/3.
std::string KitCountText(int current, int count) {
    if (count < 1) return "0";
    return std::to_string(current + 1) + "/" + std::to_string(count);
}

// With no kits the buttons are disabled, the picture is made transparent and the caller's index is
// reset to 0. The kit list is indexed only when it has entries.
void ShowHealthKits(const Inventory& wheel, std::span<const CharacterHelper::Kit> kits, int& current) {
    const bool any = !kits.empty();
    for (const auto* b : {&wheel.HealthButton, &wheel.UpHealthButton, &wheel.DownHealthButton})
        SetInteractable(*b, any);
    const int c = ClampKit(current, kits.size());
    SetText(wheel.HealthKitsCount, KitCountText(c, static_cast<int>(kits.size())));
    SetVisible(wheel.CurrentHealthValue, any);
    SetText(wheel.CurrentHealthValue, any ? "+ " + std::to_string(kits[static_cast<std::size_t>(c)].AddedValue) : " ");
    SetPicture(wheel.HealthImage, any ? kits[static_cast<std::size_t>(c)].Image : nullptr, any ? 1.0f : 0.0f);
}

void ShowAmmoKits(const CharacterUI& hud, std::span<const CharacterHelper::Kit> kits, int& current, bool usable) {
    // Returns before the index is clamped, so the selected kit is kept while a weapon that takes
    // no kits is held.
    if (!usable || kits.empty()) {
        hud.NotActiveAmmoKits();
        return;
    }
    const Inventory& wheel = hud.Inventory;
    for (const auto* b : {&wheel.AmmoButton, &wheel.UpAmmoButton, &wheel.DownAmmoButton}) SetInteractable(*b, true);
    const int c = ClampKit(current, kits.size());
    SetText(wheel.AmmoKitsCount, KitCountText(c, static_cast<int>(kits.size())));
    SetVisible(wheel.CurrentAmmoValue, true);
    SetText(wheel.CurrentAmmoValue, "+ " + std::to_string(kits[static_cast<std::size_t>(c)].AddedValue));
    SetPicture(wheel.AmmoImage, kits[static_cast<std::size_t>(c)].Image, 1.0f);
}

std::string PickUpTooltipText(std::string_view bindingName) {
    return "Press ''" + std::string(bindingName) + "'' button to pick up item";
}

void ShowPickUpTooltip(const CharacterUI& hud, bool shown, std::string_view bindingName) {
    UIText* tooltip = hud.infoTooltip.Get();
    if (tooltip == nullptr) return;
    if (!shown) {
        tooltip->Owner().SetActive(false);
        return;
    }
    EnableAllParents(&tooltip->Owner());
    tooltip->SetText(PickUpTooltipText(bindingName));
}

// Setting the colour again restarts a flash that is already fading at full strength.
void StartFlash(const CharacterUI& hud) {
    if (UIImage* flash = hud.flashPlaceholder.Get()) {
        flash->color = Color::White();
        flash->Owner().SetActive(true);
    }
}

// Returns true while the flash is still on screen, so the caller knows whether to keep calling.
// The caller supplies timer, the seconds since the flash began; this function does not advance it.
bool FadeFlash(const CharacterUI& hud, float timer, float dt) {
    UIImage* flash = hud.flashPlaceholder.Get();
    if (flash == nullptr || !flash->Owner().ActiveSelf()) return false;
    if (timer <= kFlashHold) return true;
    // Each call removes a share of the alpha that is left, so the fade slows down and would not
    // reach 0 by itself; the 0.01 limit below ends it. At 0.02 s per call alpha is multiplied by
    // 0.99, which takes about 9 seconds after the hold.
    flash->color.a = Lerp(flash->color.a, 0.0f, std::clamp(dt * 0.5f, 0.0f, 1.0f));
    if (flash->color.a > 0.01f) return true;
    flash->color.a = 0.0f;
    flash->Owner().SetActive(false);
    return false;
}

// Eases parts 1 to 4 toward their targets and leaves entry 0 alone. The clamp stops a long frame
// from overshooting: from 0.2 s on, a part lands exactly on its target. For a layout x of 20 and a
// multiplier of 1.5 the target is 30, and a 0.02 s step moves the part from 20 to 21.
void CalculateCrosshairPartsPositions(const std::array<Vec2, 5>& layout, float crosshairMultiplier,
                                      std::array<Vec2, 5>& current, float dt) {
    const float k = std::clamp(dt * kCrosshairSpeed, 0.0f, 1.0f);
    // Multipliers within 0.1 of 1 count as rest, so small changes such as 1.05 do not move the
    // parts.
    const bool spread = std::fabs(crosshairMultiplier - 1.0f) > 0.1f;
    for (std::size_t i = 1; i < 5; ++i) {
        const Vec2 target = spread ? layout[i] * crosshairMultiplier : layout[i];
        current[i] = current[i] + (target - current[i]) * k;
    }
}

// Both outputs are set to null when the element cannot be created, and LayoutScope and
// SetFillColor accept that. The fill is no raycast target, so it does not catch touches meant for
// controls beneath it.
void CreateScopeFill(std::string name, Transform& parent, UIRect*& fill, UIImage*& imageComponent) {
    SceneObject* o = Helper::NewUIElement(std::move(name), parent, Vec2(0.0f), Vec2(0.0f), Vec3(1.0f));
    fill = o != nullptr ? o->GetComponent<UIRect>() : nullptr;
    imageComponent = o != nullptr ? o->AddComponent<UIImage>() : nullptr;
    if (imageComponent != nullptr) imageComponent->raycastTarget = false;
}

void SetFillColor(UIImage* imageComponent, float alpha) {
    if (imageComponent != nullptr) imageComponent->color.a = alpha;
}

// Makes the sight as wide as its parent is high and covers the strips left on both sides. For a
// 1920 by 1080 parent with a centred pivot and a sight 1080 high, the fills span -960 to -540 and
// 540 to 960. The width must be set before the sight's rectangle is read.
void LayoutScope(UIRect& parent, UIRect& aim, UIRect* leftFill, UIRect* rightFill) {
    const UILocalRect p = parent.Rect();
    aim.SetSizeWithCurrentAnchors(UIAxis::Horizontal, p.height);
    const float h = aim.Rect().height;
    if (leftFill != nullptr) {
        leftFill->SetOffsetMin(Vec2(p.XMin(), p.YMin()));
        leftFill->SetOffsetMax(Vec2(-0.5f * h, p.YMax()));
    }
    if (rightFill != nullptr) {
        rightFill->SetOffsetMin(Vec2(0.5f * h, p.YMin()));
        rightFill->SetOffsetMax(Vec2(p.XMax(), p.YMax()));
    }
}

// Moves a target along its direction from the centre onto the border rectangle, even if it was
// inside, and returns that direction in radians. With bounds of 900 by 500, an offset of (100,
// 100) first becomes (900, 900), then (500, 500).
void GetScreenTarget(Vec3& screenPosition, float& angle, Vec3 screenCentre, Vec2 screenBounds) {
    Vec3 p = screenPosition - screenCentre;
    // A point behind the camera projects mirrored through the centre, so the direction is turned
    // round before the angle is taken.
    if (screenPosition.z < 0.0f) p = -p;
    angle = std::atan2(p.y, p.x);
    const float slope = std::tan(angle);
    p.x = p.x > 0.0f ? screenBounds.x : -screenBounds.x;
    p.y = slope * p.x;
    // The line left through the top or bottom before reaching the side, so x is recomputed from y.
    // The slope cannot be 0 here, since p.y would then be 0 as well.
    if (std::fabs(p.y) > screenBounds.y) {
        p.y = p.y > 0.0f ? screenBounds.y : -screenBounds.y;
        p.x = p.y / slope;
    }
    screenPosition = Vec3(p.x + screenCentre.x, p.y + screenCentre.y, 0.0f);
}

float GetScale(int width, int height, Vec2 reference, float match) {
    return UICanvas::ScaleForScreen(Vec2(static_cast<float>(width), static_cast<float>(height)), reference, match);
}

void CharacterUI::ManageCrosshairParts(int type) const {
    if (UIImage* middle = middleCrosshairPart.Get()) middle->Owner().SetActive(middle->sprite != nullptr);
    SetVisible(rightCrosshairPart, type >= 1);
    SetVisible(leftCrosshairPart, type >= 1);
    SetVisible(topCrosshairPart, type >= 2);
    SetVisible(bottomCrosshairPart, type >= 2);
}

void CharacterUI::DisableAllCrosshairParts() const {
    for (const auto* part : {&rightCrosshairPart, &leftCrosshairPart, &topCrosshairPart, &bottomCrosshairPart})
        SetVisible(*part, false);
}

// Only the picture's alpha changes; its texture stays until ShowAmmoKits sets a new one.
void CharacterUI::NotActiveAmmoKits() const {
    for (const auto* b : {&Inventory.AmmoButton, &Inventory.UpAmmoButton, &Inventory.DownAmmoButton})
        SetInteractable(*b, false);
    SetText(Inventory.AmmoKitsCount, "0");
    SetVisible(Inventory.CurrentAmmoValue, false);
    if (UIRawImage* image = Inventory.AmmoImage.Get()) image->color.a = 0.0f;
}

void CharacterUI::ShowImage(std::string_view type, InventoryManager& inv) const {
    const UIHelper::Inventory& wheel = Inventory;
    if (type == "weapon") {
        // The lists can differ in length, so only slots present in all four are drawn. The
        // recorded normal colours and pictures are not part of this limit and are checked
        // separately below.
        const std::size_t slots = std::min({inv.slots.size(), wheel.WeaponsButtons.size(),
                                            wheel.WeaponImagePlaceholder.size(), wheel.WeaponAmmoText.size()});
        for (std::size_t k = 0; k < slots; ++k) {
            const CharacterHelper::InventorySlot& slot = inv.slots[k];
            UIButton* button = wheel.WeaponsButtons[k].Get();
            if (slot.weaponSlotInGame.empty()) {
                if (button == nullptr) continue;
                button->SetInteractable(false);
                const Color norm = k < wheel.normButtonsColors.size() ? wheel.normButtonsColors[k] : Color::White();
                // Restores the normal look, so a slot that was highlighted when it ran empty does
                // not stay highlighted.
                Helper::ChangeButtonColor(button, norm,
                                          k < wheel.normButtonsSprites.size() ? wheel.normButtonsSprites[k] : nullptr);
                if (UIRawImage* picture = wheel.WeaponImagePlaceholder[k].Get())
                    picture->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
                SetVisible(wheel.WeaponAmmoText[k], false);
                continue;
            }
            if (button != nullptr) button->SetInteractable(true);
            // Works on a local copy: an index past the end draws the last entry, and the slot's
            // own value is not corrected, unlike the kit selections.
            const int current = std::clamp(slot.currentWeaponInSlot, 0, int(slot.weaponSlotInGame.size()) - 1);
            const CharacterHelper::Weapon& entry = slot.weaponSlotInGame[static_cast<std::size_t>(current)];
            if (entry.fistAttack) {
                if (wheel.WeaponImagePlaceholder[k] && inv.FistIcon) {
                    SetPicture(wheel.WeaponImagePlaceholder[k], inv.FistIcon, 1.0f);
                    SetText(wheel.WeaponAmmoText[k], " ");
                }
                continue;
            }
            const SceneObject* object = entry.weapon.Get();
            const WeaponController* weapon = object != nullptr ? object->GetComponent<WeaponController>() : nullptr;
            if (weapon == nullptr || !weapon->weaponImage || button == nullptr) continue;
            SetPicture(wheel.WeaponImagePlaceholder[k], weapon->weaponImage, 1.0f);
            const WeaponsHelper::Attack* attack = weapon->CurrentAttack();
            if (UIText* text = wheel.WeaponAmmoText[k].Get(); text != nullptr && attack != nullptr) {
                // An empty slot hides this text, so it has to be activated again once the slot is
                // filled.
                text->Owner().SetActive(true);
                text->SetText(
                    WheelAmmoText(attack->AttackType, attack->curAmmo, attack->inventoryAmmo, object->Name()));
            }
        }
    } else if (type == "health") {
        ShowHealthKits(wheel, inv.HealthKits, inv.currentHealthKit);
    } else if (type == "ammo") {
        // Bare hands, a missing weapon object or a weapon without a current attack each leave a
        // null in this chain, and the section is then shown as empty. Grenades count as usable;
        // melee attacks do not.
        const CharacterHelper::Weapon* entry = inv.CurrentEntry();
        const SceneObject* object = entry != nullptr && !entry->fistAttack ? entry->weapon.Get() : nullptr;
        const WeaponController* weapon = object != nullptr ? object->GetComponent<WeaponController>() : nullptr;
        const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
        const bool usable = attack != nullptr && attack->AttackType != WeaponsHelper::TypeOfAttack::Melee;
        static const std::vector<CharacterHelper::Kit> kNone;
        // The entry is dereferenced only when usable is true, which implies that it is not null.
        ShowAmmoKits(*this, usable ? entry->WeaponAmmoKits : kNone, inv.currentAmmoKit, usable);
    }
}

}  // namespace UIHelper

namespace Helper {

// Acts according to the button's transition: a sprite swap replaces the picture unless the given
// one is null, a colour tint replaces the normal colour and applies it at once. Other transitions
// ignore the call.
void ChangeButtonColor(UIButton* button, Color color, const std::shared_ptr<const Sprite>& sprite) {
    if (button == nullptr) return;
    if (button->transition == UITransition::SpriteSwap) {
        if (UIImage* image = button->TargetImage(); image != nullptr && sprite) image->sprite = sprite;
    } else if (button->transition == UITransition::ColorTint) {
        button->colors.normalColor = color;
        button->ApplyTransition();
    }
}

// Any type other than "norm" highlights the slot. On a tinted button this overwrites its normal
// colour with the highlight colour, so the way back depends on the colours recorded in the wheel,
// with white when none was recorded.
void ChangeButtonColor(const UIManager& uiManager, int slot, std::string_view type) {
    const UIHelper::Inventory& wheel = uiManager.CharacterUI.Inventory;
    if (slot < 0 || slot >= static_cast<int>(wheel.WeaponsButtons.size())) return;
    const auto i = static_cast<std::size_t>(slot);
    UIButton* button = wheel.WeaponsButtons[i].Get();
    if (button == nullptr) return;
    if (type == "norm") {
        const Color color = i < wheel.normButtonsColors.size() ? wheel.normButtonsColors[i] : Color::White();
        ChangeButtonColor(button, color, i < wheel.normButtonsSprites.size() ? wheel.normButtonsSprites[i] : nullptr);
    } else {
        ChangeButtonColor(button, button->colors.highlightedColor, button->spriteState.highlightedSprite);
    }
}

}  // namespace Helper
