#pragma once
// The game program from its command line to its exit status, shared by main and the tests.

#include <cstdio>

namespace platform {
class World;
}

/// Runs the program with argv; its report goes to out, complaints to err. Returns the exit status (see
/// ExitCode in GameOptions.h).
int RunGame(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

/// Saves the world's preferences at the end of every frame in which they changed (see
/// Preferences::SaveIfChanged).
void KeepPreferencesSaved(platform::World& world);
