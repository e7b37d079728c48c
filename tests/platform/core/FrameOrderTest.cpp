// The order of one frame's phases, the physics step count and time scale 0.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Checks what a world's frame does, and in which order, by logging. Components and systems pass a
// word from their hooks to Note, which appends it to the vector g_log points at, the running
// fixture's log_. A test builds its objects, advances frames, then compares or counts the words.
// Words from earlier frames stay in the log, so a test clears it before the stretch it wants to
// measure.
std::vector<std::string>* g_log = nullptr;
void Note(std::string s) {
    if (g_log) g_log->push_back(std::move(s));
}

class Recorder final : public Component {
    PLATFORM_COMPONENT(Recorder)
    float physicsDelta = -1.0f;
    void OnStart() override {
        Note("start");
        StartRoutine(EveryFrame());
        StartRoutine(AtEndOfFrame());
    }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnPhysicsUpdate() override {
        Note("physics-update");
        // Written only here and -1 until then, so a test that reads a positive step also knows a
        // physics update really ran.
        physicsDelta = GetWorld().DeltaTime();
    }
    Routine EveryFrame() {
        for (;;) {
            // The wait comes before the note, so starting the routine logs nothing; the first word
            // appears only once a wait has ended.
            co_await NextFrame{};
            Note("routine");
        }
    }
    Routine AtEndOfFrame() {
        for (;;) {
            co_await EndOfFrame{};
            Note("end-of-frame");
        }
    }
};

class RecordingSystem final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    void OnInput() override { Note("input"); }
    void OnPhysicsStep(float) override { Note("simulate"); }
    void OnAfterUpdate(float) override { Note("after-update"); }
    void OnAnimationPass(float) override { Note("animation"); }
    void OnAfterLateUpdate(float) override { Note("after-late"); }
    void OnDraw() override { Note("draw"); }
    void OnFrameEnd() override { Note("frame-end"); }
};

class FrameOrderTest : public testing_support::WorldFixture {
protected:
    FrameOrderTest() : WorldFixture(0.02f) {}
    void SetUp() override { g_log = &log_; }
    // log_ is destroyed before the base part of the fixture, so the pointer is cleared first and
    // the check in Note drops later words.
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log_;
};

TEST_F(FrameOrderTest, PhasesRunInTheDocumentedOrder) {
    W().GetSystem<RecordingSystem>();
    W().CreateObject("r")->AddComponent<Recorder>();
    Frames(1);  // first frame: starts; routines begin waiting
    log_.clear();
    Frames(1);
    // One physics-update and one simulate appear because this frame holds exactly one fixed step.
    // The component's hook runs before the system's step, and the routine resumes after the
    // updates but before animation.
    const std::vector<std::string> expected = {"input",        "physics-update", "simulate",     "update",
                                               "after-update", "routine",        "animation",    "late",
                                               "after-late",   "draw",           "end-of-frame", "frame-end"};
    EXPECT_EQ(log_, expected);
}

TEST_F(FrameOrderTest, FirstFrameStartsBeforeUpdate) {
    W().CreateObject("r")->AddComponent<Recorder>();
    Frames(1);
    auto start = std::find(log_.begin(), log_.end(), "start");
    auto update = std::find(log_.begin(), log_.end(), "update");
    ASSERT_NE(start, log_.end());
    EXPECT_LT(start, update);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "end-of-frame"), 1) << "end-of-frame wait set in start";
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "routine"), 0) << "next-frame wait never resumes the same frame";
}

TEST_F(FrameOrderTest, PhysicsStepsFollowScaledTimeWithACap) {
    auto* r = W().CreateObject("r")->AddComponent<Recorder>();
    W().GetSystem<RecordingSystem>();
    Frames(1);
    // With a fixed step of 0.02, a frame of 0.05 makes two steps and leaves 0.01 over; 0.1 at
    // scale 0.5 is the same 0.05 of scaled time. 0.3 would hold 15 steps, but the cap allows 8.
    struct Case {
        float frame;
        float scale;
        long steps;
    } cases[] = {{0.02f, 1.0f, 1}, {0.05f, 1.0f, 2}, {0.1f, 0.5f, 2}, {0.3f, 1.0f, 8}, {0.1f, 0.0f, 0}};
    for (const auto& c : cases) {
        // Start each case from an empty accumulator.
        ResetWorld({});
        W().CreateObject("r")->AddComponent<Recorder>();
        W().GetSystem<RecordingSystem>();
        W().SetTimeScale(c.scale);
        log_.clear();
        W().Tick(c.frame);
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "simulate"), c.steps)
            << "frame " << c.frame << " scale " << c.scale;
    }
    (void)r;
}

TEST_F(FrameOrderTest, DeltaTimeInsidePhysicsIsTheFixedStep) {
    auto* r = W().CreateObject("r")->AddComponent<Recorder>();
    W().SetFixedDeltaTime(0.01f);
    W().Tick(0.05f);
    W().Tick(0.05f);
    EXPECT_FLOAT_EQ(r->physicsDelta, 0.01f);
    EXPECT_FLOAT_EQ(W().DeltaTime(), 0.05f);
}

TEST_F(FrameOrderTest, TimeScaleZeroPausesScaledTimeButFramesGoOn) {
    W().CreateObject("r")->AddComponent<Recorder>();
    Frames(1);
    W().SetTimeScale(0.0f);
    // Read after the scale is set, then compared for exact equality: paused frames add nothing at
    // all.
    double t = W().GetTime().time;
    log_.clear();
    Frames(3);
    EXPECT_EQ(W().GetTime().time, t);
    EXPECT_EQ(W().DeltaTime(), 0.0f);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "update"), 3);
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "physics-update"), 0);
    EXPECT_GT(W().UnscaledDeltaTime(), 0.0f);
}

class Priority final : public Component {
    PLATFORM_COMPONENT(Priority)
    static void Describe(auto& f) { f.StartPriority(-100); }
    void OnStart() override { Note("zone-start"); }
};
class Ordinary final : public Component {
    PLATFORM_COMPONENT(Ordinary)
    void OnStart() override { Note("soldier-start"); }
};

/// A system that notes its name in every input hook, at a rank of the test's choosing.
template <int Id>
class RankedSystem final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    // Each Id has its own rank. Being static, it outlives ResetWorld, so the second half of the
    // test still finds 1 and 3 unranked.
    static SystemOrder rank;
    SystemOrder Order() const override { return rank; }
    void OnInput() override { Note("s" + std::to_string(Id)); }
};
template <int Id>
SystemOrder RankedSystem<Id>::rank = SystemOrder::Unranked;

TEST_F(FrameOrderTest, SystemsRunByRankThenCreationOrder) {
    // Created in the order 1, 2, 3, 4: the ranks decide, creation order breaks ties (never type names).
    RankedSystem<1>::rank = SystemOrder::Unranked;
    RankedSystem<2>::rank = SystemOrder::Effects;
    RankedSystem<3>::rank = SystemOrder::Unranked;
    RankedSystem<4>::rank = SystemOrder::Input;
    W().GetSystem<RankedSystem<1>>();
    W().GetSystem<RankedSystem<2>>();
    W().GetSystem<RankedSystem<3>>();
    W().GetSystem<RankedSystem<4>>();
    Frames(1);
    // Input ranks before Effects, and the unranked systems come last, 1 before 3 because it was
    // created first.
    EXPECT_EQ(log_, (std::vector<std::string>{"s4", "s2", "s1", "s3"}));

    ResetWorld({});
    log_.clear();
    // Creating 3 before 1 turns the tie round, which shows that the number in the type plays no
    // part.
    W().GetSystem<RankedSystem<3>>();
    W().GetSystem<RankedSystem<1>>();
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"s3", "s1"}));
}

// The ordinary component is added first, so creation order alone would log soldier-start first;
// the priority of -100 has to overrule it.
TEST_F(FrameOrderTest, StartPriorityRunsFirst) {
    W().CreateObject("s")->AddComponent<Ordinary>();
    W().CreateObject("z")->AddComponent<Priority>();
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"zone-start", "soldier-start"}));
}

}  // namespace
