// The screen-overlay UI of a world: each root overlay canvas in sort order, its elements in hierarchy
// order (a parent under its children, earlier siblings under later ones), masks clipping what lies below
// them, images with their fills, raw images and texts at the canvas's scale.
#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"

namespace platform {

namespace {

TextAlignH AlignH(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter: return TextAlignH::Center;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight: return TextAlignH::Right;
        default: return TextAlignH::Left;
    }
}

TextAlignV AlignV(TextAlignment a) {
    switch (a) {
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight: return TextAlignV::Middle;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight: return TextAlignV::Bottom;
        default: return TextAlignV::Top;
    }
}

RectFill FillOf(FillMethod m) {
    switch (m) {
        case FillMethod::Horizontal: return RectFill::Horizontal;
        case FillMethod::Vertical: return RectFill::Vertical;
        case FillMethod::Radial90: return RectFill::Radial90;
        case FillMethod::Radial180: return RectFill::Radial180;
        case FillMethod::Radial360: return RectFill::Radial360;
    }
    return RectFill::None;
}

/// An element's rectangle on the target: unturned at its lower-left corner, and the turn about that
/// corner (counter-clockwise degrees).
struct PlacedRect {
    ScreenRect rect;
    float rotationDegrees = 0.0f;
};

/// Texture coordinates (u0, v0, u1, v1), v from the picture's top row, of a rectangle given from the
/// lower-left in fractions of the picture.
Vec4 UvFromLowerLeft(float x, float y, float width, float height) {
    return {x, 1.0f - (y + height), x + width, 1.0f - y};
}

}  // namespace

struct SceneRenderer::ScreenPass {
    SceneRenderer& self;
    Vec2 toTarget;  // target pixels per screen pixel of the display

    PlacedRect Place(const UIRect& r) const {
        const auto c = r.WorldCorners();  // lower-left, upper-left, upper-right, lower-right
        const Vec2 ll = Vec2(c[0]) * toTarget;
        const Vec2 lr = Vec2(c[3]) * toTarget;
        const Vec2 ul = Vec2(c[1]) * toTarget;
        PlacedRect p;
        p.rect = ScreenRect{ll.x, ll.y, Distance(ll, lr), Distance(ll, ul)};
        // Turned whenever the bottom edge does not run to the right: half a turn leaves it level but
        // reversed, with the lower-left corner at the upper right.
        const Vec2 along = lr - ll;
        if (std::fabs(along.y) > 1e-4f * (std::fabs(along.x) + 1.0f) || along.x < 0.0f)
            p.rotationDegrees = std::atan2(along.y, along.x) * kRad2Deg;
        return p;
    }

    void DrawImage(const UIImage& image) {
        const PlacedRect placed = Place(image.Rect());
        RectStyle style;
        style.color = image.DrawColor();
        style.rotationDegrees = placed.rotationDegrees;
        style.pivot = Vec2(0.0f);
        ScreenRect rect = placed.rect;
        if (const std::shared_ptr<const Sprite>& sprite = image.DisplayedSprite()) {
            const std::shared_ptr<const Texture>& texture = sprite->GetTexture();
            style.texture = self.TextureFor(texture);
            if (texture && texture->Width() > 0 && texture->Height() > 0) {
                const Vec4 r = sprite->Rect();
                const float w = static_cast<float>(texture->Width()), h = static_cast<float>(texture->Height());
                style.uv = UvFromLowerLeft(r.x / w, r.y / h, r.z / w, r.w / h);
            }
            // The picture kept in its proportions, centred in the rectangle.
            const Vec2 size = sprite->Size();
            if (image.preserveAspect && size.x > 0.0f && size.y > 0.0f && rect.width > 0.0f && rect.height > 0.0f) {
                const float fit = std::min(rect.width / size.x, rect.height / size.y);
                const float w = size.x * fit, h = size.y * fit;
                rect.x += (rect.width - w) * 0.5f;
                rect.y += (rect.height - h) * 0.5f;
                rect.width = w;
                rect.height = h;
            }
        }
        if (image.type == ImageType::Filled) {
            style.fill = FillOf(image.fillMethod);
            style.fillAmount = image.FillAmount();
            style.fillOrigin = image.fillOrigin;
            style.fillClockwise = image.fillClockwise;
        }
        self.renderer_.DrawRect(rect, style);
    }

    void DrawRawImage(const UIRawImage& image) {
        const std::shared_ptr<const Texture>& texture = image.texture;
        const PlacedRect placed = Place(image.Rect());
        RectStyle style;
        style.color = image.DrawColor();
        style.rotationDegrees = placed.rotationDegrees;
        style.pivot = Vec2(0.0f);
        const UVRect& uv = image.uvRect;
        style.uv = UvFromLowerLeft(uv.x, uv.y, uv.width, uv.height);
        if (const auto* picture = dynamic_cast<const RenderTexture*>(texture.get())) {
            // A camera's picture, as its camera drew it this frame (nothing before its camera first drew). Its
            // rows run bottom up, the other way round from a loaded picture's.
            auto it = self.targets_.find(picture);
            if (it == self.targets_.end() || it->second.texture.expired()) return;
            style.texture = it->second.id;
            style.uv = Vec4{style.uv.x, 1.0f - style.uv.y, style.uv.z, 1.0f - style.uv.w};
        } else {
            style.texture = self.TextureFor(texture);
        }
        self.renderer_.DrawRect(placed.rect, style);
    }

    void DrawText(const UIText& text) {
        if (text.Text().empty()) return;
        const PlacedRect placed = Place(text.Rect());
        // Font sizes are in canvas units: the canvas's scale (and any scale below it) applies to them too.
        const float scale = std::fabs(text.GetTransform().LossyScale().y) * toTarget.y;
        TextStyle style;
        style.size = std::clamp(static_cast<float>(text.fontSize) * scale, 1.0f, 256.0f);
        style.color = text.DrawColor();
        style.alignH = AlignH(text.alignment);
        style.alignV = AlignV(text.alignment);
        self.renderer_.DrawText(text.Text(), placed.rect, style);
    }

    void DrawTree(const SceneObject& object) {
        if (!object.ActiveSelf()) return;
        const UIMask* mask = object.GetComponent<UIMask>();
        const bool masking = mask != nullptr && mask->Enabled();
        bool drawOwn = !masking || mask->showMaskGraphic;
        if (drawOwn) {
            if (const UIImage* image = object.GetComponent<UIImage>(); image != nullptr && image->Enabled())
                DrawImage(*image);
            if (const UIRawImage* raw = object.GetComponent<UIRawImage>(); raw != nullptr && raw->Enabled())
                DrawRawImage(*raw);
            if (const UIText* text = object.GetComponent<UIText>(); text != nullptr && text->Enabled()) DrawText(*text);
        }
        if (masking)
            if (const UIRect* r = UIRect::Of(object)) self.renderer_.PushClip(Place(*r).rect);
        const Transform& t = object.GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            if (const Transform* child = t.Child(i)) DrawTree(child->Owner());
        if (masking && UIRect::Of(object) != nullptr) self.renderer_.PopClip();
    }
};

void SceneRenderer::DrawScreen(World& world) {
    RenderContext& context = renderer_.Context();
    Display& display = world.GetSystem<Display>();
    const Vec2 toTarget{display.Width() > 0 ? static_cast<float>(context.Width()) / display.Width() : 1.0f,
                        display.Height() > 0 ? static_cast<float>(context.Height()) / display.Height() : 1.0f};
    // Root overlay canvases, lowest sort order first; equal orders keep their creation order.
    std::vector<UICanvas*> canvases;
    for (UICanvas* canvas : world.FindAll<UICanvas>())
        if (canvas->IsActiveAndEnabled() && canvas->renderMode == CanvasRenderMode::ScreenOverlay && canvas->IsRoot())
            canvases.push_back(canvas);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const UICanvas* a, const UICanvas* b) { return a->sortOrder < b->sortOrder; });
    ScreenPass pass{*this, toTarget};
    for (UICanvas* canvas : canvases) pass.DrawTree(canvas->Owner());
}

}  // namespace platform
