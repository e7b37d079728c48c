#pragma once
// Selectable UI elements and buttons.
//
// A selectable reacts to the pointer (hover, press), can be selected by the event system and reached by
// keyboard or gamepad navigation, and shows its state on its target graphic: by a colour tint from its
// colour block, or by swapping the picture of its target image. A button adds click listeners: pointer
// clicks and submits call them only while the button is interactable and active; Click() calls them
// regardless, as code does when it presses a button itself.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/Signal.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIPointer.h"

namespace platform {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;  ///< [Limit: 1-5]
    float fadeDuration = 0.1f;     ///< seconds, for drawing. [Limit: >= 0]
    static void Describe(auto& f) {
        f.Field("normalColor", &ColorBlock::normalColor).Field("highlightedColor", &ColorBlock::highlightedColor)
            .Field("pressedColor", &ColorBlock::pressedColor).Field("selectedColor", &ColorBlock::selectedColor)
            .Field("disabledColor", &ColorBlock::disabledColor).Field("colorMultiplier", &ColorBlock::colorMultiplier)
            .Field("fadeDuration", &ColorBlock::fadeDuration);
    }
};

struct SpriteState {
    std::shared_ptr<const Sprite> highlightedSprite;
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> selectedSprite;
    std::shared_ptr<const Sprite> disabledSprite;
    static void Describe(auto& f) {
        f.Field("highlightedSprite", &SpriteState::highlightedSprite).Field("pressedSprite", &SpriteState::pressedSprite)
            .Field("selectedSprite", &SpriteState::selectedSprite).Field("disabledSprite", &SpriteState::disabledSprite);
    }
};

enum class UITransition { None, ColorTint, SpriteSwap, Animation };
enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

class UISelectable;

struct UINavigation {
    NavigationMode mode = NavigationMode::Automatic;
    Handle<UISelectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  ///< Explicit mode
    static void Describe(auto& f) {
        f.Field("mode", &UINavigation::mode).Field("selectOnUp", &UINavigation::selectOnUp)
            .Field("selectOnDown", &UINavigation::selectOnDown).Field("selectOnLeft", &UINavigation::selectOnLeft)
            .Field("selectOnRight", &UINavigation::selectOnRight);
    }
};

class UISelectable : public Component, public UIEventHandler {
public:
    static constexpr std::string_view kTypeName = "UISelectable";
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    UITransition transition = UITransition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    /// The graphic that shows the state; the object's own graphic when empty.
    Handle<UIGraphic> targetGraphic;
    UINavigation navigation;

    static void Describe(auto& f) {
        f.Field("interactable", &UISelectable::interactable_).Field("transition", &UISelectable::transition)
            .Field("colors", &UISelectable::colors).Field("spriteState", &UISelectable::spriteState)
            .Field("targetGraphic", &UISelectable::targetGraphic).Field("navigation", &UISelectable::navigation)
            .template Requires<UIRect>();
    }

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Interactable, enabled and on an active object.
    bool IsInteractable() const { return interactable_ && IsActiveAndEnabled(); }
    State CurrentState() const;
    UIGraphic* TargetGraphic() const;
    /// The target graphic as an image (for picture swaps), or null.
    UIImage* TargetImage() const;
    /// Makes this the event system's selected element.
    void Select();
    bool IsSelected() const { return selected_; }
    /// The selectable that navigation in direction (x right, y up) reaches from here, or null.
    UISelectable* FindSelectable(Vec2 direction) const;
    /// Shows the current state on the target graphic now.
    void ApplyTransition();

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    bool selected_ = false;
};

class UIButton final : public UISelectable {
    PLATFORM_COMPONENT(UIButton)

    static void Describe(auto& f) { UISelectable::Describe(f); }

    /// Click listeners: AddListener (with an owner, to end with it), RemoveListener, RemoveAllListeners.
    Signal<>& OnClick() { return onClick_; }
    /// Calls the click listeners, whether or not the button is interactable.
    void Click() { onClick_.Invoke(); }

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;

private:
    Signal<> onClick_;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::UITransition, "None", "ColorTint", "SpriteSwap", "Animation")
PLATFORM_ENUM_NAMES(platform::NavigationMode, "None", "Horizontal", "Vertical", "Automatic", "Explicit")
