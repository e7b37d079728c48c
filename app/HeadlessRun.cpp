/*
 * Runs a world without a window, frame by frame, and prints how it goes. RunHeadless works out a
 * frame limit, ticks the world with a fixed step or a replay's recorded steps, notes each frame's
 * cost in the RunReport system and prints a status line about once per second of game time. Judge
 * reads the outcome from the world's state; the loop uses it to stop, and RunOutcome and
 * PrintRunEnd use it to name the result. The world must already be loaded and hold the Display and
 * RunReport systems.
 */
#include "app/HeadlessRun.h"

#include <chrono>
#include <cmath>
#include <string>

#include "ai/AIController.h"
#include "app/Autoplay.h"
#include "app/InputRecording.h"
#include "app/RunReport.h"
#include "character/Controller.h"
#include "level/GameManager.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/core/HeapCount.h"
#include "platform/core/World.h"
#include "platform/core/WorldHash.h"
#include "platform/display/Display.h"
#include "platform/math/Format.h"
#include "ui/UIManager.h"

using namespace platform;

namespace {

// Added to the level's own limit, so a level with mtime 120 may run for 125 seconds and the run is
// not cut off just as its timer ends.
constexpr double kGraceSeconds = 5.0;
/// Frames a lost level waits for the game manager to open the game-over menu.
constexpr int kGameOverWaitFrames = 60;

enum class Outcome { Running, Won, Lost };

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        default: return "still running";
    }
}

// A dead player is tested first, so death counts as lost even if the rules say won. After that
// onetm marks the level as decided and losegm tells which way. A world with neither object stays
// Running and ends by the frame limit.
Outcome Judge(World& world) {
    Controller* player = world.FindFirst<Controller>();
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    if (player != nullptr && player->health <= 0.0f) return Outcome::Lost;
    if (rules != nullptr && rules->onetm) return rules->losegm ? Outcome::Lost : Outcome::Won;
    return Outcome::Running;
}

// Any part may be missing from a scene: dashes stand in for absent values, and the bot and soldier
// parts are left off.
std::string StatusLine(World& world) {
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    Controller* player = world.FindFirst<Controller>();
    int chasing = 0;
    for (myenemctr* c : world.FindAll<myenemctr>())
        if (c->flwplr || c->startflw) ++chasing;
    std::string time = rules != nullptr ? rules->TimeText() : "--:--";
    std::string kills = rules != nullptr ? rules->KillText() : "-/-";
    std::string health = player != nullptr ? FormatF0(player->health) : "-";
    std::string line = "t=" + FormatF0(world.GetTime().time) + " time " + time + " kills " + kills + " health " +
                       health + " chasing " + std::to_string(chasing);
    if (const Autoplay* bot = world.FindSystem<Autoplay>(); bot != nullptr && bot->Started())
        line += std::string(" bot ") + Autoplay::ActivityName(bot->CurrentActivity());
    // Each soldier's state and attention, in scene order.
    const std::vector<AIController*> soldiers = world.FindAll<AIController>();
    if (!soldiers.empty()) {
        line += " soldiers";
        for (const AIController* s : soldiers)
            line += " " + std::string(s->StateName()) + ":" + FormatFixed(s->attentionValue, 1);
    }
    return line;
}

// The game-over menu the game manager opens for a dead character.
bool GameOverShown(World& world) {
    // Each link from the manager to the menu may be null; a break anywhere reads as "not shown".
    GameManager* manager = world.FindFirst<GameManager>();
    UIManager* ui = manager != nullptr ? manager->currentUIManager.Get() : nullptr;
    SceneObject* menu = ui != nullptr ? ui->SinglePlayerGame.SinglePlayerGameGameOver.MainObject.Get() : nullptr;
    return menu != nullptr && menu->ActiveInHierarchy();
}

}  // namespace

int RunHeadless(World& world, const GameOptions& options, const ReplayClock& replay, std::FILE* out) {
    ingamemanage* rules = world.FindFirst<ingamemanage>();
    // By default: at most the level's limit plus a grace period.
    const double limit = options.seconds ? *options.seconds
                                         : (rules != nullptr ? static_cast<double>(rules->mtime) : 0.0) + kGraceSeconds;
    const bool timedReplay = replay.Active();
    // Rounded up, so the fixed steps cover the whole limit. A replay brings its own count, and
    // --frames can only lower either number.
    long long maxFrames =
        timedReplay ? replay.Frames() : static_cast<long long>(std::ceil(limit / kHeadlessFrameSeconds));
    if (options.frames) maxFrames = std::min<long long>(maxFrames, *options.frames);
    Display& display = world.GetSystem<Display>();
    RunReport& report = world.GetSystem<RunReport>();
    report.ReserveFrames(static_cast<std::size_t>(std::max<long long>(maxFrames, 0)));

    double nextStatus = 1.0;
    std::string lastStatus;
    int waitedForMenu = 0;
    for (long long frame = 1; frame <= maxFrames && !world.QuitRequested(); ++frame) {
        // Recorded frames vary in length, so --seconds cannot be turned into a frame count for a
        // replay and is compared with the game clock instead. The small margin absorbs rounding in
        // the summed time.
        if (timedReplay && options.seconds && world.GetTime().time + 1e-9 >= *options.seconds) break;
        if (timedReplay)
            if (const auto screen = replay.Screen(frame);
                screen && (screen->width != display.Width() || screen->height != display.Height()))
                display.SetScreenSize(screen->width, screen->height);
        // Time and allocations are measured around the tick; resizing the screen before it and
        // printing the status after it stay out of the figures.
        const auto began = std::chrono::steady_clock::now();
        const long long allocationsBefore = HeapAllocations();
        world.Tick(timedReplay ? replay.Delta(frame, kHeadlessFrameSeconds) : kHeadlessFrameSeconds);
        report.NoteFrameAllocations(HeapAllocations() - allocationsBefore);
        report.NoteFrameTime(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count());
        if (world.GetTime().time + 1e-9 >= nextStatus) {
            lastStatus = StatusLine(world);
            std::fprintf(out, "%s\n", lastStatus.c_str());
            // The next whole second after the current time: a long frame from 0.9 to 3.4 prints
            // one line and sets 4, without making up for those it passed.
            nextStatus = std::floor(world.GetTime().time + 1e-9) + 1.0;
        }
        // The outcome ends the run; a lost level once its game-over menu shows (or it never comes).
        if (timedReplay) continue;
        const Outcome outcome = Judge(world);
        if (outcome == Outcome::Won) break;
        // The wait counter moves only on lost frames without the menu, so the run stops at the
        // 61st of them.
        if (outcome == Outcome::Lost && (GameOverShown(world) || ++waitedForMenu > kGameOverWaitFrames)) break;
    }
    // The closing status is printed only if it differs from the last one, which avoids the same
    // line twice when the run ends on a status frame.
    const std::string status = StatusLine(world);
    if (status != lastStatus) std::fprintf(out, "%s\n", status.c_str());
    PrintRunEnd(world, out);
    // A lost or undecided level is still a completed run, so the outcome shows in the output and
    // not in the exit status.
    return kExitOk;
}

const char* RunOutcome(World& world) { return OutcomeName(Judge(world)); }

// Ticks nothing, so the report, the outcome and the hash all describe the same final state. The
// flush pushes the lines out before the caller goes on.
void PrintRunEnd(World& world, std::FILE* out) {
    RunReport::Print(world.GetSystem<RunReport>().Current(RunOutcome(world)), out);
    std::fprintf(out, "outcome: %s\n", RunOutcome(world));
    if (GameOverShown(world)) std::fprintf(out, "menu: game over\n");
    std::fprintf(out, "hash: %s\n", HashWorldHex(world).c_str());
    std::fflush(out);
}
