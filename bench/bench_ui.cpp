// UI hot paths: the per-frame layout pass, a pointer hit test, and a frame with the mouse moving over a
// HUD-sized layout (about 400 elements in nested panels with layout groups).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UILayoutGroup.h"

using namespace platform;

namespace {

// Builds a nested HUD in a world of its own and times three things on it: the layout pass, a
// pointer query and a whole frame with mouse input. Every benchmark constructs a fresh scene,
// whose constructor ends with one tick, so measuring starts after a first frame has run. The
// timings pass through counters to the reporter in main, which stores them in a global map for the
// summary line. Finally main asks what lies under a fixed point, so that a speed-up that changes
// the result shows.
struct HudScene {
    World world;
    UIEvents* events = nullptr;
    int clicks = 0;

    HudScene() {
        auto& input = world.GetSystem<InputSystem>();
        input.Scripted().PushStandardDevices();
        events = world.CreateObject("EventSystem")->AddComponent<UIEvents>();
        auto* canvas = world.CreateObject("HUD")->AddComponent<UICanvas>();
        canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1280, 720};
        // 8 panels x 4 rows x 12 buttons, each button with a label.
        for (int p = 0; p < 8; ++p) {
            SceneObject* panel = world.CreateObject("Panel", &canvas->Owner().GetTransform());
            auto* pr = panel->AddComponent<UIRect>();
            // Panels split the width into eighths at full height: panel 2 spans 0.25 to 0.375.
            pr->SetAnchors({p / 8.0f, 0.0f}, {(p + 1) / 8.0f, 1.0f});
            pr->SetSizeDelta({-4, -4});
            panel->AddComponent<UIImage>();
            panel->AddComponent<UIVerticalLayout>()->controlChildWidth = true;
            for (int r = 0; r < 4; ++r) {
                SceneObject* row = world.CreateObject("Row", &panel->GetTransform());
                row->AddComponent<UIRect>()->SetSizeDelta({100, 150});
                row->AddComponent<UIGridLayout>()->cellSize = {50, 30};
                for (int b = 0; b < 12; ++b) {
                    SceneObject* button = world.CreateObject("Button", &row->GetTransform());
                    button->AddComponent<UIImage>();
                    // The listener captures this, so the scene must stay at the address where it
                    // was built. All 384 buttons share the one counter.
                    button->AddComponent<UIButton>()->OnClick().AddListener([this] { ++clicks; });
                    SceneObject* label = world.CreateObject("Label", &button->GetTransform());
                    label->AddComponent<UIRect>()->SetAnchors({0, 0}, {1, 1});
                    // Labels cover their whole button, so they are taken out of pointer tests and
                    // the button's image can be found instead.
                    label->AddComponent<UIText>()->raycastTarget = false;
                }
            }
        }
        world.Tick(1.0f / 60.0f);
    }
};

std::map<std::string, double> g_ns;

void Record(benchmark::State& state, const char* name) {
    // Inverting the rate gives seconds per iteration; the reporter in main converts that to
    // nanoseconds.
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LayoutPass(benchmark::State& state) {
    HudScene scene;
    // Nothing changes between iterations, so this is the cost of the pass over an unchanged
    // layout.
    for (auto _ : state) scene.world.GetSystem<UISystem>().UpdateCanvases();
    Record(state, "layout_pass");
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
    HudScene scene;
    float x = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        // Sweeps the pointer in steps of 37 so that queries land on different elements and in
        // gaps. It reaches 52 * 37 = 1924, then returns to 0.
        x = x > 1900 ? 0 : x + 37;
        hits += scene.events->IsPointOverUI({x, 540}) ? 1 : 0;
    }
    // Using the count keeps the compiler from dropping the queries as dead code.
    benchmark::DoNotOptimize(hits);
    Record(state, "hit_test");
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMouse(benchmark::State& state) {
    HudScene scene;
    auto& script = scene.world.GetSystem<InputSystem>().Scripted();
    float x = 0;
    for (auto _ : state) {
        x = x > 1900 ? 0 : x + 37;
        // One move event is queued before each tick, so every frame has pointer motion to handle.
        script.Push(InputEvent::MouseMoveTo(InputScript::kMouse, {x, 300}, {37, 0}));
        scene.world.Tick(1.0f / 60.0f);
    }
    Record(state, "frame");
}
BENCHMARK(BM_FrameWithMouse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    class Reporter : public benchmark::ConsoleReporter {
    public:
        Reporter() : ConsoleReporter(OO_Tabular) {}
        void ReportRuns(const std::vector<Run>& runs) override {
            // A later run overwrites an earlier one with the same counter, so the map ends up with
            // the last value reported.
            for (const auto& r : runs)
                for (const char* name : {"layout_pass", "hit_test", "frame"})
                    if (auto it = r.counters.find(name); it != r.counters.end()) g_ns[name] = it->second.value * 1e9;
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A check that a faster run still hits the same thing: the element under a fixed point.
    HudScene scene;
    // Uses a fresh scene, so the answer does not depend on which benchmarks ran or where they left
    // the mouse.
    UIGraphic* hit = scene.events->Raycast({333, 400});
    // Stored values are nanoseconds, divided by 1000 for microseconds. A benchmark that was
    // filtered out prints 0.00, because looking up a missing name in the map creates a zero.
    std::printf("ui: layout_pass_us=%.2f hit_test_us=%.2f frame_us=%.2f hit=%s\n", g_ns["layout_pass"] / 1000.0,
                g_ns["hit_test"] / 1000.0, g_ns["frame"] / 1000.0, hit ? hit->Owner().Name().c_str() : "none");
    return 0;
}
