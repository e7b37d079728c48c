// Frame loop cost with many components updating.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/core/World.h"

namespace {

class Spinner final : public platform::Component {
    PLATFORM_COMPONENT(Spinner)
    float angle = 0.0f;
    void OnUpdate() override { angle += GetWorld().DeltaTime() * 90.0f; }
};

double g_nsPerComponent = 0.0;

void BM_FrameWithComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    platform::World world;
    for (int i = 0; i < count; ++i) world.CreateObject("spinner")->AddComponent<Spinner>();
    world.Tick(1.0f / 60.0f);  // first frame runs the starts
    for (auto _ : state) world.Tick(1.0f / 60.0f);
    double ns = state.iterations() > 0 ? 0.0 : 0.0;
    (void)ns;
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Measure once more by hand for the summary line, so it is the same figure on every run.
    class Reporter : public benchmark::ConsoleReporter {
    public:
        Reporter() : ConsoleReporter(OO_Tabular) {}
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const auto& r : runs) {
                auto it = r.counters.find("ns_per_component");
                if (it != r.counters.end()) g_nsPerComponent = it->second.value * 1e9;
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("frame: ns_per_component=%.2f\n", g_nsPerComponent);
    return 0;
}
