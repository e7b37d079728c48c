#pragma once
// Things a canvas draws: texts, images, raw images, and masks that clip what lies below them.
//
// The UI is a retained model: these components hold what is to be drawn and the drawing code reads it.
// Colours are kept as given (HUD formulas produce alpha below 0 and above 1); DrawColor() is the clamped
// colour with the button tint applied. A graphic with raycastTarget set can be hit by pointers.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/display/Texture.h"
#include "platform/math/Math.h"
#include "platform/ui/UIRect.h"

namespace platform {

class UIGraphic : public Component {
public:
    static constexpr std::string_view kTypeName = "UIGraphic";

    Color color = Color::White();
    bool raycastTarget = true;

    static void Describe(auto& f) {
        f.Field("color", &UIGraphic::color)
            .Field("raycastTarget", &UIGraphic::raycastTarget)
            .template Requires<UIRect>();
    }

    UIRect& Rect() const;
    /// The colour drawn: colour times tint, each channel clamped to [0, 1].
    Color DrawColor() const;
    /// Set by a button's colour-tint transition; white when none.
    Color Tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }
    /// Alpha as drawn, in [0, 1].
    float DrawAlpha() const { return DrawColor().a; }

private:
    Color tint_ = Color::White();
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class UIText final : public UIGraphic {
    PLATFORM_COMPONENT(UIText)

    int fontSize = 14;  ///< points. [Limit: >= 1]
    TextAlignment alignment = TextAlignment::UpperLeft;
    std::string font;  ///< font asset name; empty for the default
    bool richText = true;

    static void Describe(auto& f) {
        UIGraphic::Describe(f);
        f.Field("text", &UIText::text_)
            .Field("fontSize", &UIText::fontSize)
            .AtLeast(1)
            .Field("alignment", &UIText::alignment)
            .Field("font", &UIText::font)
            .Field("richText", &UIText::richText);
    }

    const std::string& Text() const { return text_; }
    /// Setting the string it already shows does nothing (the HUD sets its texts every frame).
    void SetText(std::string_view text) {
        if (text == text_) return;
        text_.assign(text);
        ++version_;
    }
    /// Bumped on every real change of the string, for drawing caches.
    std::uint32_t Version() const { return version_; }

private:
    std::string text_;
    std::uint32_t version_ = 0;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class UIImage final : public UIGraphic {
    PLATFORM_COMPONENT(UIImage)

    std::shared_ptr<const Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  ///< the edge or corner the fill starts from, by method
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Describe(auto& f) {
        UIGraphic::Describe(f);
        f.Field("sprite", &UIImage::sprite)
            .Field("type", &UIImage::type)
            .Field("fillMethod", &UIImage::fillMethod)
            .Field("fillOrigin", &UIImage::fillOrigin)
            .Field("fillAmount", &UIImage::fillAmount_)
            .Range(0, 1)
            .Field("fillClockwise", &UIImage::fillClockwise)
            .Field("preserveAspect", &UIImage::preserveAspect);
    }

    /// In [0, 1] (values given outside are clamped; health bars write ratios above 1).
    float FillAmount() const { return IsFinite(fillAmount_) ? Clamp01(fillAmount_) : 1.0f; }
    /// A non-finite amount is refused with a log line.
    void SetFillAmount(float amount);
    /// The sprite drawn: a button's sprite-swap picture while it applies, else sprite.
    const std::shared_ptr<const Sprite>& DisplayedSprite() const { return overrideSprite_ ? overrideSprite_ : sprite; }
    void SetOverrideSprite(std::shared_ptr<const Sprite> s) { overrideSprite_ = std::move(s); }

private:
    float fillAmount_ = 1.0f;
    std::shared_ptr<const Sprite> overrideSprite_;
};

/// UV rectangle of a raw image, in [0, 1] of the texture.
struct UVRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    static void Describe(auto& f) {
        f.Field("x", &UVRect::x).Field("y", &UVRect::y).Field("width", &UVRect::width).Field("height", &UVRect::height);
    }
};

class UIRawImage final : public UIGraphic {
    PLATFORM_COMPONENT(UIRawImage)

    /// A picture asset or a render texture; null draws the colour alone.
    std::shared_ptr<const Texture> texture;
    UVRect uvRect;

    static void Describe(auto& f) {
        UIGraphic::Describe(f);
        f.Field("texture", &UIRawImage::texture).Field("uvRect", &UIRawImage::uvRect);
    }
};

/// Clips the elements below it (and pointer hits on them) to its object's rectangle. Drawing of the mask
/// graphic itself is optional; even a mask graphic with alpha 1/255 masks.
class UIMask final : public Component {
    PLATFORM_COMPONENT(UIMask)

    bool showMaskGraphic = true;

    static void Describe(auto& f) { f.Field("showMaskGraphic", &UIMask::showMaskGraphic).template Requires<UIRect>(); }
};

/// An outline drawn around its object's graphic (the crosshair's middle piece switches it on and off).
class UIOutline final : public Component {
    PLATFORM_COMPONENT(UIOutline)

    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vec2 effectDistance{1.0f, -1.0f};  ///< canvas units

    static void Describe(auto& f) {
        f.Field("effectColor", &UIOutline::effectColor).Field("effectDistance", &UIOutline::effectDistance);
    }
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
PLATFORM_ENUM_NAMES(platform::ImageType, "Simple", "Sliced", "Tiled", "Filled")
PLATFORM_ENUM_NAMES(platform::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")
