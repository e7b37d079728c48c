// Window frame pacing, on a made-up clock.

#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, FramesWaitForTheirSlotAndAStallIsNotCaughtUp) {
    FramePacer pacer;
    const Clock::time_point t0{};
    const double period = 0.010;
    // Quick frames (2 ms of work) wait for the next 10 ms slot, counted from the first frame's end.
    Clock::time_point wake = pacer.Next(t0 + milliseconds(2), period);
    EXPECT_EQ(wake, t0 + milliseconds(12));
    wake = pacer.Next(wake + milliseconds(2), period);
    EXPECT_EQ(wake, t0 + milliseconds(22));
    // A frame of 35 ms: the next starts at once, and later ones are spaced from it again.
    wake = pacer.Next(t0 + milliseconds(55), period);
    EXPECT_EQ(wake, t0 + milliseconds(55));
    EXPECT_EQ(pacer.Next(t0 + milliseconds(57), period), t0 + milliseconds(65));
    // No period: no wait.
    EXPECT_EQ(pacer.Next(t0 + milliseconds(70), 0.0), t0 + milliseconds(70));
}

TEST(FramePacer, ThePeriodFollowsTheGameThenTheDisplay) {
    struct Case {
        int target, refresh;
        bool vsync;
        double period;
    };
    const Case cases[] = {
        {30, 60, false, 1.0 / 30},          // the game's rate wins
        {-1, 144, false, 1.0 / 144},        // else the display's
        {-1, 0, false, 1.0 / 60},           // a display that does not say: 60
        {-1, 60, true, 1.0 / (60 * 1.05)},  // with vertical sync the swap paces; the pacer stays just behind
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FramePacer::Period(c.target, c.refresh, c.vsync), c.period, 1e-12) << c.target << " " << c.refresh;
}

}  // namespace
