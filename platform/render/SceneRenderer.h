#pragma once
// Draws a world as the game shows it: the main camera's view of the solid colliders (level geometry and
// bodies), agents' bodies, world sprites, and the screen-overlay UI on top.

#include <memory>
#include <unordered_map>

#include "platform/render/Renderer.h"

namespace platform {

class World;
class Texture;

struct SceneDrawOptions {
    bool triggers = false;  ///< also draw trigger colliders, as outlines
    Color clearColor{0.45f, 0.6f, 0.8f, 1.0f};
};

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer) : renderer_(renderer) {}

    /// One frame of the world into the renderer's context (BeginFrame ... EndFrame).
    void Draw(World& world, const SceneDrawOptions& options = {});

private:
    void DrawWorld(World& world, const SceneDrawOptions& options);
    void DrawScreen(World& world);
    TextureId TextureFor(const std::shared_ptr<const Texture>& texture);

    Renderer& renderer_;
    std::unordered_map<const Texture*, std::pair<std::weak_ptr<const Texture>, TextureId>> textures_;
};

}  // namespace platform
