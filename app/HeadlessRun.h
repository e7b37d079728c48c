#pragma once
// Plays a level without a window as fast as the machine allows, printing a status line every second of game
// time and the outcome with a state hash at the end.

#include <cstdio>

#include "app/GameOptions.h"

namespace platform {
class World;
}
class ReplayClock;

/// The frame length of headless runs and of replays without recorded frame times. [Units: s]
inline constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

/// Runs the world that has its level loaded; returns the exit code. It ends once the level is won, or lost
/// and the game-over menu shows; at options.seconds of game time or options.frames frames (caps); and by
/// default at the level's time limit plus a grace period. A replay with recorded frame times runs exactly
/// the recorded frames instead (within the caps), so that it ends where the recorded run ended.
int RunHeadless(platform::World& world, const GameOptions& options, const ReplayClock& replay, std::FILE* out);

/// How the level stands: "won", "lost" or "still running".
const char* RunOutcome(platform::World& world);

/// The end of a run: the run's report (RunReport), the outcome ("won", "lost", "still running"), "menu: game
/// over" when that menu shows, and the state hash.
void PrintRunEnd(platform::World& world, std::FILE* out);
