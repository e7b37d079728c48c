#pragma once
// Plays a level without a window as fast as the machine allows, printing a status line every second of game
// time and the outcome with a state hash at the end.

#include <cstdio>

#include "app/GameOptions.h"

namespace platform {
class World;
}

/// Runs the world that has its level loaded; returns the exit code.
int RunHeadless(platform::World& world, const GameOptions& options, std::FILE* out);
