#pragma once
// Draws a world as the game shows it: the main camera's view of the solid colliders (level geometry and
// bodies), agents' bodies, world sprites, effects (particles, trails, line strips), and the screen-overlay
// UI on top. Debug layers (collider outlines, the rays cast since the last frame, navigation meshes) draw
// over the world when asked.

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/Renderer.h"

namespace platform {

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

    /// Draws more of the world after the colliders, agents and sprites, before the effects (what the game knows
    /// how to show and the platform does not: a weapon in a hand).
    using WorldPassFn = std::function<void(World&, Renderer&)>;
    void SetWorldPass(WorldPassFn pass) { worldPass_ = std::move(pass); }

private:
    void DrawWorld(World& world, const SceneDrawOptions& options);
    /// Particles, trails and line strips.
    void DrawEffects(World& world);
    void DrawDebug(World& world, const SceneDrawOptions& options);
    /// The screen-overlay canvases (SceneRendererScreen.cpp).
    void DrawScreen(World& world);
    struct ScreenPass;
    TextureId TextureFor(const std::shared_ptr<const Texture>& texture);

    Renderer& renderer_;
    WorldPassFn worldPass_;
    std::vector<Vec3> navTriangles_;
    std::vector<Vec3> effectPoints_;
    std::vector<std::uint32_t> navIndices_;
    std::unordered_map<const Texture*, std::pair<std::weak_ptr<const Texture>, TextureId>> textures_;
};

}  // namespace platform
