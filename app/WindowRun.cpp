/*
 * Plays the game in a window: each pass of RunWindowed polls events, settles the frame's length
 * and screen size, lets GameScreen::Frame tick the world and present, then sleeps until the next
 * frame is due. Drawing happens inside the tick, where the ScreenDrawing system calls back into
 * the GameScreen's state. The world outlives the window, so the draw callback, the event hook and
 * the display backend, which point to shorter-lived objects, are detached at the end. A replay
 * takes frame lengths and screen sizes from its ReplayClock instead of the real clock and window.
 */
#include "app/WindowRun.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/FramePacer.h"
#include "app/GameDrawing.h"
#include "app/HeadlessRun.h"
#include "app/InputRecording.h"
#include "app/RunReport.h"
#include "level/myenemctr.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInputSource.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"

using namespace platform;

namespace {

constexpr Key kOverlayKey = Key::F3;

/// Calls the screen at the world's drawing step (after the late updates, before the end-of-frame routines).
class ScreenDrawing final : public WorldSystem {
public:
    explicit ScreenDrawing(World& world) : WorldSystem(world) {}
    void OnDraw() override {
        // Empty until a GameScreen attaches and again once it is gone; the world then ticks
        // without drawing.
        if (draw) draw();
    }
    std::function<void()> draw;
};

/// What the display's settings do to the window. A cursor picture is kept by the display only: the
/// window shows the system's pointer.
class WindowDisplay final : public DisplayBackend {
public:
    WindowDisplay(Window& window, bool mouseIsFinger) : window_(window), mouseIsFinger_(mouseIsFinger) {}
    void ApplyResolution(const Resolution& resolution, WindowMode mode) override {
        switch (mode) {
            case WindowMode::ExclusiveFullScreen:
                // Goes through windowed mode first, so that Resize acts on an ordinary window and
                // not on a full-screen one.
                window_.SetMode(Window::Mode::Windowed);
                window_.Resize(resolution.width, resolution.height);
                window_.SetMode(Window::Mode::Exclusive, resolution.width, resolution.height);
                break;
            // Borderless takes no size, so the resolution asked for is not used.
            case WindowMode::FullScreenWindow: window_.SetMode(Window::Mode::Borderless); break;
            // A maximized window is handled as a plain one of the given size.
            case WindowMode::MaximizedWindow:
            case WindowMode::Windowed:
                window_.SetMode(Window::Mode::Windowed);
                window_.Resize(resolution.width, resolution.height);
                break;
        }
    }
    // Any count above 0 switches on the same vsync; 2 is not told apart from 1.
    void ApplyVSync(int count) override { window_.SetVsync(count > 0); }
    void ApplyCursor(bool shown, CursorLock lock) override {
        // A mouse that plays a finger touches where it points: a locked pointer would report every touch at
        // the window's middle, so it stays free and shown whatever the game asks.
        if (mouseIsFinger_) {
            window_.SetCursor(true, false, false);
            return;
        }
        window_.SetCursor(shown, lock == CursorLock::Locked, lock == CursorLock::Confined);
    }
    void ApplyCursorImage(const std::shared_ptr<const Texture>&, Vec2) override {}

private:
    // Borrowed: the window must stay alive until the display has dropped this backend.
    Window& window_;
    bool mouseIsFinger_;
};

// Window sizes offered besides the screen's own modes: a desktop's window can take any size, and a screen
// that lists only its native mode would leave the windowed choice nothing to offer.
constexpr std::array<std::array<int, 2>, 6> kWindowSizes{
    {{1024, 576}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}}};

}  // namespace

// Offers the display the screen's own modes plus fitting sizes from kWindowSizes, then installs
// the backend that carries its settings to the window.
void AttachWindowToDisplay(World& world, Window& window, bool mouseIsFinger) {
    Display& display = world.GetSystem<Display>();
    const std::array<int, 3> desktop = window.DesktopMode();
    if (desktop[0] > 0 && desktop[1] > 0) display.SetCurrentResolution({desktop[0], desktop[1], desktop[2]});
    std::vector<Resolution> list;
    for (const auto& m : window.ScreenModes()) list.push_back({m[0], m[1], m[2]});
    for (const auto& size : kWindowSizes) {
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const Resolution& r) { return r.width == size[0] && r.height == size[1]; });
        // An extra size must be smaller than the desktop both ways, unless the desktop's size is
        // unknown. On a 1920 x 1080 desktop 1600 x 900 is added, but 2560 x 1440 is not.
        if (!listed && (desktop[0] <= 0 || (size[0] < desktop[0] && size[1] < desktop[1])))
            list.push_back({size[0], size[1], 0});
    }
    std::sort(list.begin(), list.end(), [](const Resolution& a, const Resolution& b) {
        // Smallest pixel count first; the products are taken as long long so that large sizes
        // cannot overflow an int.
        return static_cast<long long>(a.width) * a.height < static_cast<long long>(b.width) * b.height;
    });
    // With nothing to offer, the display keeps the list it has.
    if (!list.empty()) display.SetResolutions(std::move(list));
    display.SetWindowModeReported(WindowMode::Windowed);
    display.SetBackend(std::make_unique<WindowDisplay>(window, mouseIsFinger));
}

// Lives behind GameScreen's unique_ptr, so its address stays fixed for the stored lambdas that
// capture it.
struct GameScreen::State {
    World& world;
    RenderContext& context;
    // Must be declared before scene and overlay: members are built in this order, and both take
    // the renderer.
    Renderer renderer;
    SceneRenderer scene;
    DebugOverlay overlay;
    float frameSeconds = 0.0f;
    int screenWidth = 0;  ///< the size told to the world; 0: the context's
    int screenHeight = 0;

    State(World& w, RenderContext& c, Window* window)
        : world(w), context(c), renderer(c), scene(renderer), overlay(renderer, window) {
        overlay.SetVisible(false);
        AddGameDrawing(scene, [this] { return overlay.Visible(); });
    }

    // Called from Draw while the overlay shows, so a hidden overlay costs no counting. Figures of
    // a system the world does not have are left out.
    DebugStats Stats() const {
        DebugStats stats;
        stats.frameSeconds = frameSeconds;
        stats.counts.emplace_back("objects", static_cast<std::int64_t>(world.LiveObjects().size()));
        stats.counts.emplace_back("chasers", static_cast<std::int64_t>(world.FindAll<myenemctr>().size()));
        if (const Navigation* nav = world.FindSystem<Navigation>())
            stats.counts.emplace_back("agents", static_cast<std::int64_t>(nav->AgentCount()));
        if (const PhysicsWorld* physics = world.FindSystem<PhysicsWorld>()) {
            stats.counts.emplace_back("colliders", static_cast<std::int64_t>(physics->Colliders().size()));
            if (physics->RayRecording())
                stats.counts.emplace_back("rays", static_cast<std::int64_t>(physics->DebugRays().size()));
        }
        stats.counts.emplace_back("routines", static_cast<std::int64_t>(world.RunningRoutines()));
        return stats;
    }

    void Draw() {
        // The key is handled before Visible() is read, so the overlay appears or goes in the very
        // frame of the press.
        if (Keyboard* kb = world.GetSystem<InputSystem>().GetKeyboard(); kb && kb->Pressed(kOverlayKey))
            overlay.ToggleVisible();
        const bool debug = overlay.Visible();
        const DebugToggles& toggles = overlay.Toggles();
        SceneDrawOptions options;
        // Hiding the overlay switches the debug layers off but leaves its toggles as they were.
        options.colliders = debug && toggles.colliders;
        options.rays = debug && toggles.rays;
        options.navigationMesh = debug && toggles.navigationMesh;
        scene.Draw(world, options, [&](Renderer&) {
            if (debug) overlay.Draw(Stats());
        });
        // The rays drawn were this frame's; recording for the next one follows the switch (it may just
        // have been clicked).
        if (PhysicsWorld* physics = world.FindSystem<PhysicsWorld>()) {
            physics->ClearDebugRays();
            physics->SetRayRecording(overlay.Visible() && overlay.Toggles().rays);
        }
    }
};

GameScreen::GameScreen(World& world, RenderContext& context, Window* window)
    : state_(std::make_unique<State>(world, context, window)) {
    // The world has one such callback, so it can serve one GameScreen at a time.
    world.GetSystem<ScreenDrawing>().draw = [s = state_.get()] { s->Draw(); };
}

GameScreen::~GameScreen() {
    // The callback holds a raw pointer to state_ and must be gone before state_ is destroyed, as
    // the world may tick on without a screen.
    if (ScreenDrawing* d = state_->world.FindSystem<ScreenDrawing>()) d->draw = nullptr;
    // Draw is what clears the recorded rays each frame; with it gone, recording has to stop too.
    if (PhysicsWorld* physics = state_->world.FindSystem<PhysicsWorld>()) physics->SetRayRecording(false);
}

DebugOverlay& GameScreen::Overlay() { return state_->overlay; }

void GameScreen::SetScreenSize(int width, int height) {
    // Both sizes count or neither does: 1280 x 0 goes back to following the context. The change
    // reaches the world at the next Frame.
    const bool follow = width <= 0 || height <= 0;
    state_->screenWidth = follow ? 0 : width;
    state_->screenHeight = follow ? 0 : height;
}

void GameScreen::Frame(float seconds) {
    State& s = *state_;
    // NaN and infinity become 0, as do negative lengths, and a long stall is cut to
    // kMaxFrameSeconds. The isfinite test is needed because clamp lets NaN through.
    const float dt = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kMaxFrameSeconds) : 0.0f;
    // Keeps the length before clamping, so the overlay's figures show a stall at its true length.
    s.frameSeconds = seconds;
    Display& display = s.world.GetSystem<Display>();
    const int width = s.screenWidth > 0 ? s.screenWidth : s.context.Width();
    const int height = s.screenHeight > 0 ? s.screenHeight : s.context.Height();
    // Told only on a change, and before the tick, so that this frame's logic and drawing already
    // see the new size.
    if (display.Width() != width || display.Height() != height) display.SetScreenSize(width, height);
    // The tick draws, so the context has to be current before it starts.
    s.context.MakeCurrent();
    // The measured time includes drawing, which is part of the tick, but not Present, which may
    // wait for the display.
    const auto began = std::chrono::steady_clock::now();
    s.world.Tick(dt);
    s.world.GetSystem<RunReport>().NoteFrameTime(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count());
    s.context.Present();
}

// Returns null when no window opens; falling back to a headless run is left to the caller.
std::unique_ptr<Window> OpenGameWindow() {
    WindowSettings settings;
    settings.requireDisplay = true;
    std::unique_ptr<Window> window = Window::Create(settings);
    if (!window) std::fprintf(stderr, "game: cannot open a window (see the log); playing headless\n");
    return window;
}

int RunWindowed(World& world, Window& window, const GameOptions& options, const ReplayClock& replay, std::FILE* out) {
    Display& display = world.GetSystem<Display>();
    if (!display.HasWindow()) AttachWindowToDisplay(world, window, options.touch);
    GameScreen screen(world, window, &window);
    // Sound plays through the machine's output; without one the game goes on silent (logged).
    AudioSystem& audio = world.GetSystem<AudioSystem>();
    audio.OpenOutputDevice();

    // Real devices, unless a recorded run is being replayed or the game plays itself.
    if (options.replay.empty() && !options.autoplay) {
        auto source = std::make_unique<SdlInputSource>(world);
        // The input system takes ownership below; this pointer is kept for the event hook, which
        // feeds the source.
        SdlInputSource* sdl = source.get();
        sdl->SetMouseActsAsFinger(options.touch);
        world.GetSystem<InputSystem>().SetSource(std::move(source));
        DebugOverlay& overlay = screen.Overlay();
        // The hook points to the source and the overlay, so it is removed before the function
        // returns. While the overlay wants the mouse or keyboard, Feed is told so by a false flag.
        window.SetEventHook(
            [sdl, &overlay](const void* event) { sdl->Feed(event, !overlay.WantsMouse(), !overlay.WantsKeyboard()); });
    }

    using Clock = FramePacer::Clock;
    FramePacer pacer;
    Clock::time_point last = Clock::now();
    // The first live frame has no earlier one to measure, so it takes this fixed length.
    float frameSeconds = kHeadlessFrameSeconds;
    // -1 means that no recording limits the run.
    const long long maxFrames = replay.Active() ? replay.Frames() : -1;
    for (long long frame = 1; !window.QuitRequested() && !world.QuitRequested(); ++frame) {
        // The small margin absorbs rounding in the summed time: with a limit of 2 s, a clock at
        // 1.9999999999 stops here instead of playing one more frame.
        if (options.seconds && world.GetTime().time + 1e-9 >= *options.seconds) break;
        if (options.frames && frame > *options.frames) break;
        if (maxFrames >= 0 && frame > maxFrames) break;
        window.PollEvents();
        // The poll may just have brought the request to close; leave before another frame is
        // played.
        if (window.QuitRequested()) break;
        if (replay.Active()) {
            // The recorded run's screen: the window takes its size where it can, the world always.
            if (const auto size = replay.Screen(frame)) {
                if (window.Width() != size->width || window.Height() != size->height)
                    window.Resize(size->width, size->height);
                screen.SetScreenSize(size->width, size->height);
            }
            frameSeconds = replay.Delta(frame, kHeadlessFrameSeconds);
        }
        screen.Frame(frameSeconds);
        // Paced to the game's frame rate (or the display's), or to the recorded frame's length.
        const double period =
            replay.Active() ? replay.Delta(frame + 1, kHeadlessFrameSeconds)
                            : FramePacer::Period(display.TargetFrameRate(), window.RefreshRate(), window.VsyncActive());
        // A replay waits out the length of the frame to come; after its last frame Delta falls
        // back to 1/60 s.
        std::this_thread::sleep_until(pacer.Next(Clock::now(), period));
        const Clock::time_point now = Clock::now();
        // Taken after the sleep, so the next live frame advances the world by the whole time that
        // passed, waiting included.
        if (!replay.Active()) frameSeconds = std::chrono::duration<float>(now - last).count();
        last = now;
    }

    // The window goes before the world: nothing of the world may point into it afterwards.
    window.SetEventHook({});
    display.SetBackend(nullptr);
    audio.CloseOutputDevice();
    PrintRunEnd(world, out);
    // The code says that the run ended normally; a win or a loss shows only in the printed
    // outcome.
    return kExitOk;
}
