#include "app/FramePacer.h"

namespace {
constexpr int kDefaultRate = 60;
/// With vertical sync the pacer runs this much faster than the display, and so never delays a swap.
constexpr double kVsyncMargin = 1.05;
}  // namespace

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now, double periodSeconds) {
    if (!(periodSeconds > 0.0)) {
        started_ = false;
        return now;
    }
    if (!started_) {
        started_ = true;
        deadline_ = now;
    }
    deadline_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
    if (deadline_ < now) deadline_ = now;
    return deadline_;
}

double FramePacer::Period(int targetFrameRate, int refreshRate, bool vsync) {
    const int rate = targetFrameRate > 0 ? targetFrameRate : (refreshRate > 0 ? refreshRate : kDefaultRate);
    return 1.0 / (static_cast<double>(rate) * (vsync ? kVsyncMargin : 1.0));
}
