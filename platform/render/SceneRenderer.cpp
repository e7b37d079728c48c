/*
 * Turns a world into recorded draw calls, one BeginFrame/EndFrame pair per camera. Draw sorts the
 * cameras into render-texture and screen ones and hands each to DrawCamera, which works out
 * target, viewport, view and layer mask, then runs DrawWorld and DrawEffects. Only the last screen
 * pass goes on to the debug layers, canvas texts, screen UI and overlay. The texture and
 * render-target maps carry renderer ids from frame to frame, while view_ and the scratch vectors
 * are overwritten as drawing proceeds, so calls on one instance must not overlap.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/display/Display.h"
#include "platform/display/Texture.h"
#include "platform/display/WorldSprite.h"
#include "platform/effects/Decal.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/ParticleEmitter.h"
#include "platform/effects/TrailStrip.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/RenderContext.h"
#include "platform/render/RgbaImage.h"

namespace platform {

namespace {

const Color kGround{0.55f, 0.55f, 0.5f, 1.0f};
const Color kWall{0.82f, 0.8f, 0.74f, 1.0f};
const Color kBody{0.25f, 0.45f, 0.9f, 1.0f};
const Color kAgent{0.85f, 0.2f, 0.15f, 1.0f};
// Shared by the trigger outlines of DrawWorld and DrawDebug, so a trigger looks the same whichever
// option shows it.
const Color kTrigger{1.0f, 0.9f, 0.2f, 1.0f};
const Color kOutline{0.1f, 1.0f, 0.3f, 1.0f};
const Color kRayHit{1.0f, 0.25f, 0.2f, 1.0f};
const Color kRayMiss{0.3f, 0.9f, 1.0f, 1.0f};
// The alpha below one lets the floor show through the mesh.
const Color kNavMesh{0.2f, 0.5f, 1.0f, 0.45f};
constexpr float kNavMeshLift = 0.05f;
constexpr float kDecalLift = 0.01f;  // metres in front of the surface a decal lies on  // metres above the floor, so
                                     // the mesh does not flicker into it

Mat4 Translate(const Mat4& m, const Vec3& v) { return glm::translate(m, v); }
// Like Translate, this multiplies on the right, so the step added last acts on the shape first.
// ScaleBy(Translate(m, center), size) therefore sizes the shape, then moves it by an unscaled
// center, then applies m.
Mat4 ScaleBy(const Mat4& m, const Vec3& v) { return glm::scale(m, v); }

// A capsule along local x or z is a y capsule turned onto that axis.
Mat4 CapsuleAxis(const Mat4& m, int direction) {
    // Turning by -90 degrees about z takes +y to +x; the next case turns by 90 about x and takes
    // +y to +z. Any other direction keeps the y axis. As the turn is multiplied on the right, it
    // happens about the capsule's own middle.
    if (direction == 0) return m * glm::mat4_cast(AngleAxis(-90.0f, kVec3Forward));
    if (direction == 2) return m * glm::mat4_cast(AngleAxis(90.0f, kVec3Right));
    return m;
}

}  // namespace

// Uploads a picture on first use and returns the same id for as long as that texture object lives,
// so its pixels are read once. A null or zero-sized texture gives an invalid id, which callers
// must expect.
TextureId SceneRenderer::TextureFor(const std::shared_ptr<const Texture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {};
    auto it = textures_.find(texture.get());
    // The key is a bare address, which a new texture may take over once the old one is freed. The
    // expired weak pointer tells the two apart and forces a new upload.
    if (it != textures_.end() && !it->second.first.expired()) return it->second.second;
    // Pictures keep their bottom row first; the renderer wants the top row first.
    RgbaImage image(texture->Width(), texture->Height());
    const auto& px = texture->Pixels();
    // Four bytes per pixel. For a 2 by 3 picture a row is 8 bytes and 24 are needed; source row 0
    // lands at byte 16, the last row of the image.
    const std::size_t row = static_cast<std::size_t>(texture->Width()) * 4;
    // A buffer shorter than the stated size is not copied at all, as the row loop would read past
    // its end.
    if (px.size() >= row * static_cast<std::size_t>(texture->Height())) {
        for (int y = 0; y < texture->Height(); ++y)
            std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)), row,
                        image.pixels.begin() +
                            static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(texture->Height() - 1 - y)));
    }
    TextureId id = renderer_.CreateTexture(image);
    textures_[texture.get()] = {texture, id};
    return id;
}

// Keeps one render target per live render texture. DrawRawImage looks up the same map by the same
// address to show the picture, so the key must stay the texture's pointer.
TextureId SceneRenderer::TargetFor(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return {};
    // The first request inserts an empty entry whose id is invalid, which leads past the reuse
    // test below to the creation.
    Target& t = targets_[texture.get()];
    // Detects an entry left by an earlier render texture at the same address; its target must not
    // be handed to the new one, even at equal size.
    const bool stale = t.texture.expired() || t.texture.lock() != texture;
    if (t.id.Valid() && !stale && t.width == texture->Width() && t.height == texture->Height()) return t.id;
    // The old id must be released before the assignment below overwrites it, since the entry holds
    // the only record of it here.
    if (t.id.Valid()) renderer_.DestroyTexture(t.id);
    t = Target{texture, renderer_.CreateRenderTarget(texture->Width(), texture->Height()), texture->Width(),
               texture->Height()};
    return t.id;
}

namespace {

// Must agree with ClearOf on which flags clear colour: Draw uses this test to decide which cameras
// are hidden and whether a separate clear is needed.
bool ClearsColour(CameraClear flags) { return flags == CameraClear::Skybox || flags == CameraClear::SolidColor; }

ClearMode ClearOf(CameraClear flags) {
    switch (flags) {
        case CameraClear::Skybox:
        case CameraClear::SolidColor: return ClearMode::ColorAndDepth;
        case CameraClear::DepthOnly: return ClearMode::DepthOnly;
        case CameraClear::Nothing: break;
    }
    return ClearMode::Nothing;
}

// True when the rectangle covers the unit square, even if it reaches beyond it: x -0.1 with width
// 1.2 counts, x 0.5 with width 0.5 does not.
bool WholeViewport(const ViewportRect& v) {
    return v.x <= 0.0f && v.y <= 0.0f && v.x + v.width >= 1.0f && v.y + v.height >= 1.0f;
}

}  // namespace

int SceneRenderer::CurveSegmentsForQuality(int level, int levels) {
    // With fewer than two levels there is no range to interpolate over, and levels - 1 would be a
    // zero divisor below.
    if (levels < 2) return 24;
    // Levels outside the range are clamped to its ends. With 5 levels, level 2 gives t = 0.5 and
    // 28 segments; level 9 counts as 4 and gives 48.
    const float t = static_cast<float>(std::clamp(level, 0, levels - 1)) / static_cast<float>(levels - 1);
    return static_cast<int>(std::lround(8.0f + 40.0f * t));
}

void SceneRenderer::Draw(World& world, const SceneDrawOptions& options, const OverlayFn& overlay) {
    // The display's quality level picks how round the curved shapes are drawn.
    if (const Display* display = world.FindSystem<Display>())
        renderer_.SetCurveDetail(
            CurveSegmentsForQuality(display->QualityLevel(), static_cast<int>(display->QualityNames().size())));
    // Pictures of the render textures come first, so the screen's cameras and UI can show them.
    screenCameras_.clear();
    if (const Display* display = world.FindSystem<Display>())
        for (Camera* camera : display->Cameras()) {
            if (!camera->IsActiveAndEnabled() || camera->IsDestroyed()) continue;
            if (camera->targetTexture) {
                // These passes run in the order the display lists the cameras, not by depth, and
                // get no overlay and last = false, so debug layers and UI stay out of the
                // pictures.
                DrawCamera(world, camera, options, false, {}, ClearOf(camera->clearFlags));
                continue;
            }
            screenCameras_.push_back(camera);
        }
    // Cameras are drawn in ascending depth; those in creation order share a depth.
    std::stable_sort(screenCameras_.begin(), screenCameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Searches from the top for the highest camera that clears colour over the whole viewport.
    // With a full skybox camera at depth 0, another at depth 1 and a depth-only one at depth 2,
    // first becomes 1 and the lowest is skipped. If none qualifies, first stays 0 and all are
    // drawn.
    std::size_t first = 0;
    for (std::size_t i = screenCameras_.size(); i-- > 0;)
        if (ClearsColour(screenCameras_[i]->clearFlags) && WholeViewport(screenCameras_[i]->viewport)) {
            first = i;
            break;
        }
    // Without a screen camera the default view is drawn as the last pass, so the UI and overlay
    // still appear.
    if (screenCameras_.empty()) {
        DrawCamera(world, nullptr, options, true, overlay, ClearMode::ColorAndDepth);
        return;
    }
    for (std::size_t i = first; i < screenCameras_.size(); ++i) {
        const Camera* camera = screenCameras_[i];
        // The frame starts clear whatever the lowest camera clears.
        ClearMode clear = ClearOf(camera->clearFlags);
        // True only when the search above found no covering camera. An empty frame then lays down
        // the clear colour, so that a lone half-width or depth-only camera does not leave the
        // previous contents around or beneath its picture.
        if (i == first && !(ClearsColour(camera->clearFlags) && WholeViewport(camera->viewport))) {
            renderer_.BeginFrame(RenderCamera{}, options.clearColor);
            renderer_.EndFrame();
        }
        // Exactly one screen pass gets last = true, which keeps the UI and overlay from being
        // recorded once per camera.
        DrawCamera(world, camera, options, i + 1 == screenCameras_.size(), overlay, clear);
    }
}

void SceneRenderer::DrawCamera(World& world, const Camera* camera, const SceneDrawOptions& options, bool last,
                               const OverlayFn& overlay, ClearMode clear) {
    RenderContext& context = renderer_.Context();
    FrameTarget target;
    target.clear = clear;
    RenderCamera view;
    Color clearColor = options.clearColor;
    LayerMask mask{0xffffffffu};
    if (camera != nullptr) {
        if (camera->targetTexture) {
            target.renderTarget = TargetFor(camera->targetTexture);
            // Returning here is balanced, because BeginFrame has not been called yet.
            if (!target.renderTarget.Valid()) return;
        }
        // The viewport in pixels of what is drawn into: the render texture, or the drawable (which can differ
        // from the display's size, as in a window shrunk to fit the screen).
        const float w = camera->targetTexture ? static_cast<float>(camera->targetTexture->Width())
                                              : static_cast<float>(context.Width());
        const float h = camera->targetTexture ? static_cast<float>(camera->targetTexture->Height())
                                              : static_cast<float>(context.Height());
        const ViewportRect& v = camera->viewport;
        // Both edges are clamped before subtracting, so a viewport partly off the target is cut,
        // not shifted. On a 1920 wide target, x -0.25 with width 0.5 gives x0 = 0 and pw = 480.
        const float x0 = Clamp01(v.x) * w, y0 = Clamp01(v.y) * h;
        // At least one pixel each way keeps the aspect ratio below from dividing by zero.
        const float pw = std::max(1.0f, Clamp01(v.x + v.width) * w - x0);
        const float ph = std::max(1.0f, Clamp01(v.y + v.height) * h - y0);
        if (!WholeViewport(v)) target.viewport = ScreenRect{x0, y0, pw, ph};
        const float aspect = pw / ph;
        const Transform& t = camera->GetTransform();
        view.view = RenderCamera::ViewFrom(t.Position(), t.Rotation());
        view.projection = camera->orthographic ? RenderCamera::Orthographic(camera->orthographicSize, aspect,
                                                                            camera->nearClipPlane, camera->farClipPlane)
                                               : RenderCamera::Perspective(camera->fieldOfView, aspect,
                                                                           camera->nearClipPlane, camera->farClipPlane);
        // A skybox camera keeps options.clearColor; only a solid-colour one brings its own.
        if (camera->clearFlags == CameraClear::SolidColor) clearColor = camera->backgroundColor;
        // The mask limits DrawWorld and DrawEffects only; the debug layers and screen UI are not
        // given it.
        mask = camera->cullingMask;
    } else {
        const float aspect = context.Height() > 0 ? static_cast<float>(context.Width()) / context.Height() : 1.0f;
        // The fallback view looks at the origin from 40 up and 30 back, with all layers visible.
        view = RenderCamera::LookAt({0.0f, 40.0f, -30.0f}, {0.0f, 0.0f, 0.0f}, 60.0f, aspect, 0.3f, 500.0f);
    }
    renderer_.BeginFrame(view, clearColor, target);
    // DrawWorldCanvasTexts projects its texts with this view, so it must be set before the passes
    // below and match the one given to BeginFrame.
    view_ = view;
    DrawWorld(world, options, mask);
    DrawEffects(world, mask);
    if (last) {
        // Order matters for what ends up on top: outlines first, then world texts, then the screen
        // UI, then the overlay. World texts come after the debug layers so that outlines do not
        // cross them.
        DrawDebug(world, options);
        DrawWorldCanvasTexts(world);
        DrawScreen(world);
        // Calling an empty std::function would throw, and the overlay is optional.
        if (overlay) overlay(renderer_);
    }
    renderer_.EndFrame();
}

void SceneRenderer::DrawWorld(World& world, const SceneDrawOptions& options, LayerMask mask) {
    auto seen = [mask](const Component& c) { return c.IsActiveAndEnabled() && mask.Contains(c.Owner().Layer()); };
    for (BoxCollider* box : world.FindAll<BoxCollider>()) {
        if (!seen(*box)) continue;
        // The size is used directly as scale, so the box mesh has side 1. A center of (0, 1, 0)
        // with size 2 spans 0 to 2 in local y.
        const Mat4 m = ScaleBy(Translate(box->GetTransform().LocalToWorldMatrix(), box->center), box->size);
        if (box->isTrigger) {
            if (options.triggers) renderer_.DrawWireBox(m, kTrigger);
            continue;
        }
        // Low, wide boxes are ground; the rest are walls and props.
        const bool ground = box->size->y < 0.5f && box->size->x > 4.0f;
        renderer_.DrawBox(m, ground ? kGround : kWall);
    }
    for (SphereCollider* s : world.FindAll<SphereCollider>()) {
        if (!seen(*s)) continue;
        // The sphere mesh has diameter 1, hence twice the radius as scale.
        const Mat4 m = ScaleBy(Translate(s->GetTransform().LocalToWorldMatrix(), s->center), Vec3(s->radius * 2.0f));
        if (s->isTrigger) {
            if (options.triggers) renderer_.DrawWireSphere(m, kTrigger);
            continue;
        }
        renderer_.DrawSphere(m, kBody);
    }
    for (CapsuleCollider* c : world.FindAll<CapsuleCollider>()) {
        if (!seen(*c)) continue;
        const Mat4 m = CapsuleAxis(Translate(c->GetTransform().LocalToWorldMatrix(), c->center), c->direction);
        if (c->isTrigger) {
            if (options.triggers) renderer_.DrawWireCapsule(m, c->radius, c->height, kTrigger);
            continue;
        }
        // A capsule cannot be shorter than its two round ends: radius 0.5 with height 0.6 is drawn
        // 1.0 high, as a sphere.
        renderer_.DrawCapsule(m, c->radius, std::max<float>(c->height, 2.0f * c->radius), kBody);
    }
    // Agents (chasers, soldiers): a body standing on the mesh.
    for (NavAgent* agent : world.FindAll<NavAgent>()) {
        if (!seen(*agent)) continue;
        // The transform sits baseOffset above the feet, while the capsule is placed by its middle.
        // At y = 1 with offset 1 and height 2, the feet are at 0 and the middle comes back to 1.
        Vec3 feet = agent->GetTransform().Position() - Vec3(0.0f, agent->baseOffset, 0.0f);
        Mat4 m = glm::translate(Mat4(1.0f), feet + Vec3(0.0f, agent->height * 0.5f, 0.0f)) *
                 glm::mat4_cast(agent->GetTransform().Rotation());
        renderer_.DrawCapsule(m, agent->radius, std::max(agent->height, 2.0f * agent->radius), kAgent);
    }
    for (WorldSprite* s : world.FindAll<WorldSprite>()) {
        if (!seen(*s) || !s->sprite) continue;
        TextureId id = TextureFor(s->sprite->GetTexture());
        if (!id.Valid()) continue;
        renderer_.DrawSprite(s->GetTransform().Position(), s->size, id, s->color);
    }
    DrawWorldCanvases(world, mask);
    // Runs once for every camera pass, render textures included, and is not told the layer mask,
    // so what it draws appears in all of them.
    if (worldPass_) worldPass_(world, renderer_);
}

void SceneRenderer::DrawEffects(World& world, LayerMask mask) {
    auto seen = [mask](const Component& c) { return c.IsActiveAndEnabled() && mask.Contains(c.Owner().Layer()); };
    // Particles: quads facing the camera that fade out over their life.
    for (ParticleEmitter* emitter : world.FindAll<ParticleEmitter>()) {
        if (!seen(*emitter)) continue;
        for (const Particle& p : emitter->Particles()) {
            Color c = p.color;
            // The fade is linear: at age 1.5 of 2 a quarter of the alpha remains. A lifetime of
            // zero or less skips the division and leaves the colour unfaded.
            if (p.lifetime > 0.0f) c.a *= Clamp01(1.0f - p.age / p.lifetime);
            renderer_.DrawSprite(p.position, Vec2(p.size), TextureId{}, c);
        }
    }
    // Decals: their picture across their projection at the point they were made (on the surface they
    // project onto), lifted a little toward the viewer's side so the surface does not cover it.
    for (Decal* decal : world.FindAll<Decal>()) {
        if (!seen(*decal)) continue;
        const Transform& t = decal->GetTransform();
        // Built from position and rotation alone, so the transform's scale does not affect a
        // decal; its extent comes from size below.
        Mat4 m = glm::translate(Mat4(1.0f), t.Position() - t.Forward() * kDecalLift) * glm::mat4_cast(t.Rotation());
        m = ScaleBy(m, Vec3(decal->size.x, decal->size.y, 1.0f));
        TextureId id;
        if (!decal->MainTexture().empty()) id = TextureFor(world.GetAssets().Load<Texture>(decal->MainTexture()));
        Color c = decal->material.color;
        c.a *= Clamp01(decal->fadeFactor);
        // A fully faded decal would add nothing to the picture, so its draw call is saved.
        if (c.a <= 0.0f) continue;
        renderer_.DrawQuad(m, id, c);
    }
    // Trails and line strips: their points joined, in their start colour.
    for (TrailStrip* trail : world.FindAll<TrailStrip>()) {
        if (!seen(*trail) || trail->PointCount() < 2) continue;
        // The buffer is shared by trails and lines, so it must be emptied for each strip or the
        // previous one's points would be joined on.
        effectPoints_.clear();
        for (const TrailPoint& p : trail->Points()) effectPoints_.push_back(p.position);
        renderer_.DrawLineStrip(effectPoints_, trail->startColor);
    }
    for (LineStrip* line : world.FindAll<LineStrip>()) {
        if (!seen(*line) || line->PositionCount() < 2) continue;
        effectPoints_.clear();
        // Taken once per strip, and applied only to points held in local space; the w of 1 makes
        // the translation count.
        const Mat4 toWorld = line->GetTransform().LocalToWorldMatrix();
        for (const Vec3& p : line->positions)
            effectPoints_.push_back(line->useWorldSpace ? p : Vec3(toWorld * glm::vec4(p, 1.0f)));
        renderer_.DrawLineStrip(effectPoints_, line->startColor, line->loop);
    }
}

// Runs inside the last camera's frame and so is seen from that camera. No layer mask is applied:
// outlines also appear for colliders that camera does not show.
void SceneRenderer::DrawDebug(World& world, const SceneDrawOptions& options) {
    if (options.colliders) {
        for (BoxCollider* box : world.FindAll<BoxCollider>()) {
            if (!box->IsActiveAndEnabled()) continue;
            // Must stay the same matrix as in DrawWorld, or the outline would part from the solid
            // it surrounds.
            const Mat4 m = ScaleBy(Translate(box->GetTransform().LocalToWorldMatrix(), box->center), box->size);
            renderer_.DrawWireBox(m, box->isTrigger ? kTrigger : kOutline);
        }
        for (SphereCollider* s : world.FindAll<SphereCollider>()) {
            if (!s->IsActiveAndEnabled()) continue;
            const Mat4 m =
                ScaleBy(Translate(s->GetTransform().LocalToWorldMatrix(), s->center), Vec3(s->radius * 2.0f));
            renderer_.DrawWireSphere(m, s->isTrigger ? kTrigger : kOutline);
        }
        for (CapsuleCollider* c : world.FindAll<CapsuleCollider>()) {
            if (!c->IsActiveAndEnabled()) continue;
            const Mat4 m = CapsuleAxis(Translate(c->GetTransform().LocalToWorldMatrix(), c->center), c->direction);
            // The same minimum height as the solid capsule, so the outline fits it.
            const float height = std::max<float>(c->height, 2.0f * c->radius);
            renderer_.DrawWireCapsule(m, c->radius, height, c->isTrigger ? kTrigger : kOutline);
        }
    }
    if (options.rays) {
        if (PhysicsWorld* physics = world.FindSystem<PhysicsWorld>())
            for (const DebugRay& r : physics->DebugRays()) renderer_.DrawLine(r.from, r.to, r.hit ? kRayHit : kRayMiss);
    }
    if (options.navigationMesh) {
        // The lift is applied as the model matrix, leaving the surface's own triangles untouched.
        const Mat4 lift = glm::translate(Mat4(1.0f), Vec3(0.0f, kNavMeshLift, 0.0f));
        for (NavSurface* surface : world.FindAll<NavSurface>()) {
            if (!surface->IsActiveAndEnabled()) continue;
            navTriangles_.clear();
            surface->DebugTriangles(navTriangles_);
            if (navTriangles_.empty()) continue;
            navIndices_.resize(navTriangles_.size());
            // The corners come as a plain list, three to a triangle with none shared, so the
            // indices simply count up: two triangles give 0 to 5.
            for (std::size_t i = 0; i < navIndices_.size(); ++i) navIndices_[i] = static_cast<std::uint32_t>(i);
            renderer_.DrawMesh(navTriangles_, navIndices_, lift, kNavMesh);
        }
    }
}

}  // namespace platform
