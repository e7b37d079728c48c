#pragma once
// Selectable UI elements and buttons.
//
// A selectable reacts to the pointer (hover, press), can be selected by the event system and reached by
// keyboard or gamepad navigation, and shows its state on its target graphic: by a colour tint from its
// colour block, or by swapping the picture of its target image. A button adds click listeners: pointer
// clicks and submits call them only while the button is interactable and active; Click() calls them
// regardless, as code does when it presses a button itself.
//
// A click reaches two kinds of listener, in this order: the code listeners of OnClick(), then the calls
// the content wires to the button (its "onClick" field: a target object, a method name and an argument,
// sent with SceneObject::SendEvent). The two are kept apart on purpose: menu code that rewires a button
// with OnClick().RemoveAllListeners() drops only what code added, and the designer's wiring stays. To
// drop the content calls too, clear the onClickCalls field.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Signal.h"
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
        f.Field("normalColor", &ColorBlock::normalColor)
            .Field("highlightedColor", &ColorBlock::highlightedColor)
            .Field("pressedColor", &ColorBlock::pressedColor)
            .Field("selectedColor", &ColorBlock::selectedColor)
            .Field("disabledColor", &ColorBlock::disabledColor)
            .Field("colorMultiplier", &ColorBlock::colorMultiplier)
            .Range(1, 5)
            .Field("fadeDuration", &ColorBlock::fadeDuration)
            .AtLeast(0);
    }
};

struct SpriteState {
    std::shared_ptr<const Sprite> highlightedSprite;
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> selectedSprite;
    std::shared_ptr<const Sprite> disabledSprite;
    static void Describe(auto& f) {
        f.Field("highlightedSprite", &SpriteState::highlightedSprite)
            .Field("pressedSprite", &SpriteState::pressedSprite)
            .Field("selectedSprite", &SpriteState::selectedSprite)
            .Field("disabledSprite", &SpriteState::disabledSprite);
    }
};

enum class UITransition { None, ColorTint, SpriteSwap, Animation };
enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

class UISelectable;

/// One call the content wires to a button's click: method (a described method name) on every component
/// of target that has it, with argument. Methods that take no argument ignore it.
struct UIButtonCall {
    Handle<SceneObject> target;
    std::string method;
    float argument = 0.0f;
    static void Describe(auto& f) {
        f.Field("target", &UIButtonCall::target)
            .Field("method", &UIButtonCall::method)
            .Field("argument", &UIButtonCall::argument);
    }
};

struct UINavigation {
    NavigationMode mode = NavigationMode::Automatic;
    Handle<UISelectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  ///< Explicit mode
    static void Describe(auto& f) {
        f.Field("mode", &UINavigation::mode)
            .Field("selectOnUp", &UINavigation::selectOnUp)
            .Field("selectOnDown", &UINavigation::selectOnDown)
            .Field("selectOnLeft", &UINavigation::selectOnLeft)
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
        f.Field("interactable", &UISelectable::interactable_)
            .Field("transition", &UISelectable::transition)
            .Field("colors", &UISelectable::colors)
            .Field("spriteState", &UISelectable::spriteState)
            .Field("targetGraphic", &UISelectable::targetGraphic)
            .Field("navigation", &UISelectable::navigation)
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

    /// The content's calls, made after the code listeners on every click, in list order. A call whose
    /// target is gone or has no such method is logged and skipped; the others still run.
    std::vector<UIButtonCall> onClickCalls;

    static void Describe(auto& f) {
        UISelectable::Describe(f);
        f.Field("onClick", &UIButton::onClickCalls);
    }

    /// Code click listeners: AddListener (with an owner, to end with it), RemoveListener,
    /// RemoveAllListeners. None of these touch the content's onClickCalls.
    Signal<>& OnClick() { return onClick_; }
    /// Calls the code listeners, then the content's calls, whether or not the button is interactable.
    void Click();

    std::uint32_t HandledEvents() const override;
    void OnUIEvent(UIEventKind kind, const PointerEventData& data) override;

private:
    Signal<> onClick_;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::UITransition, "None", "ColorTint", "SpriteSwap", "Animation")
PLATFORM_ENUM_NAMES(platform::NavigationMode, "None", "Horizontal", "Vertical", "Automatic", "Explicit")
