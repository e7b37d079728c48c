#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/AnimationOverrides.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/animation/AnimationTestSupport.h"

namespace {

using namespace platform;
using animation_test::AnimationWorld;
using animation_test::EventReceiver;

/// Notes the short name of the base layer's current state whenever it changes, after the animation pass.
class StateRecorder final : public Component {
    PLATFORM_COMPONENT(StateRecorder)
    std::vector<std::string> sequence;
    void OnLateUpdate() override {
        auto* m = GetComponent<AnimationStateMachine>();
        for (const char* name : {"Idle", "Walk", "Jump"}) {
            if (m->CurrentState(0).IsName(name)) {
                if (sequence.empty() || sequence.back() != name) sequence.emplace_back(name);
                return;
            }
        }
    }
};

// ---- Locomotion at two frame rates ----

class LocomotionTest : public AnimationWorld, public ::testing::WithParamInterface<float> {
protected:
    LocomotionTest() : AnimationWorld(GetParam()) {}
};

TEST_P(LocomotionTest, StatesAndRootMotionFollowTheParameters) {
    const float dt = GetParam();
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    ASSERT_NE(m->Graph(), nullptr);
    auto* recorder = m->Owner().AddComponent<StateRecorder>();
    Transform& t = m->GetTransform();

    Step(0.5f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    EXPECT_EQ(t.Position(), Vec3(0.0f));

    // Walk at the walk clip's own speed: 1.5 m/s forward. The transition starts after the first pass and
    // blends in over 0.1 s, which costs half its length of full-speed walking.
    m->SetFloat("Speed", 1.5f);
    Step(2.0f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Walk"));
    EXPECT_FALSE(m->IsInTransition(0));
    const float walked = t.Position().z;
    EXPECT_NEAR(walked, 1.5f * (2.0f - dt - 0.05f), 0.005f);
    EXPECT_NEAR(t.Position().x, 0.0f, 1e-5f);

    // Jump: an any-state transition on a trigger, consumed once; the clip moves 1 m forward while turning
    // a quarter to the right, then the exit time brings the machine back to Idle.
    m->SetFloat("Speed", 0.0f);
    m->SetTrigger("Jump");
    Step(dt);
    EXPECT_TRUE(m->CurrentState(0).IsName("Jump"));
    EXPECT_TRUE(m->CurrentState(0).IsName("Base.Airborne.Jump"));
    EXPECT_FALSE(m->GetBool("Jump")) << "the transition consumes its trigger";
    const Vec3 takeOff = t.Position();
    Step(1.0f);
    Step(dt);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    EXPECT_NEAR(t.Position().z - takeOff.z, 1.0f, 1e-3f);
    EXPECT_NEAR(t.Position().x - takeOff.x, 0.0f, 1e-3f);
    EXPECT_NEAR(t.EulerAngles().y, 90.0f, 0.01f);

    EXPECT_EQ(recorder->sequence, (std::vector<std::string>{"Idle", "Walk", "Jump", "Idle"}));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LocomotionTest, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

TEST_F(AnimationWorld, BlendTreeMixesWalkAndRunSpeeds) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    // Clips of a blend tree share its normalised time: a cycle lasts the weighted mean of their lengths and
    // moves the weighted mean of their displacements (walk 1.5 m in 1 s, run 3.2 m in 0.8 s).
    auto expectedSpeed = [](float runWeight) {
        float walkWeight = 1.0f - runWeight;
        return (walkWeight * 1.5f + runWeight * 3.2f) / (walkWeight * 1.0f + runWeight * 0.8f);
    };
    struct Case {
        float speed;
        float runWeight;
    };
    for (Case c : {Case{1.5f, 0.0f}, Case{2.75f, 0.5f}, Case{3.375f, 0.75f}, Case{4.0f, 1.0f}, Case{6.0f, 1.0f},
                   Case{0.5f, 0.0f}}) {
        m->SetFloat("Speed", c.speed);
        Step(0.5f);  // settle into Walk
        float z0 = m->GetTransform().Position().z;
        Step(1.0f);
        EXPECT_NEAR(m->GetTransform().Position().z - z0, expectedSpeed(c.runWeight), 0.01f) << "Speed " << c.speed;
    }
}

TEST_F(AnimationWorld, DisabledMachineFreezesAndSendsNothing) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    auto* receiver = m->Owner().AddComponent<EventReceiver>();
    m->SetFloat("Speed", 1.5f);
    Step(1.0f);
    const float time = m->CurrentState(0).normalizedTime;
    const Vec3 position = m->GetTransform().Position();
    const std::size_t calls = receiver->calls.size();

    m->SetEnabled(false);
    Step(2.0f);
    EXPECT_EQ(m->CurrentState(0).normalizedTime, time);
    EXPECT_EQ(m->GetTransform().Position(), position);
    EXPECT_EQ(receiver->calls.size(), calls);

    m->SetEnabled(true);
    Step(1.0f);
    EXPECT_GT(m->CurrentState(0).normalizedTime, time);
    EXPECT_GT(receiver->calls.size(), calls);
}

// ---- Play and cross-fade ----

TEST_F(AnimationWorld, CrossFadeKeepsTheSourceCurrentUntilItEnds) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    Frames(1);
    // Idle lasts 2 s, so a normalised duration of 0.25 blends for 0.5 s. (Speed keeps Walk from its own
    // transition back to Idle.)
    m->SetFloat("Speed", 1.5f);
    m->CrossFade("Walk", 0.25f, 0);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle")) << "requests take effect in the next pass";
    Step(0.25f);
    EXPECT_TRUE(m->IsInTransition(0));
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    EXPECT_TRUE(m->NextState(0).IsName("Walk"));
    Step(0.3f);
    EXPECT_FALSE(m->IsInTransition(0));
    EXPECT_TRUE(m->CurrentState(0).IsName("Walk"));
    EXPECT_FALSE(m->NextState(0).valid);

    m->CrossFadeInFixedTime("Idle", 0.2f, 0);
    Step(0.1f);
    EXPECT_TRUE(m->IsInTransition(0));
    Step(0.15f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
}

TEST_F(AnimationWorld, PlayAndCrossFadeRestartTheCurrentState) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    Step(1.0f);
    EXPECT_NEAR(m->CurrentState(0).normalizedTime, 0.5f, 0.02f);

    m->Play("Idle");  // already playing, no time given: carries on
    Frames(1);
    EXPECT_NEAR(m->CurrentState(0).normalizedTime, 0.5f, 0.02f);

    m->Play("Idle", 0, 0.0f);
    Frames(1);
    EXPECT_LT(m->CurrentState(0).normalizedTime, 0.02f);

    Step(0.5f);
    m->CrossFade("Idle", 0.0f, 0);
    Frames(1);
    EXPECT_LT(m->CurrentState(0).normalizedTime, 0.02f) << "a cross-fade to the playing state restarts it";

    // Layer -1: the first layer that has the state; "Attack" only exists on layer 1.
    m->Play("Attack");
    Frames(1);
    EXPECT_TRUE(m->CurrentState(1).IsName("Attack"));
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
}

TEST_F(AnimationWorld, LayerWeightsAreClampedAndTheBaseStaysFull) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    ASSERT_EQ(m->LayerCount(), 3);
    EXPECT_EQ(m->GetLayerWeight(1), 0.0f);
    m->SetLayerWeight(1, 2.0f);
    EXPECT_EQ(m->GetLayerWeight(1), 1.0f);
    m->SetLayerWeight(2, -1.0f);
    EXPECT_EQ(m->GetLayerWeight(2), 0.0f);
    m->SetLayerWeight(0, 0.0f);
    EXPECT_EQ(m->GetLayerWeight(0), 1.0f);
    LogCapture log;
    m->SetLayerWeight(1, NAN);
    EXPECT_EQ(m->GetLayerWeight(1), 1.0f);
    EXPECT_EQ(log.Count("non-finite"), 1);
}

// ---- Parameters ----

TEST_F(AnimationWorld, ParametersByNameAndById) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    static constexpr int kSpeed = AnimationStateMachine::ParameterId("Speed");
    m->SetFloat(kSpeed, 2.5f);
    EXPECT_EQ(m->GetFloat("Speed"), 2.5f);
    m->SetTrigger("Jump");
    EXPECT_TRUE(m->GetBool("Jump"));
    m->ResetTrigger(AnimationStateMachine::ParameterId("Jump"));
    EXPECT_FALSE(m->GetBool("Jump"));
    EXPECT_TRUE(m->HasParameter("RightFoot"));
    EXPECT_FALSE(m->HasParameter("Left"));
    ASSERT_EQ(m->ParameterCount(), 3);
    EXPECT_EQ(m->ParameterAt(1)->name, "Jump");
    EXPECT_EQ(m->ParameterAt(1)->type, ParameterType::Trigger);
}

TEST_F(AnimationWorld, DampedFloatApproachesWithoutOvershootAtAnyFrameRate) {
    // The same target approach at 30 and 60 frames per second ends in nearly the same place.
    float results[2];
    int k = 0;
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f}) {
        AnimationStateMachine* m = MakeCharacter("anim/Locomotion", "Damped" + std::to_string(k));
        float previous = 0.0f;
        for (float t = 0.0f; t < 0.3f - 1e-4f; t += dt) {
            m->SetFloat("Speed", 1.0f, 0.1f, dt);
            float v = m->GetFloat("Speed");
            EXPECT_GE(v, previous);
            EXPECT_LE(v, 1.0f);
            previous = v;
        }
        results[k++] = previous;
        // A frame time of 0 leaves the value alone; a damp time of 0 jumps.
        m->SetFloat("Speed", 5.0f, 0.1f, 0.0f);
        EXPECT_EQ(m->GetFloat("Speed"), previous);
        m->SetFloat("Speed", 5.0f, 0.0f, dt);
        EXPECT_EQ(m->GetFloat("Speed"), 5.0f);
    }
    // Three damp times in: critically damped smoothing is within a few percent of the target.
    EXPECT_NEAR(results[0], 1.0f, 0.06f);
    EXPECT_NEAR(results[0], results[1], 0.02f);
}

TEST_F(AnimationWorld, FloatCurvesDriveTheirParameter) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    m->SetFloat("Speed", 1.5f);
    Step(0.5f);  // in Walk, transition over
    // Walk's curve rises 0 -> 1 over its first half second and falls back; the parameter follows it.
    float phase = static_cast<float>(std::fmod(m->CurrentState(0).normalizedTime, 1.0));
    float expected = phase < 0.5f ? phase * 2.0f : (1.0f - phase) * 2.0f;
    EXPECT_NEAR(m->GetFloatCurve("RightFoot"), expected, 1e-3f);
    EXPECT_NEAR(m->GetFloat("RightFoot"), expected, 1e-3f);
    EXPECT_EQ(m->GetFloatCurve("LeftFoot"), 0.0f);
}

// ---- Events ----

class EventTest : public AnimationWorld, public ::testing::WithParamInterface<float> {
protected:
    EventTest() : AnimationWorld(GetParam()) {}
};

TEST_P(EventTest, FiresOncePerLoopInTheFrameThatReachesIt) {
    const float dt = GetParam();
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    auto* receiver = m->Owner().AddComponent<EventReceiver>();
    m->SetFloat("Speed", 1.5f);
    m->Play("Walk", 0, 0.0f);
    // Walk is 1 s long with its step at 0.26 s: the frame whose pass moves the clip past 0.26 + k seconds.
    Step(3.0f);
    ASSERT_EQ(receiver->Count("PlayStepSound"), 3);
    for (int k = 0; k < 3; ++k) {
        long long expectedFrame = static_cast<long long>(std::floor((0.26f + k) / dt)) + 1;
        EXPECT_EQ(receiver->calls[k].frame, expectedFrame) << "loop " << k;
        EXPECT_FLOAT_EQ(receiver->calls[k].argument, 0.4f);
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, EventTest, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

TEST_F(AnimationWorld, BlendTreeEventsComeFromTheHeaviestClip) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    auto* receiver = m->Owner().AddComponent<EventReceiver>();
    m->SetFloat("Speed", 3.5f);  // Run outweighs Walk
    m->Play("Walk", 0, 0.0f);
    Step(2.0f);
    ASSERT_FALSE(receiver->calls.empty());
    for (const auto& c : receiver->calls) EXPECT_EQ(c.argument, 1.0f) << "only the run clip's steps";
}

// ---- Override graphs ----

TEST_F(AnimationWorld, OverrideSlotsReplaceClipsInSlotOrder) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    auto overrides = std::make_shared<AnimationOverrides>(W().GetAssets().Load<AnimationGraph>("anim/Locomotion"));
    std::vector<ClipOverride> list = overrides->GetOverrides();
    ASSERT_EQ(overrides->SlotCount(), 3 + 1);
    std::vector<std::string> names;
    for (const auto& o : list) names.push_back(o.slot);
    EXPECT_EQ(names, (std::vector<std::string>{"Idle", "Walk", "Run", "anim/Jump"}));
    EXPECT_EQ(list[1].original->Name(), "Walk");
    EXPECT_EQ(list[1].replacement, nullptr);

    m->SetFloat("Speed", 1.5f);
    Step(1.0f);
    m->SetOverrides(overrides);
    EXPECT_TRUE(m->CurrentState(0).IsName("Walk")) << "the same base keeps the state";

    // A walk twice as fast, given through the list.
    auto fast = std::make_shared<AnimationClip>("FastWalk", 1.0f, true);
    fast->SetRootKeys({{0.0f, Vec3(0.0f), kQuatIdentity}, {1.0f, Vec3(0.0f, 0.0f, 3.0f), kQuatIdentity}});
    list[1].replacement = fast;
    overrides->ApplyOverrides(list);
    EXPECT_EQ(overrides->GetOverrides()[1].replacement, fast);
    EXPECT_EQ(overrides->Get("Walk"), fast);

    float z0 = m->GetTransform().Position().z;
    Step(1.0f);
    EXPECT_NEAR(m->GetTransform().Position().z - z0, 3.0f, 0.02f);

    LogCapture log;
    EXPECT_FALSE(overrides->Set("_NoSuchSlot", fast));
    EXPECT_EQ(log.Count("[_NoSuchSlot]"), 1);
    EXPECT_TRUE(overrides->Set("Jump", fast)) << "a slot answers to the last part of its name too";
}

// ---- Bad content ----

TEST_F(AnimationWorld, MissingPiecesAreLoggedOnceAndPlayGoesOn) {
    AnimationStateMachine* m = MakeCharacter("anim/Locomotion");
    LogCapture log;
    for (int i = 0; i < 5; ++i) {
        m->SetFloat("NoSuchParameter", 1.0f);
        m->SetBool("Speed", true);  // wrong type
        m->Play("NoSuchState", 0);
        m->SetFloat("Speed", NAN);
        Frames(1);
    }
    EXPECT_EQ(log.Count("Missing animation parameter</color> [NoSuchParameter] on Hero"), 1) << log.Dump();
    EXPECT_EQ(log.Count("[Speed]"), 2) << "one for the type, one for the NaN";
    EXPECT_EQ(log.Count("Missing animation state</color> [NoSuchState]"), 1);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    EXPECT_EQ(m->GetFloat("Speed"), 0.0f);
}

TEST_F(AnimationWorld, MissingGraphIsLoggedAndCallsAreIgnored) {
    LogCapture log;
    AnimationStateMachine* m = MakeCharacter("anim/NoSuchGraph", "Ghost");
    EXPECT_EQ(log.Count("Missing asset</color> [anim/NoSuchGraph]"), 1) << log.Dump();
    m->SetFloat("Speed", 1.0f);
    m->Play("Idle");
    Frames(3);
    EXPECT_EQ(log.Count("Missing animation graph</color> [Ghost]"), 1) << log.Dump();
    EXPECT_FALSE(m->CurrentState(0).valid);
    EXPECT_FALSE(m->CurrentState(0).IsName("Idle"));
}

TEST_F(AnimationWorld, BrokenGraphKeepsItsSoundParts) {
    LogCapture log;
    auto graph = W().GetAssets().Load<AnimationGraph>("anim/Broken");
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(log.Contains("anim/Broken.json:/parameters/1: parameter named twice")) << log.Dump();
    EXPECT_TRUE(log.Contains("animation clip not found: anim/NoSuchClip"));
    EXPECT_TRUE(log.Contains("no parameter named Missing"));
    EXPECT_TRUE(log.Contains("no state named Gone"));
    EXPECT_TRUE(log.Contains("no state named Nowhere"));
    EXPECT_EQ(graph->Parameters().size(), 1u);
    EXPECT_TRUE(graph->Layers()[0].transitions.empty()) << "a transition missing a condition is left out";

    // The state whose clip is missing still plays (length 0 to the clip, one second to the state).
    AnimationStateMachine* m = MakeCharacter("anim/Broken");
    Step(0.5f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    EXPECT_NEAR(m->CurrentState(0).normalizedTime, 0.5f, 0.02f);
}

TEST_F(AnimationWorld, GraphFieldLoadsFromContent) {
    // A machine described in a template file binds its graph on its first pass.
    SceneObject* o = W().CreateObject("FromContent");
    auto* m = o->AddComponent<AnimationStateMachine>();
    m->graph = W().GetAssets().Load<AnimationGraph>("anim/Locomotion");
    Frames(1);
    EXPECT_TRUE(m->CurrentState(0).IsName("Idle"));
    const TypeInfo* type = TypeRegistry::Find("AnimationStateMachine");
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->FindField("graph"), nullptr);
    EXPECT_TRUE(type->singleInstance);
}

}  // namespace
