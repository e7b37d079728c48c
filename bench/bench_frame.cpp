// Frame loop cost with many components updating.

#include <benchmark/benchmark.h>

#include "bench/CounterReporter.h"

#include <cstdio>

#include "platform/core/World.h"

namespace {

// Ticks a world of 10000 objects, each with one component that does a single addition per update,
// so the time is mostly the frame loop's own overhead. The reporter picks up the counter, and main
// prints it after the runs.
class Spinner final : public platform::Component {
    PLATFORM_COMPONENT(Spinner)
    float angle = 0.0f;
    void OnUpdate() override { angle += GetWorld().DeltaTime() * 90.0f; }
};

void BM_FrameWithComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    platform::World world;
    for (int i = 0; i < count; ++i) world.CreateObject("spinner")->AddComponent<Spinner>();
    world.Tick(1.0f / 60.0f);  // first frame runs the starts
    for (auto _ : state) world.Tick(1.0f / 60.0f);
    // Rate plus invert turns the total of component updates into seconds per update: 10000
    // components in a 50 us frame give 5e-9, which main prints as 5.00.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CounterReporter reporter("ns_per_component");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("frame: ns_per_component=%.2f\n", reporter.Value("10000") * 1e9);
    return 0;
}
