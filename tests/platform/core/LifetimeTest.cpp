// Calls that would tie new state to an object on its way out: refused, logged, and nothing dangles after.
// Run under the sanitizer preset, where each of these used to read freed memory.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Makes calls that a world must refuse or postpone, many of them from inside its own callbacks,
// then runs frames so that a stale pointer would be used. Hook carries a test's action into a
// callback, and Ticker is the plain component to add or count. Refusals are counted through a
// LogCapture, which is created before the refused calls, and in debug builds also through
// misuses_, filled by the hook that Watch installs. The scene tests build on the same fixture with
// two small scene files and check when a requested load takes effect.
class Ticker final : public Component {
    PLATFORM_COMPONENT(Ticker)
    int updates = 0;
    void OnUpdate() override { ++updates; }
};

/// Runs a test's action from one of its callbacks. An action for OnEnable is armed before the component is
/// added, as AddComponent calls it before returning.
class Hook final : public Component {
    PLATFORM_COMPONENT(Hook)
    static std::function<void(Hook&)> armedOnEnable;
    std::function<void(Hook&)> onUpdate, onDestroy;
    std::string trail;  // written after the action: the component must still be alive then
    // The exchange empties the static before the action runs, so an armed action fires for one
    // Hook only, even if it adds another Hook itself. The temporary keeps the function alive until
    // Run returns.
    void OnEnable() override { Run(std::exchange(armedOnEnable, nullptr)); }
    void OnUpdate() override { Run(onUpdate); }
    void OnDestroy() override { Run(onDestroy); }
    // An empty function does nothing, so a test sets just the callbacks it needs. Reading the
    // owner's name after the action touches both the component and its object, which must have
    // survived the call.
    void Run(const std::function<void(Hook&)>& f) {
        if (!f) return;
        f(*this);
        trail += Owner().Name();
    }
};
std::function<void(Hook&)> Hook::armedOnEnable;

class LifetimeTest : public testing_support::WorldFixture {
protected:
    void SetUp() override { Watch(W()); }
    // The misuse hook belongs to one world, so each new world whose refusals should reach misuses_
    // has to be watched again.
    void Watch(World& w) {
        w.SetMisuseHook([this](std::string_view what) { misuses_.emplace_back(what); });
    }
    /// Every refusal logs one error; debug builds also hand it to the misuse hook.
    void ExpectRefusals(const LogCapture& log, int count) {
        EXPECT_EQ(log.Count(LogLevel::Error), count) << log.Dump();
#ifndef NDEBUG
        EXPECT_EQ(static_cast<int>(misuses_.size()), count) << log.Dump();
#endif
        // Emptied so that a test can check several batches in turn. The LogCapture is not reset
        // here: use a new one or clear it between batches.
        misuses_.clear();
    }
    std::vector<std::string> misuses_;
};

TEST_F(LifetimeTest, NothingIsCreatedOrCopiedUnderADestroyedParent) {
    SceneObject* tpl = W().CreateTemplate("thing");
    tpl->AddComponent<Ticker>();
    World other;
    SceneObject* foreign = other.CreateObject("foreign");

    struct Case {
        const char* name;
        std::function<Transform*()> parent;
    };
    // Each parent is made by a function called inside the loop. Made up front, the destroyed ones
    // would already be freed by the frames that an earlier case runs.
    const Case cases[] = {
        {"destroyed this frame",
         [&] {
             SceneObject* p = W().CreateObject("p");
             W().Destroy(p);
             return &p->GetTransform();
         }},
        {"below an object destroyed this frame",
         [&] {
             SceneObject* p = W().CreateObject("p");
             SceneObject* c = W().CreateObject("c", &p->GetTransform());
             W().Destroy(p);
             return &c->GetTransform();
         }},
        {"of another world", [&] { return &foreign->GetTransform(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* parent = c.parent();
        LogCapture log;
        EXPECT_EQ(W().CreateObject("child", parent), nullptr);
        EXPECT_EQ(W().Instantiate(*tpl, Vec3(1, 2, 3), kQuatIdentity, parent), nullptr);
        ExpectRefusals(log, 2);
        // The destroyed parent can still be read here, as its memory is only released by the
        // frames below.
        EXPECT_EQ(parent->ChildCount(), 0);
        Frames(2);  // frees the parent; nothing may still point at it
    }
    EXPECT_EQ(W().LiveObjects().size(), 0u);
}

TEST_F(LifetimeTest, ADestroyedObjectTakesNoComponents) {
    SceneObject* o = W().CreateObject("o");
    W().Destroy(o);
    LogCapture log;
    EXPECT_EQ(o->AddComponent<Ticker>(), nullptr);
    EXPECT_EQ(o->AddComponent("Ticker"), nullptr);
    ExpectRefusals(log, 2);
    Frames(3);  // the refused component never joins the update list of a freed object
    EXPECT_EQ(W().ObjectCount(), 0u);
}

TEST_F(LifetimeTest, LastCallbacksCannotHangAnythingUnderTheDyingTree) {
    SceneObject* outsider = W().CreateObject("outsider");
    auto* ticker = outsider->AddComponent<Ticker>();
    SceneObject* root = W().CreateObject("root");
    SceneObject* leaf = W().CreateObject("leaf", &root->GetTransform());
    auto* hook = leaf->AddComponent<Hook>();
    SceneObject* created = nullptr;
    Component* added = nullptr;
    hook->onDestroy = [&](Hook& h) {
        created = h.GetWorld().CreateObject("late", &root->GetTransform());
        added = h.Owner().AddComponent<Ticker>();
        outsider->GetTransform().SetParent(&h.GetTransform());
    };

    LogCapture log;
    W().Destroy(root);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(outsider->GetTransform().Parent(), nullptr);
    // The null results alone would also hold if the callback never ran; three errors prove it did,
    // one each for CreateObject, AddComponent and SetParent.
    ExpectRefusals(log, 3);

    Frames(2);
    EXPECT_EQ(W().LiveObjects(), (std::vector<SceneObject*>{outsider}));
    EXPECT_EQ(ticker->updates, 2) << "the outsider lives on as a root";
    // A destroyed object cannot be moved under a live one either.
    SceneObject* gone = W().CreateObject("gone");
    W().Destroy(gone);
    // The capture still holds the three errors from above, and the next check expects exactly one.
    log.Clear();
    gone->GetTransform().SetParent(&outsider->GetTransform());
    EXPECT_EQ(outsider->GetTransform().ChildCount(), 0);
    ExpectRefusals(log, 1);
    Frames(1);
}

TEST_F(LifetimeTest, TeardownRefusesWhatLastCallbacksAdd) {
    int refused = 0;
    {
        auto world = std::make_unique<World>();
        Watch(*world);
        SceneObject* a = world->CreateObject("a");
        SceneObject* b = world->CreateObject("b");
        for (SceneObject* o : {a, b}) {
            auto* hook = o->AddComponent<Hook>();
            // Enough additions to move the component list if any were accepted.
            hook->onDestroy = [&](Hook& h) {
                // Each hook counts 16 components, one new object and one copy, so 18 refusals, and
                // 36 for both objects. Moving a root to no parent adds no error to that total.
                for (int i = 0; i < 16; ++i)
                    if (h.Owner().AddComponent<Ticker>() == nullptr) ++refused;
                if (h.GetWorld().CreateObject("late") == nullptr) ++refused;
                if (h.GetWorld().Instantiate(h.Owner()) == nullptr) ++refused;
                h.GetTransform().SetParent(nullptr);
            };
        }
        LogCapture log;
        world.reset();
        EXPECT_EQ(log.Count(LogLevel::Error), 2 * 18) << log.Dump();
    }
    EXPECT_EQ(refused, 2 * 18);
}

TEST_F(LifetimeTest, DelaysThatAreNotFiniteAreRefused) {
    SceneObject* o = W().CreateObject("o");
    auto* c = o->AddComponent<Ticker>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LogCapture log;
    // Three delays on an object and on a component make six refusals. Minus infinity is refused
    // too, although a finite negative delay is accepted below.
    for (float delay : {nan, inf, -inf}) {
        W().Destroy(o, delay);
        W().Destroy(c, delay);
    }
    ExpectRefusals(log, 6);
    Step(1.0f);
    EXPECT_FALSE(o->IsDestroyed());
    EXPECT_FALSE(c->IsDestroyed());
    W().Destroy(o, -1.0f);  // a negative delay still means now
    EXPECT_TRUE(o->IsDestroyed());
}

class SceneLoadTest : public LifetimeTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("lifetime-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "first.json") << R"({"objects": [{"name": "first"}]})";
        std::ofstream(dir_ / "second.json") << R"({"objects": [{"name": "second"}]})";
        WorldSettings s;
        s.contentRoot = dir_;
        s.scenes = {"first", "second"};
        ResetWorld(s);
        // Has to follow ResetWorld, since it installs the misuse hook on the world that is current
        // at that moment.
        LifetimeTest::SetUp();
        ASSERT_TRUE(W().LoadSceneNow(0));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SceneLoadTest, ALoadAskedForFromACallbackWaitsForTheFrameEnd) {
    bool accepted = false;
    std::string trail;
    auto ask = [&](int index) {
        // The index is copied because ask has returned by the time the action runs; accepted and
        // trail are references to the test's own variables.
        return [&, index](Hook& h) {
            accepted = h.GetWorld().LoadSceneNow(index);
            trail = h.Owner().Name();  // the caller is still alive after the call
        };
    };
    auto* inUpdate = W().CreateObject("in update")->AddComponent<Hook>();
    inUpdate->onUpdate = ask(1);
    // The handle turns false once the component is gone, where the raw pointer would dangle after
    // the unload.
    Handle<Hook> caller(inUpdate);

    Frames(1);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(trail, "in update");
    EXPECT_FALSE(caller) << "unloaded with its scene at the frame end";
    EXPECT_NE(W().FindByName("second"), nullptr);
    EXPECT_EQ(W().FindByName("first"), nullptr);
    EXPECT_EQ(W().ActiveSceneIndex(), 1);

    // Outside the frame, from a callback of AddComponent: waits for the next frame's end.
    accepted = false;
    Hook::armedOnEnable = ask(0);
    W().CreateObject("in enable")->AddComponent<Hook>();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(trail, "in enable");
    // Accepted means only that the request was taken: the old scene stays in place until the next
    // frame ends.
    EXPECT_NE(W().FindByName("second"), nullptr);
    Frames(1);
    EXPECT_NE(W().FindByName("first"), nullptr);
    EXPECT_EQ(W().FindByName("in enable"), nullptr);

    LogCapture log;
    Hook::armedOnEnable = ask(5);
    W().CreateObject("bad index")->AddComponent<Hook>();
    EXPECT_FALSE(accepted) << "an index outside the build list is refused at once";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Frames(1);
    EXPECT_NE(W().FindByName("first"), nullptr);
}

}  // namespace
