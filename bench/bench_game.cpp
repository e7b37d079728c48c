// The shipped level 1 as the headless game plays it (seed 7, no input): the cost of a frame and the heap
// allocations of a steady frame, after the level's first seconds.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/GameTypes.h"
#include "app/HeadlessRun.h"
#include "app/InputRecording.h"
#include "bench/AllocationCounter.h"
#include "bench/CounterReporter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;

namespace {

constexpr int kSettleFrames = 120;

std::unique_ptr<World> LoadLevel() {
    WorldSettings settings;
    settings.seed = 7;
    settings.contentRoot = SHOOTER_SOURCE_DIR "/content";
    auto world = std::make_unique<World>(settings);
    if (!world->LoadSceneNow(1)) {
        std::fprintf(stderr, "bench_game: level 1 did not load\n");
        std::exit(1);
    }
    StartInput(*world, nullptr, false);
    for (int i = 0; i < kSettleFrames; ++i) world->Tick(kHeadlessFrameSeconds);
    return world;
}

void BM_GameFrame(benchmark::State& state) {
    std::unique_ptr<World> world = LoadLevel();
    // The player stands unattended and may lose; the level keeps running, as the headless game does.
    for (auto _ : state) world->Tick(kHeadlessFrameSeconds);
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

double AllocationsPerFrame() {
    std::unique_ptr<World> world = LoadLevel();
    return bench::AllocationsPerFrame(300, [&] { world->Tick(kHeadlessFrameSeconds); });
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
    std::printf("game: level_1_us_per_frame=%.1f allocations_per_frame=%g\n", reporter.Value(), allocations);
    return 0;
}
