#pragma once
// What the game draws of its own over the platform's picture of the world: the weapons characters hold, as
// boxes at the hand (the weapon object's place, pointing along its forward).

#include <functional>

namespace platform {
class Renderer;
class SceneRenderer;
class World;
}  // namespace platform

/// Boxes for the held weapons of world.
void DrawHeldWeapons(platform::World& world, platform::Renderer& renderer);
/// The soldiers' senses for the debug overlay: each soldier's sight cone (coloured by its state), its
/// close-range circle and its attention as a bar over its head; each character's noise radius (what soldiers
/// hear); and each AI zone's search points (assigned ones ringed).
void DrawSoldierSenses(platform::World& world, platform::Renderer& renderer);
/// The hands and throws for the debug overlay: each held weapon's live hand targets (red crosses with the
/// target's facing), its elbow hints when the record uses them (green), and, for a grenade or a grenade
/// launcher in hand, the arc its throw would take now (orange, ending where it first touches something).
void DrawHandsAndThrows(platform::World& world, platform::Renderer& renderer);
/// Makes scene draw the game's own pass (DrawHeldWeapons) with every frame, and DrawSoldierSenses and
/// DrawHandsAndThrows while debugShown answers true.
void AddGameDrawing(platform::SceneRenderer& scene, std::function<bool()> debugShown = {});
