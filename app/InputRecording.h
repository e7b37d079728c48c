#pragma once
// Recording and replaying the input of a run, in the input system's scripted form (JSON).

#include <string>

namespace platform {
class World;
}

/// Before the first frame: plays the script in replayFile (when given) and starts recording (when recordFile
/// is given). False (with a message) when the replay file cannot be read.
bool PrepareInput(platform::World& world, const std::string& replayFile, const std::string& recordFile);
/// After the run: writes what was recorded to recordFile (when given). False when it cannot be written.
bool FinishRecording(platform::World& world, const std::string& recordFile);
