// The game program. Headless by default: plays the chosen scene and prints what happens.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {
std::filesystem::path FindContent(const char* argv0) {
    if (const char* env = std::getenv("SHOOTER_CONTENT"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::weakly_canonical(argv0, ec).parent_path();
    for (auto dir = exe; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "content" / "project.json", ec)) return dir / "content";
    }
    return "content";
}
}  // namespace

int main(int argc, char** argv) {
    int level = 0;
    double seconds = 5.0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    platform::WorldSettings settings;
    settings.contentRoot = FindContent(argv[0]);
    platform::World world(settings);
    if (!world.LoadSceneNow(level)) {
        std::fprintf(stderr, "could not load scene %d\n", level);
        return 1;
    }
    const float dt = 1.0f / 60.0f;
    long frames = static_cast<long>(seconds / dt);
    for (long f = 0; f < frames && !world.QuitRequested(); ++f) world.Tick(dt);
    std::printf("scene %d ran %ld frames, %zu objects\n", level, frames, world.ObjectCount());
    return 0;
}
