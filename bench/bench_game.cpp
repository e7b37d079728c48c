// The shipped levels as the headless game plays them, played by the autoplay bot: the cost of a frame and
// the heap allocations of a steady frame of level 1 (seed 7, after its first seconds), then whole runs of
// level 1 (and level 3, where the build list has it) for seeds 1 to 10 as fast as they go, with the wins and
// the frame times over all of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameOptions.h"
#include "app/GameTypes.h"
#include "app/HeadlessRun.h"
#include "app/InputRecording.h"
#include "app/RunReport.h"
#include "bench/AllocationCounter.h"
#include "bench/CounterReporter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

constexpr int kSettleFrames = 120;
constexpr int kSeeds = 10;
/// The level the soldiers' zone is cleared in, by build index.
constexpr int kSoldierLevel = 3;

std::unique_ptr<World> LoadLevel(int level, std::uint64_t seed) {
    WorldSettings settings;
    settings.seed = seed;
    settings.contentRoot = SHOOTER_SOURCE_DIR "/content";
    auto world = std::make_unique<World>(settings);
    if (!world->LoadSceneNow(level)) {
        std::fprintf(stderr, "bench_game: level %d did not load\n", level);
        std::exit(1);
    }
    StartInput(*world, nullptr, false);
    world->GetSystem<Autoplay>().Start();
    return world;
}

std::unique_ptr<World> SettledLevelOne() {
    std::unique_ptr<World> world = LoadLevel(1, 7);
    for (int i = 0; i < kSettleFrames; ++i) world->Tick(kHeadlessFrameSeconds);
    return world;
}

void BM_GameFrame(benchmark::State& state) {
    std::unique_ptr<World> world = SettledLevelOne();
    // Once the run is decided the level keeps running, as the headless game's frames would.
    for (auto _ : state) world->Tick(kHeadlessFrameSeconds);
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

double AllocationsPerFrame() {
    std::unique_ptr<World> world = SettledLevelOne();
    return bench::AllocationsPerFrame(300, [&] { world->Tick(kHeadlessFrameSeconds); });
}

struct Runs {
    int wins = 0;
    int played = 0;
    std::vector<std::int64_t> frameNs;
};

/// Whole runs of a level for seeds 1 to kSeeds, each to its outcome (or the level's limit).
Runs PlaySeeds(int level) {
    Runs runs;
    std::FILE* quiet = std::fopen("/dev/null", "w");
    for (int seed = 1; seed <= kSeeds; ++seed) {
        std::unique_ptr<World> world = LoadLevel(level, static_cast<std::uint64_t>(seed));
        GameOptions options;
        options.level = level;
        options.seed = static_cast<std::uint64_t>(seed);
        RunHeadless(*world, options, ReplayClock(), quiet != nullptr ? quiet : stderr);
        const RunReport::Numbers n = world->GetSystem<RunReport>().Current(RunOutcome(*world));
        std::printf("bench_game: level %d seed %d: %s at %.1f s, kills %d/%d, accuracy %.2f, damage taken %.0f\n",
                    level, seed, n.outcome.c_str(), n.time, n.kills, n.enemies, n.accuracy, n.damageTaken);
        ++runs.played;
        if (n.outcome == "won") ++runs.wins;
        const auto& times = world->GetSystem<RunReport>().FrameTimes();
        runs.frameNs.insert(runs.frameNs.end(), times.begin(), times.end());
    }
    if (quiet != nullptr) std::fclose(quiet);
    return runs;
}

std::int64_t Percentile(std::vector<std::int64_t> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    return v[rank];
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    Log::SetMinimumLevel(LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    bench::CounterReporter reporter("us_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double allocations = AllocationsPerFrame();

    Runs one = PlaySeeds(1);
    Runs three;
    {
        WorldSettings settings;
        settings.contentRoot = SHOOTER_SOURCE_DIR "/content";
        World probe(settings);
        if (static_cast<int>(probe.SceneList().size()) > kSoldierLevel) three = PlaySeeds(kSoldierLevel);
    }
    std::vector<std::int64_t> all = one.frameNs;
    all.insert(all.end(), three.frameNs.begin(), three.frameNs.end());
    std::printf(
        "game: level_1_us_per_frame=%.1f wins_level1=%d/%d wins_level3=%d/%d frame_ns_median=%lld "
        "frame_ns_p99=%lld allocations_per_frame=%g\n",
        reporter.Value(), one.wins, one.played, three.wins, three.played, static_cast<long long>(Percentile(all, 0.5)),
        static_cast<long long>(Percentile(all, 0.99)), allocations);
    return 0;
}
