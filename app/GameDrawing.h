#pragma once
// What the game draws of its own over the platform's picture of the world: the weapons characters hold, as
// boxes at the hand (the weapon object's place, pointing along its forward).

namespace platform {
class Renderer;
class SceneRenderer;
class World;
}  // namespace platform

/// Boxes for the held weapons of world.
void DrawHeldWeapons(platform::World& world, platform::Renderer& renderer);
/// Makes scene draw the game's own pass (DrawHeldWeapons) with every frame.
void AddGameDrawing(platform::SceneRenderer& scene);
