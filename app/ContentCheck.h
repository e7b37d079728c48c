#pragma once
// Loads every scene of the build list and every template and settings file of the content folder, and
// reports every fault found.

#include <cstdio>
#include <filesystem>

/// Returns the number of faults (0 when the content is clean).
int CheckContent(const std::filesystem::path& contentRoot, std::FILE* out);
