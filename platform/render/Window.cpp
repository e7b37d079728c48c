/*
 * Opens one SDL window with an OpenGL context and caches what callers ask about between calls:
 * pixel size, quit flag, mode and swap state. Create runs the steps that can fail in a fixed
 * order, and an early return hands the half-built object to its destructor, which releases what
 * was made so far. After that PollEvents drives the window, updating the cached state before it
 * passes an event to the hooks. Size events, Resize and a successful SetMode end in RefreshSize,
 * so the cached size is what SDL reports rather than what was requested.
 */
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "platform/render/GlFunctions.h"

namespace platform {

namespace {
constexpr const char* kSource = "Window";
// Create refuses a side above this, while Resize clamps to it.
constexpr int kMaxSide = 8192;

void* SdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }
}  // namespace

// Owns both handles. Either can still be null when Create gives up partway, so the destructor
// tests each one.
struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // SDL's video system stays up once started: quitting it unloads the GL driver, and the input
    // service shares SDL. The program's exit shuts SDL down.
    ~Native() {
        // The context goes first, while the window it was created for still exists.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

Window::Window() : native_(std::make_unique<Native>()) {}

// Defined here because unique_ptr can only delete Native where its full definition is visible.
Window::~Window() = default;

std::unique_ptr<Window> Window::Create(const WindowSettings& settings) {
    // Checked before SDL is touched: a request for 0x720 returns null and starts nothing.
    if (settings.width < 1 || settings.height < 1 || settings.width > kMaxSide || settings.height > kMaxSide) {
        Log::Error(kSource, "<color=red>Window size out of range</color> [" + std::to_string(settings.width) + "x" +
                                std::to_string(settings.height) + "]");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it. From here on each early return
    // destroys win and, through Native, the handles it holds.
    std::unique_ptr<Window> win(new Window());
    Native& n = *win->native_;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(kSource, std::string("<color=red>No video device</color> [") + SDL_GetError() + "]");
        return nullptr;
    }
    // SDL picks its driver during the initialisation above, so the name can only be tested now.
    if (settings.requireDisplay) {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            Log::Error(kSource, "<color=red>No display</color> [video driver " + driver + "]");
            return nullptr;
        }
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // SDL unloads the GL library with the last GL window; one extra load, never released, keeps the
    // driver in place for the next window (a reload is slow and strands the driver's allocations).
    static bool glLoaded = false;
    // The flag outlives the window: a successful load is not repeated, and a failed one is tried
    // again by the next Create.
    if (!glLoaded) glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!glLoaded) {
        Log::Error(kSource, std::string("<color=red>No OpenGL library</color> [") + SDL_GetError() + "]");
        return nullptr;
    }
    // A window larger than the screen would show only part of the game.
    int width = settings.width, height = settings.height;
    // No window exists yet to say which display it is on, so the first display is measured. If SDL
    // cannot tell its bounds, the requested size stands.
    if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        std::tie(width, height) = FitInside(width, height, usable.w, usable.h);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    n.window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!n.window) {
        Log::Error(kSource, std::string("<color=red>Cannot open window</color> [") + SDL_GetError() + "]");
        return nullptr;
    }
    n.context = SDL_GL_CreateContext(n.window);
    if (!n.context) {
        Log::Error(kSource, std::string("<color=red>No OpenGL 3.3 core context</color> [") + SDL_GetError() + "]");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(n.window, n.context) != 0) {
        Log::Error(kSource, std::string("<color=red>Cannot make the context current</color> [") + SDL_GetError() + "]");
        return nullptr;
    }
    // GL functions are looked up through the current context, so this must follow
    // SDL_GL_MakeCurrent.
    if (!win->LoadGl(&SdlProc, std::string("SDL window (") + SDL_GetCurrentVideoDriver() + ")")) return nullptr;
    // The swap interval belongs to the current context. A refusal is logged but does not make
    // Create fail.
    win->SetVsync(settings.vsync);
    // The first real values for the size, which is 0x0 until now. On a high-DPI screen they can
    // exceed the size passed to SDL_CreateWindow.
    win->RefreshSize();
    return win;
}

bool Window::MakeCurrent() {
    if (SDL_GL_MakeCurrent(native_->window, native_->context) != 0) {
        Log::Error(kSource, std::string("<color=red>Cannot make the context current</color> [") + SDL_GetError() + "]");
        return false;
    }
    return true;
}

void Window::Present() { SDL_GL_SwapWindow(native_->window); }

void Window::PollEvents() {
    SDL_Event event;
    // Drains the whole queue, so several resizes in one call leave the last size in place.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quitRequested_ = true;
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested_ = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
                RefreshSize();
            }
        }
        // The hooks run after the window's own handling, so they already see the new size and quit
        // flag. An empty std::function throws when called, hence the tests.
        if (overlayHook_) overlayHook_(&event);
        if (eventHook_) eventHook_(&event);
    }
}

std::pair<int, int> Window::FitInside(int width, int height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {width, height};
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    // The tighter side sets the scale: 2560x1440 in 1280x1000 gives min(0.5, 0.69) = 0.5, so
    // 1280x720.
    const double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    // Rounding down keeps the result inside the area, and the lower bound saves very thin shapes:
    // 8192x1 in 1000x1000 would otherwise get height 0.
    return {std::clamp(static_cast<int>(std::floor(width * scale)), 1, maxWidth),
            std::clamp(static_cast<int>(std::floor(height * scale)), 1, maxHeight)};
}

void Window::Resize(int width, int height) {
    width = Clamp(width, 1, kMaxSide);
    height = Clamp(height, 1, kMaxSide);
    // Negative when SDL cannot tell the display; the clamped size is then used without fitting.
    const int display = SDL_GetWindowDisplayIndex(native_->window);
    if (SDL_Rect usable{}; display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0)
        std::tie(width, height) = FitInside(width, height, usable.w, usable.h);
    SDL_SetWindowSize(native_->window, width, height);
    // Read back, since the window system may grant another size than the one asked for.
    RefreshSize();
}

bool Window::SetMode(Mode mode, int width, int height) {
    // Zero flags mean an ordinary window, so Windowed needs no branch of its own.
    Uint32 flags = 0;
    if (mode == Mode::Exclusive) flags = static_cast<Uint32>(SDL_WINDOW_FULLSCREEN);
    if (mode == Mode::Borderless) flags = static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (mode == Mode::Exclusive) {
        // The screen takes the mode nearest the window's size.
        SDL_DisplayMode want{};
        // Only the size is filled in; the zero format and refresh rate let SDL fall back on the
        // desktop's.
        want.w = width > 0 ? width : width_;
        want.h = height > 0 ? height : height_;
        SDL_DisplayMode got{};
        const int display = SDL_GetWindowDisplayIndex(native_->window);
        // The mode is stored on the window before the switch below, because SDL applies it on
        // entering full screen. With no match the switch is still tried, using the mode the window
        // already has.
        if (display >= 0 && SDL_GetClosestDisplayMode(display, &want, &got) != nullptr)
            SDL_SetWindowDisplayMode(native_->window, &got);
    }
    if (SDL_SetWindowFullscreen(native_->window, flags) != 0) {
        Log::Warning(kSource, std::string("<color=yellow>Window mode refused</color> [") + SDL_GetError() + "]");
        return false;
    }
    // Reached only on success, so after a refusal CurrentMode still names the mode in force.
    mode_ = mode;
    RefreshSize();
    return true;
}

std::vector<std::array<int, 3>> Window::ScreenModes() const {
    std::vector<std::array<int, 3>> modes;
    const int display = SDL_GetWindowDisplayIndex(native_->window);
    const int count = display >= 0 ? SDL_GetNumDisplayModes(display) : 0;
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w < 1 || m.h < 1) continue;
        // SDL lists modes of one size by falling colour depth, then falling refresh rate, so the
        // first one, kept here, has the highest rate at the greatest depth.
        const bool seen = std::any_of(modes.begin(), modes.end(),
                                      [&](const std::array<int, 3>& o) { return o[0] == m.w && o[1] == m.h; });
        if (!seen) modes.push_back({m.w, m.h, m.refresh_rate});
    }
    // Ordered by pixel count, not width: 1280x720 (921600) comes before 1024x1024 (1048576).
    std::sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        return a[0] * static_cast<long long>(a[1]) < b[0] * static_cast<long long>(b[1]);
    });
    return modes;
}

std::array<int, 3> Window::DesktopMode() const {
    // Asks for the desktop's mode rather than the current one, so an exclusive mode switch does
    // not change the answer.
    const int display = SDL_GetWindowDisplayIndex(native_->window);
    SDL_DisplayMode m{};
    if (display < 0 || SDL_GetDesktopDisplayMode(display, &m) != 0) return {0, 0, 0};
    return {m.w, m.h, m.refresh_rate};
}

// Acts on the current GL context, so this window's context must be current when it is called.
bool Window::SetVsync(bool on) {
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        // Drivers that refuse refuse every time: say it once per setting.
        const int bit = on ? 1 : 2;
        // One bit for each direction: after a refused "on" sets bit 1, another is silent, but a
        // refused "off" (bit 2) is still logged.
        if ((vsyncRefusalsLogged_ & bit) == 0)
            Log::Warning(kSource, std::string(on ? "<color=yellow>Vertical sync refused</color>; frames are paced by "
                                                   "waiting ["
                                                 : "<color=yellow>Vertical sync cannot be turned off</color> [") +
                                      SDL_GetError() + "]");
        vsyncRefusalsLogged_ |= bit;
        vsyncActive_ = false;
        return false;
    }
    vsyncActive_ = on;
    return true;
}

int Window::RefreshRate() const {
    const int index = SDL_GetWindowDisplayIndex(native_->window);
    SDL_DisplayMode mode{};
    // The current mode, unlike DesktopMode, so the rate follows an exclusive mode switch.
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(native_->window, title.c_str()); }

// Locking overrides the other two arguments: with shown and locked both true, the pointer is
// hidden and the window grabs the mouse.
void Window::SetCursor(bool shown, bool locked, bool confined) {
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(native_->window, confined || locked ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(shown && !locked ? SDL_ENABLE : SDL_DISABLE);
}

// Both handles are lent: Native still destroys them, so they must not be used after the Window is
// gone.
void* Window::NativeWindow() const { return native_->window; }

void* Window::NativeGlContext() const { return native_->context; }

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(native_->window, &w, &h);
    // Falls back on the window's size when there is no drawable size yet. The floor of 1 below
    // keeps an aspect ratio from dividing by zero.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(native_->window, &w, &h);
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
}

}  // namespace platform
