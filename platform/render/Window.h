#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, its event pump and quit requests.
// Platform services that need the raw SDL events (input, the debug overlay) receive each one through a
// hook; only platform code casts the pointer to SDL_Event.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/RenderContext.h"

namespace platform {

struct WindowSettings {
    std::string title = "Shooter";
    int width = 1280;   ///< pixels. [Limit: 1..8192]
    int height = 720;   ///< pixels. [Limit: 1..8192]
    bool vsync = true;  ///< wait for the display's refresh on Present
    bool resizable = true;
    bool hidden = false;  ///< create the window without showing it
    /// Refuse SDL's video drivers that show nothing (offscreen, dummy): without a display SDL falls back
    /// to them, and a game window there would play unseen.
    bool requireDisplay = false;
};

class Window final : public RenderContext {
public:
    /// Raw event hook; sdlEvent points to an SDL_Event valid only during the call.
    using EventHook = std::function<void(const void* sdlEvent)>;

    /// Opens the window and makes its context current; a size larger than the screen's usable area is
    /// shrunk to fit it, keeping its proportions. Null, with a log line saying why (no display,
    /// no GL 3.3 core, bad size), when it cannot.
    static std::unique_ptr<Window> Create(const WindowSettings& settings = {});
    ~Window() override;

    RenderContextKind Kind() const override { return RenderContextKind::Window; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool MakeCurrent() override;
    void Present() override;
    unsigned TargetFramebuffer() const override { return 0; }

    /// Runs the SDL event pump: every pending event goes to the overlay hook, then to the event hook.
    /// Window size changes and quit requests (closing the window, SDL_QUIT) are recorded here.
    void PollEvents();
    /// The input service's hook for every event; an empty function removes it.
    void SetEventHook(EventHook hook) { eventHook_ = std::move(hook); }
    /// The debug overlay's hook, called before the event hook. Platform-internal.
    void SetOverlayHook(EventHook hook) { overlayHook_ = std::move(hook); }

    /// True once the user asked to close the window; stays set until ClearQuitRequest.
    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    void ClearQuitRequest() { quitRequested_ = false; }

    /// Changes the window size (pixels, clamped to [1, 8192], and shrunk like a new window to fit the
    /// screen it is on).
    void Resize(int width, int height);
    /// The size of a window asked for as width x height on a screen area of maxWidth x maxHeight: as
    /// asked when it fits, else the largest size of the same proportions that does. Sizes that are not
    /// positive come back unchanged.
    static std::pair<int, int> FitInside(int width, int height, int maxWidth, int maxHeight);
    /// How the window covers its screen.
    enum class Mode { Windowed, Borderless, Exclusive };
    /// Puts the window in full screen or back in a window: Exclusive switches the screen to the mode nearest
    /// width x height (the window's size when 0), Borderless covers the screen at its own size. False
    /// (logged) when the system refuses.
    bool SetMode(Mode mode, int width = 0, int height = 0);
    Mode CurrentMode() const { return mode_; }
    /// The screen's modes (width, height, refresh rate), smallest first, each size once.
    std::vector<std::array<int, 3>> ScreenModes() const;
    /// The size and refresh rate of the screen the window is on, as the desktop uses it; zeros when unknown.
    std::array<int, 3> DesktopMode() const;
    /// Turns waiting for the display's refresh on or off; false when the driver refuses the change.
    bool SetVsync(bool on);
    /// True while the swap is set to wait for the display's refresh (asked for and accepted).
    bool VsyncActive() const { return vsyncActive_; }
    /// The refresh rate of the display the window is on, in Hz; 0 when the display does not say.
    int RefreshRate() const;
    void SetTitle(const std::string& title);
    /// Shows or hides the pointer; locked keeps it still and reports only movement, confined keeps it
    /// inside the window.
    void SetCursor(bool shown, bool locked, bool confined);

    /// The SDL_Window* and SDL_GLContext, for platform code (the overlay's SDL backend).
    void* NativeWindow() const;
    void* NativeGlContext() const;

private:
    struct Native;
    Window();
    void RefreshSize();

    std::unique_ptr<Native> native_;
    EventHook eventHook_;
    EventHook overlayHook_;
    int width_ = 0;
    int height_ = 0;
    bool quitRequested_ = false;
    int vsyncRefusalsLogged_ = 0;  // bit 1: on refused, bit 2: off refused
    bool vsyncActive_ = false;
    Mode mode_ = Mode::Windowed;
};

}  // namespace platform
