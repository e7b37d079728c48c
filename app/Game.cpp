#include "app/Game.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/CharacterTrace.h"
#include "app/ContentCheck.h"
#include "app/GameOptions.h"
#include "app/GameTypes.h"
#include "app/HeadlessRun.h"
#include "app/InputRecording.h"
#include "app/RunReport.h"
#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "platform/display/Display.h"
#include "platform/render/Window.h"

using namespace platform;

namespace {

/// The content folder: $SHOOTER_CONTENT, else the nearest "content" folder with a project file at or
/// above the program's folder.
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

class PreferencesSaver final : public WorldSystem {
public:
    explicit PreferencesSaver(World& world) : WorldSystem(world) {}
    void OnFrameEnd() override { GetWorld().Prefs().SaveIfChanged(); }
};

/// The frames before a screenshot: a replay's recorded times, else the headless step.
void RunFramesForScreenshot(World& world, int frames, const ReplayClock& replay) {
    Display& display = world.GetSystem<Display>();
    for (long long f = 1; f <= frames; ++f) {
        if (const auto screen = replay.Screen(f)) display.SetScreenSize(screen->width, screen->height);
        world.Tick(replay.Delta(f, kHeadlessFrameSeconds));
    }
}

/// The world's part of a run: from loading the level to writing the recording.
int Play(GameOptions& options, const std::filesystem::path& content, std::optional<RecordedRun>& replay,
         Preferences& prefs, std::FILE* out, std::FILE* err);

}  // namespace

void KeepPreferencesSaved(World& world) { world.GetSystem<PreferencesSaver>(); }

int RunGame(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    GameOptions options;
    if (auto exit = ParseGameOptions(argc, argv, options, out, err)) return *exit;
    const std::filesystem::path content = options.contentRoot.empty() ? FindContent(argc > 0 ? argv[0] : "game")
                                                                      : std::filesystem::path(options.contentRoot);
    std::error_code ec;
    if (!std::filesystem::exists(content / "project.json", ec)) {
        std::fprintf(err, "game: no content: %s has no project.json%s\n", content.string().c_str(),
                     options.contentRoot.empty() ? " (give the content folder with --content DIR)" : "");
        return kExitFailed;
    }
    RegisterGameTypes();
    if (options.checkContent) return CheckContent(content, out) == 0 ? kExitOk : kExitContentFaults;

    // A replay repeats the recorded run: its level, seed and preferences, unless the command line says
    // otherwise.
    std::optional<RecordedRun> replay;
    if (!options.replay.empty()) {
        replay = ReadRecordedRun(options.replay, err);
        if (!replay) return kExitFailed;
        if (!options.levelGiven && replay->level) options.level = *replay->level;
        if (!options.seedGiven && replay->seed) options.seed = *replay->seed;
    }
    if (!options.record.empty() && !CheckWritable(options.record, err)) return kExitFailed;
    if (!options.trace.empty() && !CheckWritable(options.trace, err)) return kExitFailed;
    if (!options.report.empty() && !CheckWritable(options.report, err, "write the report to")) return kExitFailed;

    // A replay reads the preferences the recorded run started with and writes none. A headless run starts
    // from the defaults and writes none either: the options a player stored in the window (resolution,
    // window mode, quality, frame rate) resize the screen and mark the option buttons at the level's start,
    // and a door opened in one run would stand open in the next, so a stored file would make the same seed
    // end elsewhere on another machine or after another run. They outlive the world, so that what its last
    // callbacks write is saved too.
    Preferences prefs =
        replay ? Preferences::InMemory(replay->preferences.value_or(std::map<std::string, int, std::less<>>{}))
        : options.headless ? Preferences::InMemory({})
                           : Preferences(Preferences::DefaultPath());
    const int code = Play(options, content, replay, prefs, out, err);
    prefs.SaveIfChanged();
    return code;
}

namespace {

int Play(GameOptions& options, const std::filesystem::path& content, std::optional<RecordedRun>& replay,
         Preferences& prefs, std::FILE* out, std::FILE* err) {
    WorldSettings settings;
    settings.seed = options.seed;
    settings.contentRoot = content;
    World world(settings);
    world.SetPrefs(&prefs);
    if (options.touch) world.GetSystem<Display>().SetPlatformKind(PlatformKind::Mobile);
    if (!options.trace.empty() && !world.GetSystem<CharacterTrace>().Open(options.trace)) return kExitFailed;
    KeepPreferencesSaved(world);
    RunReport& report = world.GetSystem<RunReport>();

    // The window opens before the scene loads: where it cannot, the game plays headless, level 1 first.
    std::unique_ptr<Window> window;
    if (!options.headless) window = OpenGameWindow();
    if (window) AttachWindowToDisplay(world, *window, options.touch);
    if (options.level < 0) options.level = window ? 0 : 1;
    const int levels = static_cast<int>(world.SceneList().size());
    if (options.level >= levels) {
        std::fprintf(err, "game: there is no level %d: the build list has %s\n", options.level,
                     levels == 0 ? "no scenes" : ("levels 0 to " + std::to_string(levels - 1)).c_str());
        return kExitFailed;
    }
    if (!world.LoadSceneNow(options.level)) {
        std::fprintf(err, "game: could not load level %d (see the log)\n", options.level);
        return kExitFailed;
    }

    RecordedRun start;
    start.level = options.level;
    start.seed = options.seed;
    start.preferences = prefs.Values();
    StartInput(world, replay ? &*replay : nullptr, !options.record.empty());
    if (options.autoplay) world.GetSystem<Autoplay>().Start();
    const ReplayClock clock = replay ? ReplayClock(replay->script) : ReplayClock();

    int code = kExitOk;
    if (!options.screenshot.empty()) {
        const int frames = options.frames.value_or(1);
        RunFramesForScreenshot(world, frames, clock);
        if (!SaveScreenshot(world, options.screenshot)) {
            std::fprintf(err, "game: cannot write the screenshot %s (see the log)\n", options.screenshot.c_str());
            code = kExitFailed;
        } else {
            std::fprintf(out, "screenshot: %s after %d frames\n", options.screenshot.c_str(), frames);
        }
    } else {
        code = window ? RunWindowed(world, *window, options, clock, out) : RunHeadless(world, options, clock, out);
    }
    if (!FinishRecording(world, options.record, start, err)) code = kExitFailed;
    if (!options.report.empty() &&
        !RunReport::Write(report.Current(RunOutcome(world)), options.level, options.seed, options.report)) {
        std::fprintf(err, "game: cannot write the report %s\n", options.report.c_str());
        code = kExitFailed;
    }
    return code;
}

}  // namespace
