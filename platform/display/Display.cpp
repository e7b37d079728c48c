/*
 * Keeps the display settings as plain state and forwards them to a window backend when one is
 * installed. Setters check or clamp a value and store it before passing it on, so the getters work
 * with or without a window. Window size is the exception: with a backend, SetResolution only makes
 * a request, and the stored size changes when SetScreenSize is called. Cameras add and remove
 * themselves, and MainCamera picks from that list on each call.
 */
#include "platform/display/Display.h"

#include "platform/display/MotionBlur.h"
#include "platform/display/WorldSprite.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Log.h"
#include "platform/display/Camera.h"
#include "platform/display/Texture.h"

namespace platform {

namespace {
constexpr int kMaxScreenSide = 16384;

bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be one number that fits an int: "12a", an empty string and an
    // overflowing value all fail.
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

Display::Display(World& world) : WorldSystem(world) {
    resolutions_ = {{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
    qualityNames_ = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    // Index 3 is "High" in the list above.
    qualityLevel_ = 3;
}

Display::~Display() = default;

void Display::SetScreenSize(int width, int height) {
    // Both limits are inclusive, so 1 and 16384 pass. A refused size leaves the previous one in
    // place.
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        Log::Error("Display", "<color=red>Refused screen size</color> [" + std::to_string(width) + " x " +
                                  std::to_string(height) + "]");
        return;
    }
    width_ = width;
    height_ = height;
}

void Display::SetResolutions(std::vector<Resolution> resolutions) {
    // Entries without a positive size are dropped silently, and the list may end up empty.
    std::erase_if(resolutions, [](const Resolution& r) { return r.width < 1 || r.height < 1; });
    resolutions_ = std::move(resolutions);
}

void Display::SetResolution(int width, int height, WindowMode mode, int preferredRefresh) {
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        Log::Error("Display", "<color=red>Refused resolution</color> [" + std::to_string(width) + " x " +
                                  std::to_string(height) + "]");
        return;
    }
    windowMode_ = mode;
    Resolution r{width, height, std::max(0, preferredRefresh)};
    if (backend_) {
        backend_->ApplyResolution(r, mode);  // the window reports its real size back
    } else {
        width_ = width;
        height_ = height;
        // With no window, exclusive full screen also changes the monitor's mode, as a real mode
        // switch would. Without a preferred rate the monitor keeps its present one.
        if (mode == WindowMode::ExclusiveFullScreen)
            monitor_ = {width, height, preferredRefresh > 0 ? preferredRefresh : monitor_.refreshRate};
    }
}

void Display::SetQualityNames(std::vector<std::string> names) {
    // The list must never be empty: the clamps here and in SetQualityLevel need a last index of at
    // least 0.
    if (names.empty()) {
        Log::Error("Display", "<color=red>Refused empty quality list</color>");
        return;
    }
    qualityNames_ = std::move(names);
    // A shorter list pulls the level down to its last entry: level 3 with two names becomes 1.
    qualityLevel_ = std::clamp(qualityLevel_, 0, static_cast<int>(qualityNames_.size()) - 1);
}

void Display::SetQualityLevel(int index, bool applyExpensiveChanges) {
    int last = static_cast<int>(qualityNames_.size()) - 1;
    if (index < 0 || index > last) {
        Log::Warning("Display", "<color=yellow>Quality level out of range</color> [" + std::to_string(index) +
                                    ", using " + std::to_string(std::clamp(index, 0, last)) + "]");
        index = std::clamp(index, 0, last);
    }
    qualityLevel_ = index;
    // The level is stored first, so a listener that reads QualityLevel sees the new value.
    // Listeners are called even when the index has not changed.
    qualityChanged_.Invoke(index, applyExpensiveChanges);
}

int Display::FindQualityLevel(std::string_view name) const {
    for (std::size_t i = 0; i < qualityNames_.size(); ++i)
        if (qualityNames_[i] == name) return static_cast<int>(i);
    return -1;
}

void Display::SetVSyncCount(int count) {
    vSyncCount_ = std::clamp(count, 0, kMaxVSyncCount);
    if (backend_) backend_->ApplyVSync(vSyncCount_);
}

void Display::SetCursorVisible(bool visible) {
    cursorVisible_ = visible;
    // The backend gets the combined state, not the bare flag. A locked cursor stays hidden
    // whatever is set here, and the stored wish takes effect once the lock is released.
    if (backend_) backend_->ApplyCursor(CursorShown(), cursorLock_);
}

void Display::SetCursorLockState(CursorLock lock) {
    cursorLock_ = lock;
    if (backend_) backend_->ApplyCursor(CursorShown(), cursorLock_);
}

void Display::SetCursorImage(std::shared_ptr<const Texture> image, Vec2 hotspot) {
    cursorImage_ = std::move(image);
    // A hotspot that is not finite falls back to the picture's upper-left corner.
    cursorHotspot_ = IsFinite(hotspot) ? hotspot : Vec2{0.0f};
    if (backend_) backend_->ApplyCursorImage(cursorImage_, cursorHotspot_);
}

// Arguments apply in order, so a later option overrides an earlier one. The exact platform
// spellings are tested before the bare "--platform=" prefix, which catches only unknown kinds.
void Display::ApplyCommandLine(std::span<const std::string_view> args) {
    for (std::string_view a : args) {
        if (a == "--mobile" || a == "--platform=mobile") {
            kind_ = PlatformKind::Mobile;
        } else if (a == "--desktop" || a == "--platform=desktop") {
            kind_ = PlatformKind::Desktop;
        } else if (a.starts_with("--platform=")) {
            Log::Error("Display", "<color=red>Unknown platform kind</color> [" + std::string(a) + "]");
        } else if (a.starts_with("--screen=")) {
            std::string_view v = a.substr(9);
            auto x = v.find('x');
            int w = 0, h = 0;
            // Splits at the first 'x': "--screen=1280x720" gives 1280 and 720, while "1280x720x2"
            // fails because "720x2" is not a number. Range checks are left to SetScreenSize.
            if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h)) {
                Log::Error("Display", "<color=red>Malformed screen size</color> [" + std::string(a) + "]");
                continue;
            }
            SetScreenSize(w, h);
        }
    }
}

void Display::SetBackend(std::unique_ptr<DisplayBackend> backend) {
    backend_ = std::move(backend);
    if (!backend_) return;
    // A new backend knows nothing of earlier calls, so the stored vertical sync and cursor state
    // are replayed to it.
    backend_->ApplyVSync(vSyncCount_);
    backend_->ApplyCursor(CursorShown(), cursorLock_);
    if (cursorImage_) backend_->ApplyCursorImage(cursorImage_, cursorHotspot_);
}

Camera* Display::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        // State and tag are read on each call, so retagging an object or changing a depth takes
        // effect at the next query.
        if (!c->IsActiveAndEnabled() || c->IsDestroyed() || !c->Owner().CompareTag("MainCamera")) continue;
        // The strict comparison keeps the earlier camera on a tie: depths 0, 2, 2 pick the second.
        if (best == nullptr || c->depth > best->depth) best = c;
    }
    return best;
}

void Display::AddCamera(Camera* c) {
    // Adding a listed camera again does nothing, so it keeps its place in the order. The list
    // holds plain pointers and owns no camera, so each one must be removed before it is destroyed.
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void Display::RemoveCamera(Camera* c) { std::erase(cameras_, c); }

void RegisterDisplayTypes() {
    TypeOf<Camera>();
    TypeOf<WorldSprite>();
    TypeOf<MotionBlur>();
}

}  // namespace platform
