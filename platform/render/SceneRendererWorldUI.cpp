// World-space canvases at the top of the hierarchy (signs over props, health bars over soldiers): their
// images are quads in the world, drawn with it; their texts are laid on the screen where the camera sees
// them, so they stay readable from either side.
#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/display/Texture.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIRect.h"

#include <array>
#include <vector>

namespace platform {

namespace {

/// A solid this close in front of a text does not hide it (the sign's own board). [Units: m]
constexpr float kTextOcclusionSlack = 0.05f;

/// The side-1 quad of the renderer stretched over a rectangle's world corners (lower-left, upper-left,
/// upper-right, lower-right).
Mat4 QuadOver(const std::array<Vec3, 4>& c) {
    const Vec3 x = c[3] - c[0], y = c[1] - c[0];
    Vec3 z = Normalize(glm::cross(x, y));
    if (z == Vec3(0.0f)) z = Vec3(0.0f, 0.0f, 1.0f);
    Mat4 m(1.0f);
    m[0] = Vec4(x, 0.0f);
    m[1] = Vec4(y, 0.0f);
    m[2] = Vec4(z, 0.0f);
    m[3] = Vec4((c[0] + c[2]) * 0.5f, 1.0f);
    return m;
}

template <class Fn>
void ForEachShown(const SceneObject& object, const Fn& fn) {
    if (!object.ActiveSelf()) return;
    fn(object);
    const Transform& t = object.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (const Transform* child = t.Child(i)) ForEachShown(child->Owner(), fn);
}

std::vector<const UICanvas*> WorldCanvases(World& world) {
    std::vector<const UICanvas*> out;
    for (const UICanvas* canvas : world.FindAll<UICanvas>())
        if (canvas->IsActiveAndEnabled() && canvas->renderMode == CanvasRenderMode::WorldSpace && canvas->IsRoot())
            out.push_back(canvas);
    return out;
}

}  // namespace

void SceneRenderer::DrawWorldCanvases(World& world, LayerMask mask) {
    for (const UICanvas* canvas : WorldCanvases(world)) {
        if (!mask.Contains(canvas->Owner().Layer())) continue;
        ForEachShown(canvas->Owner(), [this](const SceneObject& o) {
            if (const UIImage* image = o.GetComponent<UIImage>(); image != nullptr && image->Enabled()) {
                const auto& sprite = image->DisplayedSprite();
                renderer_.DrawQuad(QuadOver(image->Rect().WorldCorners()),
                                   sprite ? TextureFor(sprite->GetTexture()) : TextureId{}, image->DrawColor());
            }
            if (const UIRawImage* raw = o.GetComponent<UIRawImage>(); raw != nullptr && raw->Enabled())
                if (dynamic_cast<const RenderTexture*>(raw->texture.get()) == nullptr)
                    renderer_.DrawQuad(QuadOver(raw->Rect().WorldCorners()), TextureFor(raw->texture),
                                       raw->DrawColor());
        });
    }
}

void SceneRenderer::DrawWorldCanvasTexts(World& world) {
    RenderContext& context = renderer_.Context();
    const float w = static_cast<float>(context.Width()), h = static_cast<float>(context.Height());
    const Mat4 toClip = view_.projection * view_.view;
    const Vec3 eye = Vec3(glm::inverse(view_.view)[3]);
    PhysicsWorld& physics = world.GetSystem<PhysicsWorld>();
    for (const UICanvas* canvas : WorldCanvases(world)) {
        ForEachShown(canvas->Owner(), [&](const SceneObject& o) {
            const UIText* text = o.GetComponent<UIText>();
            if (text == nullptr || !text->Enabled() || text->Text().empty()) return;
            // Laid over the picture, a text would show through walls: one whose middle a solid hides from the
            // eye is left out.
            const std::array<Vec3, 4> corners = text->Rect().WorldCorners();
            const Vec3 middle = (corners[0] + corners[2]) * 0.5f;
            RaycastHit hit;
            if (physics.Linecast(eye, middle, hit, kAllLayers, QueryTriggers::Ignore) &&
                hit.distance < Distance(eye, middle) - kTextOcclusionSlack)
                return;
            Vec2 lo(1e9f), hi(-1e9f);
            for (const Vec3& corner : corners) {
                const Vec4 clip = toClip * Vec4(corner, 1.0f);
                if (clip.w <= 1e-3f) return;  // behind the camera
                const Vec2 ndc = Vec2(clip) / clip.w;
                const Vec2 px{(ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h};
                lo = glm::min(lo, px);
                hi = glm::max(hi, px);
            }
            if (hi.x < 0.0f || hi.y < 0.0f || lo.x > w || lo.y > h || hi.y - lo.y < 2.0f) return;
            TextStyle style;
            style.size = std::clamp((hi.y - lo.y) * 0.7f, 1.0f, 256.0f);
            style.color = text->DrawColor();
            style.alignH = TextAlignH::Center;
            style.alignV = TextAlignV::Middle;
            renderer_.DrawText(text->Text(), ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, style);
        });
    }
}

}  // namespace platform
