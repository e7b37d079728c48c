#pragma once
// Renders a world offscreen to a PNG file (works without a display).

#include <string>

namespace platform {
class World;
}

/// Draws the world's current frame at width x height and writes it to path; false (logged) on failure.
bool SaveScreenshot(platform::World& world, const std::string& path, int width = 960, int height = 540);
