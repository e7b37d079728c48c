// The game program. Headless where there is no display: plays a level and prints what happens and how it
// ends. In a window: starts at the home screen.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ContentCheck.h"
#include "app/GameOptions.h"
#include "app/GameTypes.h"
#include "app/HeadlessRun.h"
#include "app/InputRecording.h"
#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Window.h"

namespace {
std::filesystem::path FindContent(const char* argv0) {
    if (const char* env = std::getenv("SHOOTER_CONTENT"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::weakly_canonical(argv0, ec).parent_path();
    for (auto dir = exe; !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "content" / "project.json", ec)) return dir / "content";
        if (dir == dir.root_path()) break;
    }
    return "content";
}
}  // namespace

int main(int argc, char** argv) {
    GameOptions options;
    if (auto exit = ParseGameOptions(argc, argv, options)) return *exit;
    std::filesystem::path content =
        options.contentRoot.empty() ? FindContent(argv[0]) : std::filesystem::path(options.contentRoot);
    RegisterGameTypes();

    if (options.checkContent) return CheckContent(content, stdout) == 0 ? 0 : 1;

    platform::WorldSettings settings;
    settings.seed = options.seed;
    settings.contentRoot = content;
    platform::World world(settings);
    // The window opens before the scene loads: where it cannot, the game plays headless, level 1 first.
    std::unique_ptr<platform::Window> window;
    if (!options.headless) window = OpenGameWindow();
    if (options.level < 0) options.level = window ? 0 : 1;
    if (!world.LoadSceneNow(options.level)) {
        std::fprintf(stderr, "game: could not load the scene at build index %d\n", options.level);
        return 1;
    }
    if (!PrepareInput(world, options.replay, options.record)) return 1;
    if (!options.screenshot.empty()) {
        for (int f = 0; f < options.frames; ++f) world.Tick(1.0f / 60.0f);
        if (!SaveScreenshot(world, options.screenshot)) return 1;
        std::printf("screenshot: %s after %d frames\n", options.screenshot.c_str(), options.frames);
        return 0;
    }
    const int code = window ? RunWindowed(world, *window, options) : RunHeadless(world, options, stdout);
    if (!FinishRecording(world, options.record)) return 1;
    return code;
}
