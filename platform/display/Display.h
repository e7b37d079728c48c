#pragma once
// The display: screen size, monitor resolutions, window mode, quality level, vertical sync, target frame
// rate, the cursor and the kind of platform.
//
// Without a window (headless runs, tests) every setting is honest state: it is kept and read back, and the
// screen is 1920 x 1080. When the window code opens a window it installs a DisplayBackend, which applies
// the settings to the real window and reports the real sizes back through SetScreenSize / SetResolutions.
// The display also keeps the list of enabled cameras and answers which one is the main camera.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Signal.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace platform {

class Camera;
class Texture;

struct Resolution {
    int width = 0;        ///< pixels
    int height = 0;       ///< pixels
    int refreshRate = 0;  ///< Hz; 0 = unknown / no preference
    bool operator==(const Resolution&) const = default;
};

enum class WindowMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };
enum class CursorLock { None, Locked, Confined };
enum class PlatformKind { Desktop, Mobile };

/// What a real window does with the display settings. Implemented by the window code.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual void ApplyResolution(const Resolution& resolution, WindowMode mode) = 0;
    virtual void ApplyVSync(int count) = 0;
    virtual void ApplyCursor(bool shown, CursorLock lock) = 0;
    /// A software cursor picture with its hotspot in pixels from the picture's upper-left; null resets.
    virtual void ApplyCursorImage(const std::shared_ptr<const Texture>& image, Vec2 hotspot) = 0;
};

class Display final : public WorldSystem {
public:
    static constexpr int kHeadlessWidth = 1920;
    static constexpr int kHeadlessHeight = 1080;
    static constexpr int kMaxVSyncCount = 4;

    explicit Display(World& world);
    ~Display() override;

    // ---- Screen (the window's drawing area) ----
    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    /// The window code reports a new size here (and tests set one). Sizes below 1 or above 16384 are
    /// refused with a log line.
    void SetScreenSize(int width, int height);

    // ---- Monitor ----
    /// Supported resolutions in the monitor's order (smallest first).
    const std::vector<Resolution>& Resolutions() const { return resolutions_; }
    void SetResolutions(std::vector<Resolution> resolutions);
    /// The monitor's current mode, which differs from the screen size in a window.
    Resolution CurrentResolution() const { return monitor_; }
    void SetCurrentResolution(Resolution r) { monitor_ = r; }
    WindowMode GetWindowMode() const { return windowMode_; }
    /// The window code tells the mode the window is in (without applying anything).
    void SetWindowModeReported(WindowMode mode) { windowMode_ = mode; }
    /// Asks for a screen size and window mode; preferredRefresh 0 means no preference. Headless, the
    /// screen takes the size at once. Non-positive sizes are refused with a log line.
    void SetResolution(int width, int height, WindowMode mode, int preferredRefresh = 0);

    // ---- Quality ----
    const std::vector<std::string>& QualityNames() const { return qualityNames_; }
    void SetQualityNames(std::vector<std::string> names);
    int QualityLevel() const { return qualityLevel_; }
    /// Sets the level by index; an index outside the list is clamped with a log line. With
    /// applyExpensiveChanges false, changes that would stall (anti-aliasing, shadow maps) wait for the
    /// next expensive change; the listeners are told which.
    void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    /// The level's index by name, or -1.
    int FindQualityLevel(std::string_view name) const;
    Signal<int, bool>& QualityChanged() { return qualityChanged_; }

    /// Screen refreshes per frame, 0 (off) to 4; values outside are clamped.
    int VSyncCount() const { return vSyncCount_; }
    void SetVSyncCount(int count);
    /// Frames per second the loop aims at; -1 means the platform's default.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps <= 0 ? -1 : fps; }

    // ---- Cursor ----
    bool CursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible);
    CursorLock CursorLockState() const { return cursorLock_; }
    void SetCursorLockState(CursorLock lock);
    /// Visible and not locked: a locked cursor is always hidden.
    bool CursorShown() const { return cursorVisible_ && cursorLock_ != CursorLock::Locked; }
    /// A software cursor picture with its hotspot (pixels from the upper-left); null for the default.
    void SetCursorImage(std::shared_ptr<const Texture> image, Vec2 hotspot = {0.0f, 0.0f});
    const std::shared_ptr<const Texture>& CursorImage() const { return cursorImage_; }

    // ---- Platform ----
    PlatformKind Kind() const { return kind_; }
    bool IsMobile() const { return kind_ == PlatformKind::Mobile; }
    void SetPlatformKind(PlatformKind kind) { kind_ = kind; }
    /// Reads display options from the command line: "--mobile", "--desktop", "--platform=mobile|desktop",
    /// "--screen=<w>x<h>". Other arguments are left alone; a malformed display option is logged.
    void ApplyCommandLine(std::span<const std::string_view> args);

    // ---- Window ----
    bool HasWindow() const { return backend_ != nullptr; }
    /// Installs (or, with null, removes) the real window's backend; the current settings are applied.
    void SetBackend(std::unique_ptr<DisplayBackend> backend);

    // ---- Cameras ----
    /// Enabled cameras on active objects, in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    /// The enabled camera on an active object tagged "MainCamera" with the highest depth (the one enabled
    /// first on a tie); null when there is none.
    Camera* MainCamera() const;

private:
    friend class Camera;
    void AddCamera(Camera* c);
    void RemoveCamera(Camera* c);

    int width_ = kHeadlessWidth;
    int height_ = kHeadlessHeight;
    std::vector<Resolution> resolutions_;
    Resolution monitor_{kHeadlessWidth, kHeadlessHeight, 60};
    WindowMode windowMode_ = WindowMode::FullScreenWindow;
    std::vector<std::string> qualityNames_;
    int qualityLevel_ = 0;
    Signal<int, bool> qualityChanged_;
    int vSyncCount_ = 1;
    int targetFrameRate_ = -1;
    bool cursorVisible_ = true;
    CursorLock cursorLock_ = CursorLock::None;
    std::shared_ptr<const Texture> cursorImage_;
    Vec2 cursorHotspot_{0.0f};
    PlatformKind kind_ = PlatformKind::Desktop;
    std::unique_ptr<DisplayBackend> backend_;
    std::vector<Camera*> cameras_;
};

/// Registers the component types of the display service.
void RegisterDisplayTypes();

}  // namespace platform
