#pragma once
// The game program's command line.

#include <cstdint>
#include <optional>
#include <string>

struct GameOptions {
    int level = -1;                ///< build index to play; -1: level 1 headless, the home screen in a window
    std::uint64_t seed = 1;        ///< seed of the world's random generator
    std::optional<double> seconds; ///< game time to run; by default until the outcome is settled (headless)
                                   ///< or until the window closes
    bool headless = true;          ///< no window: --headless, a screenshot, or no display without --window
    bool windowRequested = false;  ///< --window given
    std::string screenshot;        ///< offscreen PNG to write after `frames` frames
    int frames = 1;                ///< frames before the screenshot
    std::string record;            ///< write the run's input script here
    std::string replay;            ///< play this input script
    bool checkContent = false;     ///< load every scene and template, report every fault, exit
    std::string contentRoot;       ///< content folder; found next to the program when empty
};

/// Parses argv; returns an exit code when the program should stop at once (help, bad arguments).
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& out);
