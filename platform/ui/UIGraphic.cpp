#include "platform/ui/UIGraphic.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

UIRect& UIGraphic::Rect() const {
    // Requires<UIRect> adds one with the graphic; an object built by hand without it gets one here.
    if (UIRect* r = Owner().GetComponent<UIRect>()) return *r;
    return *Owner().AddComponent<UIRect>();
}

Color UIGraphic::DrawColor() const {
    return {Clamp01(color.r * tint_.r), Clamp01(color.g * tint_.g), Clamp01(color.b * tint_.b),
            Clamp01(color.a * tint_.a)};
}

void UIImage::SetFillAmount(float amount) {
    if (!IsFinite(amount)) {
        Log::Error("UI", "<color=red>Refused non-finite fill amount</color> [" + Owner().Name() + "]");
        return;
    }
    fillAmount_ = amount;
}

}  // namespace platform
