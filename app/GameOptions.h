#pragma once
// The game program's command line.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

/// What the program's exit status means (listed in --help and the README).
enum ExitCode : int {
    kExitOk = 0,             ///< the run ended (whatever its outcome), help was shown, or the content is clean
    kExitContentFaults = 1,  ///< --check-content found faults
    kExitUsage = 2,          ///< the command line was refused
    kExitFailed = 3,         ///< no content or no such level, an unreadable replay, or a file that could not be
                             ///< written (recording, screenshot, trace, report)
};

struct GameOptions {
    int level = -1;                 ///< build index to play; -1: level 1 headless, the home screen in a window
    bool levelGiven = false;        ///< --level was on the command line
    std::uint64_t seed = 1;         ///< seed of the world's random generator
    bool seedGiven = false;         ///< --seed was on the command line
    std::optional<double> seconds;  ///< most game time to run; headless runs end earlier once the outcome is
                                    ///< settled, windows when they are closed
    std::optional<int> frames;      ///< most frames to run (the frames before a screenshot: 1 by default)
    bool headless = true;           ///< no window: --headless, a screenshot, or no display without --window
    bool windowRequested = false;   ///< --window given
    bool touch = false;         ///< --touch: the phone's layout and touch controls; in a window the mouse is a finger
    std::string screenshot;     ///< offscreen PNG to write after the frames
    std::string record;         ///< write the run's input script here
    std::string replay;         ///< play this input script
    std::string trace;          ///< write the player characters' frames here (JSON lines)
    std::string report;         ///< write the run's report here (JSON)
    bool checkContent = false;  ///< load every scene and template, report every fault, exit
    bool autoplay = false;      ///< the game plays itself through a virtual gamepad: --autoplay, or by
                                ///< default headless without --replay or --idle
    bool idle = false;          ///< --idle: nothing drives the player (headless, it stands)
    std::string contentRoot;    ///< content folder; found next to the program when empty
};

/// Parses argv; returns an exit code when the program should stop at once (help, bad arguments). Help goes
/// to out, complaints to err.
std::optional<int> ParseGameOptions(int argc, const char* const* argv, GameOptions& out, std::FILE* outFile,
                                    std::FILE* errFile);
