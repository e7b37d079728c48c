#pragma once
// The developer's debug overlay: frame time, object counts and switches for drawing colliders, rays and
// navigation meshes. It records into the renderer's screen layer, so it shows over everything else.
// The game opens it only in the window, where it also takes the mouse and keyboard while hovered.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/RenderTypes.h"

namespace platform {

class Renderer;
class Window;

/// What the overlay's switches ask the game to draw.
struct DebugToggles {
    bool colliders = false;
    bool rays = false;
    bool navigationMesh = false;
};

/// What the overlay shows this frame.
struct DebugStats {
    float frameSeconds = 0.0f;  ///< unscaled time of the last frame, seconds
    /// Named counts ("objects", "chasers", ...), shown in this order.
    std::vector<std::pair<std::string, std::int64_t>> counts;
};

class DebugOverlay {
public:
    /// An overlay drawing through renderer. With a window it receives the window's events (the window
    /// must outlive the overlay); without one it shows but takes no input.
    DebugOverlay(Renderer& renderer, Window* window);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    void ToggleVisible() { visible_ = !visible_; }

    /// The switches, changed by clicks in the overlay (or directly by the game).
    DebugToggles& Toggles() { return toggles_; }
    const DebugToggles& Toggles() const { return toggles_; }

    /// Builds the overlay for this frame and records it into the renderer's screen layer. Call between
    /// the renderer's BeginFrame and EndFrame, after the game's own UI. Does nothing while hidden.
    void Draw(const DebugStats& stats);

    /// Where the switches (colliders, rays, navigation mesh) were drawn by the last Draw, in target
    /// pixels from the lower-left; empty before the first. They stay in place whatever is switched on.
    const std::vector<ScreenRect>& SwitchRects() const { return switchRects_; }

    /// True while the overlay uses the mouse or keyboard, so game input should ignore them.
    bool WantsMouse() const;
    bool WantsKeyboard() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    DebugToggles toggles_;
    std::vector<ScreenRect> switchRects_;
    bool visible_ = true;
};

}  // namespace platform
