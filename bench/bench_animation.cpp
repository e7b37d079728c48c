// Animation frame cost: 100 characters, each with a three-layer state machine, about 25 parameter writes
// and 30 state tests per frame from gameplay, then the animation pass. Then 100 humanoid players: the
// shipped player graph (4 layers, the upper ones masked to the arms and playing weapon clips) and clips with
// bone tracks on the shipped template's 21-bone skeleton. Counts heap allocations per frame (none are
// allowed on this path).

// GCC pairs the replaced operators below with their malloc/free bodies after inlining and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include "bench/CounterReporter.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Json.h"
#include "platform/core/World.h"

#include "bench/AllocationCounter.h"

namespace {

using namespace platform;

constexpr int kCharacters = 100;
constexpr float kFrame = 1.0f / 60.0f;

// The order matters, because the frames below write these by index range. Move is at 0 and is
// written by its own id; Attack is at 6, and the humanoid frame writes only 4 to 12 (OnFloor to
// Left).
const char* const kBools[] = {"Move",    "Sprint",   "Crouch", "Jump",           "OnFloor",
                              "Aim",     "Attack",   "Pause",  "HasWeaponTaken", "CanWalkWithWeapon",
                              "Forward", "Backward", "Left",   "Right",          "TPS",
                              "FPS",     "TDS",      "Reload"};
// The last two share their names with the foot curves that Clip writes, and the frames' plain
// write loop stops before them.
const char* const kFloats[] = {"Horizontal",    "Vertical",      "Angle",     "CameraAngle",
                               "Speed Devider", "FallingHeight", "RightFoot", "LeftFoot"};
// The names tested on the base layer. MakeGraph also makes one state of each and replaces the one
// at index 1, so Walk_Forward has to stay second.
const char* const kStates[] = {"Main Idle",       "Walk_Forward",        "Walk_Forward_Start", "Walk_Start_90_L",
                               "Walk_Start_90_R", "Run_Forward",         "Run_Start",          "Run_Start_90_L",
                               "Run_Start_90_R",  "Falling Loop",        "Grenade_Throw",      "Melee",
                               "Crouch Melee",    "Crouch_Walk_Forward", "Crouch_Idle",        "Crouch_Aim_Idle",
                               "Jumple_Idle",     "Jump_Land_Hard"};

/// Gameplay's 30 state tests of a frame: 18 on the base layer, 6 on each of two upper layers.
int TestStates(const AnimationStateMachine& m, int attackLayer, int takeLayer) {
    // The hits are summed and handed back so that the tests have a result the caller can keep
    // alive. With the base layer in Main Idle and both upper layers in Idle the sum is 1 + 3 + 3 =
    // 7, as each upper layer is asked for Idle in three of its six tests.
    int matches = 0;
    for (int i = 0; i < 18; ++i) matches += m.CurrentState(0).IsName(kStates[i]);
    for (int i = 0; i < 6; ++i) matches += m.CurrentState(attackLayer).IsName(i % 2 ? "Idle" : "Attack");
    for (int i = 0; i < 6; ++i) matches += m.CurrentState(takeLayer).IsName(i % 2 ? "Idle" : "Take Weapon");
    return matches;
}

// A looping clip as the graph reader takes it. The root moves metres along z over length seconds,
// so 3.2 m in 0.8 s is a run of 4 m/s. A step event lies at half the length, also in a clip that
// does not move.
Json Clip(float length, float metres, bool curves) {
    Json c = {{"length", length},
              {"loop", true},
              {"rootMotion",
               Json::array({{{"time", 0}, {"position", {0, 0, 0}}}, {{"time", length}, {"position", {0, 0, metres}}}})},
              {"events", Json::array({{{"method", "PlayStepSound"}, {"argument", 0.5}, {"time", length * 0.5f}}})}};
    // RightFoot rises to 1 at mid-clip and falls again; LeftFoot falls from 1 to 0 and starts at 1
    // again on the next loop. The key pairs stay JSON arrays because they begin with a number; a
    // list of pairs that each begin with a string would become an object.
    if (curves)
        c["curves"] = Json::array({{{"name", "RightFoot"}, {"keys", {{0, 0}, {length / 2, 1}, {length, 0}}}},
                                   {{"name", "LeftFoot"}, {"keys", {{0, 1}, {length, 0}}}}});
    return c;
}

/// A character graph of the size the game's player uses: 26 parameters, 3 layers, 18 base states.
std::shared_ptr<const AnimationGraph> MakeGraph() {
    Json g;
    Json params = Json::array();
    for (const char* b : kBools) params.push_back({{"name", b}, {"type", "bool"}});
    for (const char* f : kFloats) params.push_back({{"name", f}, {"type", "float"}});
    g["parameters"] = params;
    // Each pair begins with a string, so this becomes an object keyed by clip name. The states
    // below refer to clips by these keys.
    g["clips"] = {{"Idle", Clip(2.0f, 0.0f, false)}, {"Walk", Clip(1.0f, 1.5f, true)}, {"Run", Clip(0.8f, 3.2f, true)}};
    Json base = {{"name", "Base"}, {"ik", true}, {"defaultState", "Main Idle"}};
    Json states = Json::array();
    // Every state first plays Idle. The walk is then put over index 1 under the same name, since
    // the transitions find it by that name.
    for (const char* s : kStates) states.push_back({{"name", s}, {"clip", "Idle"}});
    states[1] = {{"name", "Walk_Forward"},
                 {"blend",
                  {{"type", "2d"},
                   {"parameter", "Horizontal"},
                   {"parameterY", "Vertical"},
                   {"children", Json::array({{{"clip", "Idle"}, {"position", {0, 0}}},
                                             {{"clip", "Walk"}, {"position", {0, 1}}},
                                             {{"clip", "Run"}, {"position", {0, 2}}},
                                             {{"clip", "Walk"}, {"position", {1, 0}}},
                                             {{"clip", "Walk"}, {"position", {-1, 0}}}})}}}};
    base["states"] = states;
    // Only Main Idle, Walk_Forward and Jumple_Idle can be reached: the first is the default state
    // and the other two have transitions leading in. The remaining fifteen give the graph its size
    // and the name tests something to miss. The jump leaves by exit time alone, so it ends
    // although Jump is true for a single frame.
    base["transitions"] =
        Json::array({{{"from", "Main Idle"},
                      {"to", "Walk_Forward"},
                      {"duration", 0.2},
                      {"conditions", Json::array({{{"parameter", "Move"}, {"mode", "true"}}})}},
                     {{"from", "Walk_Forward"},
                      {"to", "Main Idle"},
                      {"duration", 0.2},
                      {"conditions", Json::array({{{"parameter", "Move"}, {"mode", "false"}}})}},
                     {{"from", "any"},
                      {"to", "Jumple_Idle"},
                      {"duration", 0.1},
                      {"conditions", Json::array({{{"parameter", "Jump"}, {"mode", "true"}}})}},
                     {{"from", "Jumple_Idle"}, {"to", "Main Idle"}, {"exitTime", 0.9}, {"duration", 0.1}}});
    // Attack is entered on the Attack bool and left by exit time without a condition, so one frame
    // of the bool is enough for a whole swing and the way back.
    Json upper = {
        {"name", "Upper"},
        {"weight", 1.0},
        {"states", Json::array({{{"name", "Idle"}, {"clip", "Idle"}}, {{"name", "Attack"}, {"clip", "Walk"}}})},
        {"transitions", Json::array({{{"from", "Idle"},
                                      {"to", "Attack"},
                                      {"duration", 0.1},
                                      {"conditions", Json::array({{{"parameter", "Attack"}, {"mode", "true"}}})}},
                                     {{"from", "Attack"}, {"to", "Idle"}, {"exitTime", 0.95}, {"duration", 0.05}}})}};
    // This layer has no transitions, so the graph never moves it by itself; it adds a half-weight
    // layer to blend and a second one with ik set.
    Json hands = {
        {"name", "Hands"},
        {"weight", 0.5},
        {"ik", true},
        {"states", Json::array({{{"name", "Idle"}, {"clip", "Idle"}}, {{"name", "Take Weapon"}, {"clip", "Run"}}})}};
    // The position in this array is the layer number: Scene::Frame passes 1 for the attack layer
    // and 2 for the weapon layer to TestStates. Reordering the layers means changing that call
    // too.
    g["layers"] = Json::array({base, upper, hands});
    ReadContext ctx("bench graph", nullptr);
    return AnimationGraph::FromJson("BenchCharacter", g, ctx, nullptr);
}

// The gameplay end of the animation callbacks: clip events reach it by method name, and OnIK moves
// a foot goal. It must sit on the same object as the state machine, because OnIK uses the result
// of GetComponent without a null check.
class Feet final : public Component {
    PLATFORM_COMPONENT(Feet)
    float volume = 0.0f;
    int layers = 0;
    void PlayStepSound(float v) { volume += v; }
    // The left foot's goal is lifted 5 cm from where the machine reports it, with the LeftFoot
    // parameter as weight: 1 pulls the foot fully to the goal, 0 leaves the animated pose. The
    // layer number passed in is ignored, so each call does the same work.
    void OnIK(int) override {
        ++layers;
        auto* m = GetComponent<AnimationStateMachine>();
        m->SetIKPosition(IKGoal::LeftFoot, m->GetIKPosition(IKGoal::LeftFoot) + Vec3(0.0f, 0.05f, 0.0f));
        m->SetIKPositionWeight(IKGoal::LeftFoot, m->GetFloat("LeftFoot"));
    }
    // The string must equal the "method" that Clip writes into its events; they are tied by name
    // only, so the compiler does not notice when one of them is renamed.
    static void Describe(auto& f) { f.Method("PlayStepSound", &Feet::PlayStepSound); }
};

// The world and its characters, with a deterministic play pattern driven by the frame number
// alone, so that two runs do the same work. The machine pointers do not own anything and are good
// only as long as world lives.
struct Scene {
    World world;
    std::vector<AnimationStateMachine*> machines;
    long long frame = 0;
    int matches = 0;

    // One graph is built and shared by all the characters; what differs between them is their
    // position and their index, which shifts their play pattern in Frame.
    Scene() {
        auto graph = MakeGraph();
        for (int i = 0; i < kCharacters; ++i) {
            SceneObject* o = world.CreateObject("Character " + std::to_string(i));
            o->GetTransform().SetPosition({static_cast<float>(i), 0.0f, 0.0f});
            // A leg for the foot IK: hips, thigh, shin, foot.
            Transform* hips = &world.CreateObject("Hips", &o->GetTransform())->GetTransform();
            hips->SetLocalPosition({0.0f, 1.0f, 0.0f});
            Transform* thigh = &world.CreateObject("LeftUpperLeg", hips)->GetTransform();
            thigh->SetLocalPosition({-0.1f, -0.05f, 0.0f});
            Transform* shin = &world.CreateObject("LeftLowerLeg", thigh)->GetTransform();
            // The knee stands 3 cm in front of the line from hip to ankle, so the leg is already
            // slightly bent and has a side to bend to when the foot is lifted.
            shin->SetLocalPosition({0.0f, -0.45f, 0.03f});
            // Adding up the offsets, the foot rests at (-0.1, 0.05, 0) from the character: 1.0 -
            // 0.05 - 0.45 - 0.45 is 5 cm above the ground.
            world.CreateObject("LeftFoot", shin)->GetTransform().SetLocalPosition({0.0f, -0.45f, -0.03f});
            auto* m = o->AddComponent<AnimationStateMachine>();
            m->SetGraph(graph);
            o->AddComponent<Feet>();
            machines.push_back(m);
        }
        // These frames also advance the frame counter, so measured play begins at frame 11.
        // Without them the first-use allocations would be counted by AllocationsPerFrame.
        for (int i = 0; i < 10; ++i) Frame();  // bind, warm the caches
    }

    /// One frame of gameplay writes and tests, then the animation pass.
    void Frame() {
        // The ids come from the names alone, at compile time and without a graph. The other
        // parameters are written by string, so a frame exercises both ways of naming one.
        static constexpr int kMove = AnimationStateMachine::ParameterId("Move");
        static constexpr int kHorizontal = AnimationStateMachine::ParameterId("Horizontal");
        static constexpr int kVertical = AnimationStateMachine::ParameterId("Vertical");
        ++frame;
        for (std::size_t c = 0; c < machines.size(); ++c) {
            AnimationStateMachine* m = machines[c];
            // Integer division makes a step of 90 frames (1.5 s), and each character is idle for
            // one step in three. At frame 10 character 0 is idle (0 % 3) and character 1 moves; at
            // frame 90 character 0 starts and character 2 stops (3 % 3). About a third of the
            // crowd is idle at any time.
            const bool moving = ((frame / 90 + static_cast<long long>(c)) % 3) != 0;
            // 25 writes: 4 damped floats, 4 plain floats, 17 bools
            m->SetBool(kMove, moving);
            // The damped form takes the target, the damping time and the frame's length, so the
            // value glides to its target over several frames. The moving target (0.3, 1.0) is not
            // on any blend child's position, so no single clip matches it.
            m->SetFloat(kHorizontal, moving ? 0.3f : 0.0f, 0.1f, kFrame);
            m->SetFloat(kVertical, moving ? 1.0f : 0.0f, 0.1f, kFrame);
            m->SetFloat("Angle", 10.0f, 0.2f, kFrame);
            m->SetFloat("CameraAngle", 5.0f, 0.2f, kFrame);
            // Angle and CameraAngle are written again here, undamped, and end the frame at 2 and
            // 3. Starting at index 2 leaves the damped Horizontal and Vertical alone.
            for (int i = 2; i < 6; ++i) m->SetFloat(kFloats[i], static_cast<float>(i));
            // Each bool is true for one frame in 97, shifted by its index and the character's:
            // Attack (index 6) comes on for character 0 at frame 91 and for character 1 at frame
            // 90. With 100 characters every one of these bools is true on one or two of them in
            // each frame, so jumps and attacks start all the time instead of in one burst.
            for (int i = 1; i < 18; ++i) m->SetBool(kBools[i], ((frame + i + static_cast<long long>(c)) % 97) == 0);
            // 30 state tests
            matches += TestStates(*m, 1, 2);
        }
        // The pass is called directly instead of through the world's tick, so no other system's
        // work is in the time. It comes after every character's writes, which it is to act on.
        world.GetSystem<AnimationSystem>().OnAnimationPass(kFrame);
    }
};

// The scene is built before the loop, so its set-up and warm-up frames are not timed.
void BM_AnimationFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.Frame();
    benchmark::DoNotOptimize(scene.matches);
    // Characters per second, inverted, which gives seconds per character despite the name; main
    // scales it to nanoseconds. For example, 1000 iterations in 0.05 s are 100,000 characters, or
    // 2,000,000 per second, which inverts to 5e-7 s and prints as 500.
    state.counters["ns_per_character"] =
        benchmark::Counter(static_cast<double>(kCharacters) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// There is no argument here, so the reporter files this run under the empty string, apart from the
// humanoid runs "0" and "1".
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

/// Heap allocations per frame over a few seconds of play (transitions, events and IK included).
template <class S>
double AllocationsPerFrame() {
    // S needs a default constructor that warms itself up and a Frame method. It is built before
    // the first reading and destroyed after the second, so neither is counted.
    S scene;
    // Ten seconds at 60 frames per second, enough for each humanoid to go through all five of its
    // phases.
    constexpr int kFrames = 600;
    long long before = bench::AllocationCount();
    for (int i = 0; i < kFrames; ++i) scene.Frame();
    long long after = bench::AllocationCount();
    // Divided as a double so that rare allocations still show: 6 in 600 frames give 0.01, not 0.
    return static_cast<double>(after - before) / kFrames;
}

// ---- Humanoid players on the shipped content ----

void AddBones(World& world, const Json& node, Transform& parent) {
    // Makes the node's object, then its children below it, so each position is taken relative to
    // the parent bone. Every node must have name, position (three numbers) and children, because
    // operator[] on a const Json has no defined result for a missing key.
    SceneObject* o = world.CreateObject(node["name"].get<std::string>(), &parent);
    const Json& p = node["position"];
    o->GetTransform().SetLocalPosition({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    for (const Json& child : node["children"]) AddBones(world, child, o->GetTransform());
}

struct HumanoidScene {
    World world;
    std::vector<AnimationStateMachine*> machines;
    long long frame = 0;
    int matches = 0;

    // Static because it runs in the constructor's initializer list, where world does not exist
    // yet.
    static WorldSettings Settings() {
        WorldSettings s;
        s.contentRoot = std::filesystem::path(SHOOTER_SOURCE_DIR) / "content";
        s.scenes = {"none"};
        return s;
    }

    HumanoidScene() : world(Settings()) {
        std::ifstream in(std::filesystem::path(SHOOTER_SOURCE_DIR) / "content/templates/player.json");
        // Parsing throws when the template is missing or malformed, and nothing here catches it,
        // so the benchmark stops instead of measuring characters without bones.
        const Json player = Json::parse(in);
        auto graph = world.GetAssets().Load<AnimationGraph>("animation/character");
        // The weapon layers hold a rifle: aim and walk clips on the arms (their legs are masked out).
        auto aim = world.GetAssets().Load<AnimationClip>("animation/player/Crouch_Aim_Idle");
        auto walk = world.GetAssets().Load<AnimationClip>("animation/player/Walk_Forward");
        for (int i = 0; i < kCharacters; ++i) {
            SceneObject* o = world.CreateObject("Player " + std::to_string(i));
            o->GetTransform().SetPosition({static_cast<float>(i) * 2.0f, 0.0f, 0.0f});
            // Only the children of the template's root are walked, and they hang directly from o,
            // which takes the root's place.
            for (const Json& child : player["object"]["children"]) AddBones(world, child, o->GetTransform());
            auto* m = o->AddComponent<AnimationStateMachine>();
            m->SetGraph(graph);
            // The clips are shared but each character has its own override set, so the cost of
            // separate sets is part of the measurement. The walk clip stands in for the run as
            // well.
            auto overrides = std::make_shared<AnimationOverrides>(graph);
            overrides->Set("_WeaponIdle", aim);
            overrides->Set("_WeaponWalk", walk);
            overrides->Set("_WeaponRun", walk);
            m->SetOverrides(overrides);
            m->SetLayerWeight(1, 0.3f);  // blending between the views' layers
            o->AddComponent<Feet>();
            machines.push_back(m);
        }
        for (int i = 0; i < 10; ++i) Frame();
    }

    /// Gameplay's writes and tests for a player, cycling through idle, walk, sprint, strafe and crouch.
    void Frame() {
        static constexpr int kMove = AnimationStateMachine::ParameterId("Move");
        static constexpr int kSprint = AnimationStateMachine::ParameterId("Sprint");
        static constexpr int kCrouch = AnimationStateMachine::ParameterId("Crouch");
        static constexpr int kAll = AnimationStateMachine::ParameterId("Movement in All Directions");
        static constexpr int kHorizontal = AnimationStateMachine::ParameterId("Horizontal");
        static constexpr int kVertical = AnimationStateMachine::ParameterId("Vertical");
        ++frame;
        for (std::size_t c = 0; c < machines.size(); ++c) {
            AnimationStateMachine* m = machines[c];
            // A phase lasts 120 frames (2 s): 0 idle, 1 walk, 2 sprint, 3 strafe, 4 crouch. The
            // index shifts it, so 20 of the 100 characters are in each phase at any time, and at
            // frame 120 character 0 goes from idle to walk while character 4 goes from crouch to
            // idle.
            const long long phase = (frame / 120 + static_cast<long long>(c)) % 5;
            m->SetBool(kMove, phase != 0);
            m->SetBool(kSprint, phase == 2);
            m->SetBool(kAll, phase == 3);
            m->SetBool(kCrouch, phase == 4);
            // A strafing character also keeps Vertical at 0.7, so it heads diagonally. With 0.5 s
            // of damping the blend is still moving well after a phase has changed.
            m->SetFloat(kHorizontal, phase == 3 ? 0.7f : 0.0f, 0.5f, kFrame);
            m->SetFloat(kVertical, phase != 0 ? 0.7f : 0.0f, 0.5f, kFrame);
            m->SetFloat("Angle", 10.0f);
            m->SetFloat("CameraAngle", 5.0f);
            for (int i = 4; i < 13; ++i) m->SetBool(kBools[i], false);
            // The layer numbers are the other way round from Scene: in this call 2 is tested for
            // Attack and 1 for Take Weapon.
            matches += TestStates(*m, 2, 1);
        }
        world.GetSystem<AnimationSystem>().OnAnimationPass(kFrame);
    }
};

/// Argument 0: a frame of gameplay's writes and tests, then the pass; 1: the animation pass alone.
void BM_Humanoid(benchmark::State& state) {
    HumanoidScene scene;
    AnimationSystem& system = scene.world.GetSystem<AnimationSystem>();
    // In the pass-only run gameplay stops after the constructor's ten frames: the parameters keep
    // their last written targets' values and no phase changes, while animation time still advances
    // by kFrame.
    const bool passOnly = state.range(0) == 1;
    for (auto _ : state) {
        if (passOnly)
            system.OnAnimationPass(kFrame);
        else
            scene.Frame();
    }
    benchmark::DoNotOptimize(scene.matches);
    state.counters["ns_per_character"] =
        benchmark::Counter(static_cast<double>(kCharacters) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The arguments become the reporter's keys "0" and "1", which main reads back; changing them here
// means changing them there.
BENCHMARK(BM_Humanoid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::CounterReporter reporter("ns_per_character");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The allocation counts use fresh scenes after all timed runs, and run even when the command
    // line selects no benchmark.
    const double allocations = AllocationsPerFrame<Scene>();
    const double humanoidAllocations = AllocationsPerFrame<HumanoidScene>();
    // Value gives 0 for a benchmark that did not run, so a filtered run prints 0 for its time. The
    // factor 1e9 turns the counters' seconds into nanoseconds.
    std::printf(
        "animation: ns_per_character=%.0f allocations_per_frame=%g humanoid_ns_per_character=%.0f "
        "humanoid_pass_ns_per_character=%.0f humanoid_allocations_per_frame=%g\n",
        reporter.Value() * 1e9, allocations, reporter.Value("0") * 1e9, reporter.Value("1") * 1e9, humanoidAllocations);
    return 0;
}
