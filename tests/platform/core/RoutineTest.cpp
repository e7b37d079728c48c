// Timed routines: each wait, stop, nesting, and their lifetime rules.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Checks timed routines: coroutines that belong to a component and are advanced by the world as
// frames pass. The host component offers bodies with different waits that record their progress in
// a list, so a test starts some, runs frames and compares the list. Starting runs a body at once
// up to its first wait. Stopping it, deactivating or destroying its object, or an escaping
// exception ends it, while disabling the component does not. Handles report whether a routine
// still runs and may outlive both owner and world.
class Host final : public Component {
    PLATFORM_COMPONENT(Host)
    std::vector<std::string> steps;
    bool flag = false;

    Routine Timed(float seconds) {
        steps.push_back("begin");
        co_await Seconds(seconds);
        steps.push_back("after");
    }
    Routine Counting(int frames) {
        co_await Frames(frames);
        steps.push_back("frames");
    }
    Routine Waiting() {
        co_await Until([this] { return flag; });
        steps.push_back("until");
    }
    Routine Child() {
        steps.push_back("child-begin");
        co_await NextFrame{};
        steps.push_back("child-end");
    }
    Routine Parent() {
        // The child starts within the same call and runs to its own first wait; the parent goes on
        // only once the child has finished.
        co_await Child();
        steps.push_back("parent-after-child");
    }
    Routine Forever() {
        // Has no end of its own. Each running instance adds one tick per frame, so the size of the
        // list counts frames times running routines.
        for (;;) {
            co_await NextFrame{};
            steps.push_back("tick");
        }
    }
    // Takes the address of the handle because StartRoutine has not returned it yet when the body
    // begins. The first wait must stay ahead of the use of self, or the handle would still be
    // empty.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame{};
        // Stopping from inside does not cut the body off here: it runs on to the next wait and is
        // not resumed after it.
        self->Stop();
        steps.push_back("stopped-self");
        co_await NextFrame{};
        steps.push_back("never");
    }
    Routine Throws() {
        // Waiting first makes the exception escape during a later frame and not inside
        // StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public testing_support::WorldFixture {
protected:
    // A fixed step of 0.1 seconds lets the tests turn seconds into whole frames.
    RoutineTest() : WorldFixture(0.1f) {}
    Host* host_ = nullptr;
    void SetUp() override {
        host_ = W().CreateObject("host")->AddComponent<Host>();
        Frames(1);
    }
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndSecondsUseScaledTime) {
    RoutineHandle h = host_->StartRoutine(host_->Timed(0.3f));
    EXPECT_EQ(host_->steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    Frames(2);
    EXPECT_EQ(host_->steps.size(), 1u);
    W().SetTimeScale(0.0f);
    Frames(5);
    EXPECT_EQ(host_->steps.size(), 1u) << "a time scale of 0 stalls seconds";
    W().SetTimeScale(1.0f);
    // Two frames gave 0.2 seconds and the five stalled ones nothing, so this frame reaches the 0.3
    // that was asked for.
    Frames(1);
    EXPECT_EQ(host_->steps.back(), "after");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, FramesUntilAndNesting) {
    host_->StartRoutine(host_->Counting(3));
    host_->StartRoutine(host_->Waiting());
    host_->StartRoutine(host_->Parent());
    // The other two routines wait before recording anything, so only the nested child shows up.
    EXPECT_EQ(host_->steps, (std::vector<std::string>{"child-begin"}));
    Frames(1);
    EXPECT_EQ(host_->steps, (std::vector<std::string>{"child-begin", "child-end", "parent-after-child"}));
    host_->flag = true;
    Frames(1);
    EXPECT_EQ(host_->steps.back(), "until");
    Frames(1);
    EXPECT_EQ(host_->steps.back(), "frames");
}

TEST_F(RoutineTest, StopByHandleByNameAndAll) {
    RoutineHandle a = host_->StartRoutine(host_->Forever());
    host_->StartRoutine(host_->Forever(), "named");
    Frames(1);
    // Two endless routines and one frame give two ticks. After a stops, the next frame adds one,
    // and after the named one stops, none.
    EXPECT_EQ(host_->steps.size(), 2u);
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    Frames(1);
    EXPECT_EQ(host_->steps.size(), 3u);
    host_->StopRoutine("named");
    Frames(1);
    EXPECT_EQ(host_->steps.size(), 3u);
    host_->StartRoutine(host_->Forever());
    host_->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(host_->steps.size(), 3u);
}

TEST_F(RoutineTest, SurvivesDisabledComponentEndsWithDeactivatedOrDestroyedObject) {
    RoutineHandle h = host_->StartRoutine(host_->Forever());
    host_->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(host_->steps.size(), 2u);
    EXPECT_TRUE(h.IsRunning());
    host_->Owner().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    host_->Owner().SetActive(true);
    Frames(2);
    EXPECT_EQ(host_->steps.size(), 2u) << "reactivation does not revive routines";

    RoutineHandle g = host_->StartRoutine(host_->Forever());
    W().Destroy(&host_->Owner());
    // The handle reports the end right after Destroy, before the frame that frees the owner.
    EXPECT_FALSE(g.IsRunning());
    Frames(1);
}

TEST_F(RoutineTest, SelfStopAndExceptionEndTheRoutine) {
    RoutineHandle self;
    self = host_->StartRoutine(host_->StopsItself(&self));
    LogCapture log;
    host_->StartRoutine(host_->Throws());
    Frames(3);
    EXPECT_EQ(host_->steps, (std::vector<std::string>{"stopped-self"}));
    // The exception is logged once and goes no further; the frames after it still run.
    EXPECT_EQ(log.Count("boom"), 1);
    EXPECT_EQ(W().RunningRoutines(), 0u);
}

TEST_F(RoutineTest, NotStartedOnInactiveObject) {
    LogCapture log;
    host_->Owner().SetActive(false);
    RoutineHandle h = host_->StartRoutine(host_->Forever());
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace

namespace {

// A handle kept past its owner or its world reports nothing running and stops nothing, even when a later
// world hands out the same routine ids (and perhaps the same address).
TEST(RoutineHandleLifetime, OutlivesItsOwnerAndItsWorld) {
    // Declared outside the block so that both handles outlive the world created inside it.
    RoutineHandle ofDestroyedOwner;
    RoutineHandle ofGoneWorld;
    {
        auto world = std::make_unique<World>();
        Host* a = world->CreateObject("a")->AddComponent<Host>();
        Host* b = world->CreateObject("b")->AddComponent<Host>();
        ofDestroyedOwner = a->StartRoutine(a->Forever());
        ofGoneWorld = b->StartRoutine(b->Forever());
        world->Destroy(&a->Owner());
        world->Tick(0.1f);  // the destroyed object is freed at the frame's end
        EXPECT_FALSE(ofDestroyedOwner.IsRunning());
        // Stopping an ended routine does nothing, and the other object's routine keeps running.
        ofDestroyedOwner.Stop();
        EXPECT_TRUE(ofGoneWorld.IsRunning());
    }
    EXPECT_FALSE(ofGoneWorld.IsRunning());
    ofGoneWorld.Stop();

    auto next = std::make_unique<World>();
    Host* c = next->CreateObject("c")->AddComponent<Host>();
    Host* d = next->CreateObject("d")->AddComponent<Host>();
    RoutineHandle first = c->StartRoutine(c->Forever());
    RoutineHandle second = d->StartRoutine(d->Forever());
    // The two id checks give the rest its meaning: with equal ids, an old handle could stop a new
    // routine if it went by the id alone.
    ASSERT_EQ(first.Id(), ofDestroyedOwner.Id());
    ASSERT_EQ(second.Id(), ofGoneWorld.Id());
    EXPECT_FALSE(ofDestroyedOwner.IsRunning());
    EXPECT_FALSE(ofGoneWorld.IsRunning());
    ofDestroyedOwner.Stop();
    ofGoneWorld.Stop();
    EXPECT_TRUE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    EXPECT_EQ(next->RunningRoutines(), 2u);
}

}  // namespace
