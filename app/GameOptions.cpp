#include "app/GameOptions.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& out) {
    CLI::App app{"Plays the game's levels. Headless by default: prints what happens and how it ends."};
    double seconds = 0.0;
    bool headless = false;
    app.add_option("--level", out.level, "Build index of the scene to play (0 is the home screen)")
        ->check(CLI::Range(-1, 1000));
    app.add_option("--seed", out.seed, "Seed of the random generator");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Game time to run, in seconds")
                           ->check(CLI::Range(0.0, 86400.0));
    auto* headlessOpt = app.add_flag("--headless", headless, "Run without a window");
    app.add_flag("--window", out.windowRequested, "Open a window")->excludes(headlessOpt);
    app.add_option("--screenshot", out.screenshot, "Write an offscreen PNG after --frames frames");
    app.add_option("--frames", out.frames, "Frames to run before the screenshot")->check(CLI::Range(1, 1000000));
    app.add_option("--record", out.record, "Record the run's input to this file");
    app.add_option("--replay", out.replay, "Replay the input recorded in this file");
    app.add_flag("--check-content", out.checkContent, "Load every scene and template and report every fault");
    app.add_option("--content", out.contentRoot, "Content folder");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (*secondsOpt) out.seconds = seconds;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay = (display != nullptr && *display) || (wayland != nullptr && *wayland);
    // A screenshot is drawn offscreen, so it never needs the window.
    out.headless = headless || !out.screenshot.empty() || (!out.windowRequested && !hasDisplay);
    return std::nullopt;
}
