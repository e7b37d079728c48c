/*
 * Refits a player row every frame to the inner width of the list that holds it, and leaves the row
 * alone when any link in that chain is absent.
 */
#include "ui/UIPreset.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"

using namespace platform;

void UIPreset::OnUpdate() {
    if (ContentType != Content::Player) return;
    UIRect* rect = UIRect::Of(Owner());
    const Transform* parent = Owner().GetTransform().Parent();
    UIVerticalLayout* list = parent != nullptr ? parent->Owner().GetComponentInParent<UIVerticalLayout>() : nullptr;
    if (rect == nullptr || list == nullptr) return;
    const UIRect* listRect = UIRect::Of(list->Owner());
    if (listRect == nullptr) return;
    rect->SetPivot(Vec2(0.0f, 1.0f));
    // A list 400 wide with 10 of padding on each side gives a row of 380.
    rect->SetSizeWithCurrentAnchors(UIAxis::Horizontal,
                                    listRect->Rect().width - list->padding.left - list->padding.right);
}
