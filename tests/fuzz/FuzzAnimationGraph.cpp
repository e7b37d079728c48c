// Fuzz entry for the animation graph reader: any text as a graph file. A graph that is read only refers to
// its own states, transitions, parameters and clip slots, and a state machine playing it for a few frames,
// with every parameter set, runs normally.

#include <cstddef>
#include <cstdint>

#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Content.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzz::Check;

// Turns the fuzz bytes into JSON and then into an animation graph; text that does not parse, a
// refused graph and one without layers end the run early. CheckGraph then tests the stored indices
// against the lists they point into, before a state machine in a fresh world plays the graph, so a
// bad index shows up as a failed check first. This helper accepts 0 to count - 1, hence nothing
// for an empty list.
bool Index(int i, std::size_t count) { return i >= 0 && static_cast<std::size_t>(i) < count; }
// Here -1 means no reference: with three parameters, -1 to 2 pass while -2 and 3 fail.
bool IndexOrNone(int i, std::size_t count) { return i == -1 || Index(i, count); }

void CheckGraph(const platform::AnimationGraph& g) {
    const std::size_t parameters = g.Parameters().size();
    const std::size_t slots = g.SlotClips().size();
    // One slot index serves both lists, so they must be equally long.
    Check(g.SlotNames().size() == slots);
    for (const auto& layer : g.Layers()) {
        // A layer without states has no valid default, so its index is not examined.
        Check(layer.states.empty() || Index(layer.defaultState, layer.states.size()));
        for (const auto& state : layer.states) {
            Check(IndexOrNone(state.speedParameter, parameters));
            Check(IndexOrNone(state.motion.slot, slots));
            Check(IndexOrNone(state.motion.parameterX, parameters));
            Check(IndexOrNone(state.motion.parameterY, parameters));
            for (const auto& child : state.motion.children) Check(IndexOrNone(child.slot, slots));
            for (int t : state.transitions) Check(Index(t, layer.transitions.size()));
        }
        for (int t : layer.anyStateTransitions) Check(Index(t, layer.transitions.size()));
        for (const auto& t : layer.transitions) {
            Check(IndexOrNone(t.from, layer.states.size()));
            // Unlike the source, the target must be a real state, so a layer without states cannot
            // hold transitions.
            Check(Index(t.to, layer.states.size()));
            for (const auto& c : t.conditions) Check(Index(c.parameter, parameters));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const platform::Json j = platform::ContentLoader::Parse(fuzz::Text(data, size), "anim/fuzz.json");
    if (j.is_discarded()) return 0;
    platform::ReadContext ctx("anim/fuzz.json", nullptr);
    std::shared_ptr<const platform::AnimationGraph> graph = platform::AnimationGraph::FromJson("fuzz", j, ctx, nullptr);
    if (!graph || graph->Layers().empty()) return 0;
    CheckGraph(*graph);

    platform::World world;
    auto* machine = world.CreateObject("animated")->AddComponent<platform::AnimationStateMachine>();
    machine->SetGraph(graph);
    // Eight ticks of 0.25 s play two seconds in total.
    for (int frame = 0; frame < 8; ++frame) {
        for (const auto& p : graph->Parameters()) {
            // Values change each frame to cross thresholds from both signs: floats run from -1.0
            // to 2.5, integers from -2 to 5, and booleans start true and alternate.
            switch (p.type) {
                case platform::ParameterType::Float: machine->SetFloat(p.id, frame * 0.5f - 1.0f); break;
                case platform::ParameterType::Int: machine->SetInteger(p.id, frame - 2); break;
                case platform::ParameterType::Bool: machine->SetBool(p.id, frame % 2 == 0); break;
                case platform::ParameterType::Trigger: machine->SetTrigger(p.id); break;
            }
        }
        world.Tick(0.25f);
    }
    return 0;
}
