#pragma once
// The advertising client. No mobile ad network exists on this platform, so the client records what the
// game asks for: initialising (idempotent: only the first call initialises) and interstitial requests,
// each with the frame and the scaled and unscaled time it came in. A request before initialising finds no
// ad loaded and shows nothing. In a window, a shown interstitial is a full-screen placeholder that the
// player closes (a click, a tap, Escape, Return or the gamepad's south or east button); drawing reads
// PlaceholderShowing(). Nothing here waits or pauses the game.

#include <vector>

#include "platform/core/World.h"

namespace platform {

class AdsClient final : public WorldSystem {
public:
    struct Request {
        long long frame = 0;
        double time = 0.0;  ///< scaled seconds since the world began
        double unscaledTime = 0.0;
        bool shown = false;  ///< an ad was loaded (the client was initialised)
    };

    explicit AdsClient(World& world) : WorldSystem(world) {}
    SystemOrder Order() const override { return SystemOrder::Ads; }
    void OnInput() override;

    /// Idempotent.
    void Initialize();
    bool Initialized() const { return initialized_; }
    int InitializeCalls() const { return initializeCalls_; }
    /// Returns at once; no completion callback.
    void ShowInterstitial();
    const std::vector<Request>& Requests() const { return requests_; }
    int ShownCount() const;

    bool PlaceholderShowing() const { return placeholder_; }
    void ClosePlaceholder() { placeholder_ = false; }

private:
    bool initialized_ = false;
    int initializeCalls_ = 0;
    bool placeholder_ = false;
    long long placeholderFrame_ = -1;
    std::vector<Request> requests_;
};

}  // namespace platform
