#pragma once
// The game in a window: real-time frames of the world, drawn at the frame's drawing step with the
// developer's debug overlay over it. The body of a frame (GameScreen) does not need the window: it runs
// against an offscreen context with scripted input too, which is how the tests drive it.

#include <cstdio>
#include <memory>

#include "app/GameOptions.h"

namespace platform {
class DebugOverlay;
class RenderContext;
class Window;
class World;
}  // namespace platform
class ReplayClock;

/// The longest frame the world is told about: a longer stall (a dragged window, a debugger) counts as
/// this long, so the chasers do not jump through walls. [Units: s]
inline constexpr float kMaxFrameSeconds = 0.1f;

/// Draws a world into a context at each frame's drawing step, and keeps the display's size equal to the
/// context's. The debug overlay starts hidden; F3 shows and hides it. While it shows, its switches draw
/// collider outlines, the rays cast since the last frame and the navigation meshes; while it is hidden
/// nothing is recorded for them.
class GameScreen {
public:
    /// window is the context's window (its events reach the overlay); null for an offscreen context.
    /// Both must outlive the screen; the world must too.
    GameScreen(platform::World& world, platform::RenderContext& context, platform::Window* window);
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    /// One frame that took seconds of real time (clamped to [0, kMaxFrameSeconds]): the world's tick,
    /// which draws, then Present.
    void Frame(float seconds);
    /// The screen size the world is told about instead of the context's (a replay keeps the recorded
    /// run's, so the UI lays out as it did); 0 x 0 follows the context again.
    void SetScreenSize(int width, int height);
    platform::DebugOverlay& Overlay();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Opens the game's window. Null, after a line on stderr saying why, when it cannot.
std::unique_ptr<platform::Window> OpenGameWindow();
/// Makes the display's settings act on the window: the screen's resolutions (and common window sizes
/// smaller than it), the desktop's mode, and the window's size, mode, vertical sync and cursor from now on.
/// Done before a scene loads, so the options menu's stored choices reach the window. With mouseIsFinger
/// (--touch) the pointer is never locked or hidden, so that the mouse can touch the on-screen buttons.
void AttachWindowToDisplay(platform::World& world, platform::Window& window, bool mouseIsFinger = false);

/// Plays the loaded world in window until the window is closed, the world quits, options.seconds of game
/// time or options.frames frames have passed, or a replay's recorded frames are done. Real devices drive
/// it unless a replay's script was set as the input source; a replay's frames take their recorded times
/// and its screen size. Frames are paced by sleeping (see FramePacer). Prints the run's end (PrintRunEnd)
/// to out when it closes. Returns the exit code.
int RunWindowed(platform::World& world, platform::Window& window, const GameOptions& options, const ReplayClock& replay,
                std::FILE* out);
