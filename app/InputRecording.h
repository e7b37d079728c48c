#pragma once
// Recording and replaying a run: the input system's script (JSON) with each frame's time and the screen
// size, plus what the run started from (level, seed, preferences), so that a replay, headless or in a
// window, repeats the recorded run to the same state.
//
//   { "run": { "level": 0, "seed": 7, "preferences": { "CameraType": 1 } },
//     "events": [...], "deltaTimes": [...], "screens": [...] }

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/input/InputScript.h"

namespace platform {
class World;
}

/// What a recorded run started from, and its input.
struct RecordedRun {
    platform::InputScript script;
    std::optional<int> level;
    std::optional<std::uint64_t> seed;
    std::optional<std::map<std::string, int, std::less<>>> preferences;
};

/// Frame lengths and screen sizes a replay imposes. Inactive (live frames) for a run that replays nothing
/// or a script without frame times.
class ReplayClock {
public:
    ReplayClock() = default;
    explicit ReplayClock(const platform::InputScript& script);
    bool Active() const { return timing_.Timed(); }
    /// Frames of the recording: the replay ends after them.
    long long Frames() const { return static_cast<long long>(timing_.DeltaTimes().size()); }
    /// Seconds of frame (from 1); fallback past the recording's end.
    float Delta(long long frame, float fallback) const;
    /// The recorded screen size in frame, if any.
    std::optional<platform::ScriptedScreen> Screen(long long frame) const { return timing_.ScreenAt(frame); }

private:
    platform::InputScript timing_;  ///< frame times and screens only
};

/// Reads a recording (or a hand-written script); nothing, after a line on err, when it cannot be read.
std::optional<RecordedRun> ReadRecordedRun(const std::string& file, std::FILE* err);
/// Before the run: false, after a line on err, when file cannot be written (its folder is missing or
/// read-only). Leaves nothing behind.
bool CheckWritable(const std::string& file, std::FILE* err, const char* doing = "record to");
/// Before the first frame: plays replay's script (when given) and starts recording (when record).
void StartInput(platform::World& world, RecordedRun* replay, bool record);
/// After the run: writes what was recorded, with start, to file atomically. False (a line on err) when it
/// cannot be written.
bool FinishRecording(platform::World& world, const std::string& file, const RecordedRun& start, std::FILE* err);
