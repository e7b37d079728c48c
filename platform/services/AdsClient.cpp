/*
 * Keeps a log of ad requests and one flag for a placeholder on screen. ShowInterstitial raises the
 * flag once Initialize has run and a Display has a window; OnInput lowers it on a later frame's
 * press.
 */
#include "platform/services/AdsClient.h"

#include "platform/core/Log.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"

namespace platform {

void AdsClient::Initialize() {
    ++initializeCalls_;
    if (initialized_) return;
    initialized_ = true;
    Log::Info("Ads", "initialised (no ad network on this platform: requests are recorded)");
}

void AdsClient::ShowInterstitial() {
    const Time& t = GetWorld().GetTime();
    Request r{t.frameCount, t.time, t.unscaledTime, initialized_};
    // Stored before the check below, so a request that came too early still appears, with shown
    // false.
    requests_.push_back(r);
    if (!initialized_) return;
    if (Display* d = GetWorld().FindSystem<Display>(); d && d->HasWindow()) {
        placeholder_ = true;
        placeholderFrame_ = t.frameCount;
    }
}

int AdsClient::ShownCount() const {
    int n = 0;
    for (const Request& r : requests_) n += r.shown ? 1 : 0;
    return n;
}

void AdsClient::OnInput() {
    // Raised in frame 10, it can close from frame 11, so the press that led to it does not also
    // dismiss it.
    if (!placeholder_ || GetWorld().GetTime().frameCount <= placeholderFrame_) return;
    InputSystem* input = GetWorld().FindSystem<InputSystem>();
    if (input == nullptr) return;
    bool close = false;
    if (Mouse* m = input->GetMouse()) close |= m->Pressed(MouseButton::Left);
    for (const Touch& touch : input->Touches()) close |= touch.phase == TouchPhase::Began;
    if (Keyboard* k = input->GetKeyboard()) close |= k->Pressed(Key::Escape) || k->Pressed(Key::Return);
    if (Gamepad* g = input->CurrentGamepad())
        close |= g->Pressed(GamepadButton::South) || g->Pressed(GamepadButton::East);
    if (close) placeholder_ = false;
}

}  // namespace platform
