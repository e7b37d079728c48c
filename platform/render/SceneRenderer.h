#pragma once
// Draws a world as the game shows it: each camera's view of the solid colliders (level geometry and bodies),
// agents' bodies, world sprites, effects (particles, trails, line strips), and the screen-overlay UI on top.
// Debug layers (collider outlines, the rays cast since the last frame, navigation meshes) draw over the world
// when asked.
//
// Cameras that draw into a render texture draw first; then the screen's cameras in ascending depth, each
// into its viewport and clearing what its clear flags say (a depth-only camera draws over the one below), and
// each showing only the objects whose layer is in its culling mask. A camera that clears its whole viewport
// hides every camera below it, so those are not drawn. Raw images show a render texture's latest picture.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/render/Renderer.h"

namespace platform {

class Camera;
class RenderTexture;
class World;
class Texture;

struct SceneDrawOptions {
    bool triggers = false;        ///< also draw trigger colliders, as outlines
    bool colliders = false;       ///< outlines of every collider, solid and trigger
    bool rays = false;            ///< the physics service's recorded rays (see PhysicsWorld::SetRayRecording)
    bool navigationMesh = false;  ///< the walkable polygons of every enabled navigation surface
    Color clearColor{0.45f, 0.6f, 0.8f, 1.0f};
};

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : renderer_(renderer) {}

    /// Draws over the world and its UI, before the frame is issued (the debug overlay).
    using OverlayFn = std::function<void(Renderer&)>;

    /// One frame of the world into the renderer's context (BeginFrame ... EndFrame); overlay, when given,
    /// records last.
    void Draw(World& world, const SceneDrawOptions& options = {}, const OverlayFn& overlay = {});

    /// Segments around the curved shapes for quality level of levels: 8 at the lowest to 48 at the highest.
    static int CurveSegmentsForQuality(int level, int levels);

    /// Draws more of the world after the colliders, agents and sprites, before the effects (what the game knows
    /// how to show and the platform does not: a weapon in a hand).
    using WorldPassFn = std::function<void(World&, Renderer&)>;
    void SetWorldPass(WorldPassFn pass) { worldPass_ = std::move(pass); }

private:
    /// One camera's pass (or the default view without a camera); last: the debug layers, the screen UI and
    /// the overlay follow.
    void DrawCamera(World& world, const Camera* camera, const SceneDrawOptions& options, bool last,
                    const OverlayFn& overlay, ClearMode clear);
    void DrawWorld(World& world, const SceneDrawOptions& options, LayerMask mask);
    /// Particles, trails and line strips.
    void DrawEffects(World& world, LayerMask mask);
    /// The render target standing for a camera's render texture (made, or remade at a new size, on demand).
    TextureId TargetFor(const std::shared_ptr<RenderTexture>& texture);
    void DrawDebug(World& world, const SceneDrawOptions& options);
    /// The screen-overlay canvases (SceneRendererScreen.cpp).
    void DrawScreen(World& world);
    struct ScreenPass;
    /// World-space canvases at the top of the hierarchy: their images as quads in the world
    /// (SceneRendererWorldUI.cpp), and their texts on the screen where the camera of the frame sees them.
    void DrawWorldCanvases(World& world, LayerMask mask);
    void DrawWorldCanvasTexts(World& world);
    TextureId TextureFor(const std::shared_ptr<const Texture>& texture);

    Renderer& renderer_;
    WorldPassFn worldPass_;
    RenderCamera view_;  ///< the camera of the view being drawn
    std::vector<Vec3> navTriangles_;
    std::vector<Vec3> effectPoints_;
    std::vector<std::uint32_t> navIndices_;
    std::unordered_map<const Texture*, std::pair<std::weak_ptr<const Texture>, TextureId>> textures_;
    struct Target {
        std::weak_ptr<RenderTexture> texture;
        TextureId id;
        int width = 0, height = 0;
    };
    std::unordered_map<const RenderTexture*, Target> targets_;
    std::vector<Camera*> screenCameras_;
};

}  // namespace platform
