#pragma once
// Paces a window's frames to a frame rate by sleeping between them, so a window whose swap does not wait
// for the display (vertical sync refused or ignored) does not spin a processor at hundreds of frames a
// second.

#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// When the next frame may begin, for a frame that ended at now and frames of period seconds. The
    /// deadlines follow one another at the period; a frame that ran late starts the count again from now,
    /// so a stall is never caught up with a burst of frames. A period of 0 or less never waits.
    Clock::time_point Next(Clock::time_point now, double periodSeconds);

    /// The period for a frame rate: target when the game set one (> 0), else the display's refresh rate,
    /// else 60 per second. With vertical sync on, the swap paces the frames: the period is then a little
    /// shorter, so that it only bites where the swap does not wait.
    static double Period(int targetFrameRate, int refreshRate, bool vsync);

private:
    Clock::time_point deadline_{};
    bool started_ = false;
};
