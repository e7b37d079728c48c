// Bone tracks blended over layers with avatar masks, root motion by layer, typed event arguments, the
// cross-fade that starts part of the way through, and clip and graph files read by the content's field reader.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/platform/animation/AnimationTestSupport.h"

namespace {

using namespace platform;
using animation_test::AnimationWorld;

/// A character on the "anim/Body" graph with a small skeleton: hips, spine, chest, head and a thigh whose
/// rest pose is turned, so that tracks must apply after the rest pose.
class BodyTest : public AnimationWorld {
protected:
    BodyTest() {
        m = MakeCharacter("anim/Body");
        Transform& root = m->GetTransform();
        hips = Bone("Hips", root, {0, 1, 0});
        spine = Bone("Spine", *hips, {0, 0.2f, 0});
        head = Bone("Head", *Bone("Chest", *spine, {0, 0.2f, 0}), {0, 0.3f, 0});
        thigh = Bone("LeftUpperLeg", *hips, {-0.1f, 0, 0});
        thigh->SetLocalRotation(thighRest);
        m->Rebind();
    }
    Transform* Bone(const char* name, Transform& parent, Vec3 at) {
        Transform* t = &W().CreateObject(name, &parent)->GetTransform();
        t->SetLocalPosition(at);
        return t;
    }

    AnimationStateMachine* m = nullptr;
    Transform *hips = nullptr, *spine = nullptr, *head = nullptr, *thigh = nullptr;
    const Quat thighRest = Euler(0, 0, 180);
};

void ExpectRotation(const Quat& actual, const Quat& expected, const char* what) {
    EXPECT_LT(Angle(actual, expected), 0.05f)
        << what << ": " << ToEuler(actual).x << " " << ToEuler(actual).y << " " << ToEuler(actual).z;
}

TEST_F(BodyTest, TracksMoveBonesFromTheirRestPoseLayerByLayerWithinTheMasks) {
    Step(0.5f);
    // The base layer's stride, after the thigh's rest rotation; the upper layer's roll of the thigh is
    // outside its mask.
    ExpectRotation(thigh->LocalRotation(), thighRest * Euler(-30, 0, 0), "thigh at mid-stride");
    EXPECT_NEAR(hips->LocalPosition().y, 1.0f - 0.2f, 1e-5f) << "the hips' offset is added to their rest";
    // The spine is in the upper layer's mask: its twist replaces the stride's.
    ExpectRotation(spine->LocalRotation(), Euler(0, 40, 0), "spine under the upper layer");
    ExpectRotation(head->LocalRotation(), kQuatIdentity, "a bone no clip animates stays at rest");

    m->SetLayerWeight(1, 0.5f);
    Frames(1);
    ExpectRotation(spine->LocalRotation(), Euler(0, 25, 0), "half of the upper layer over the base");
    m->SetLayerWeight(1, 0.0f);
    m->SetLayerWeight(2, 1.0f);
    Frames(1);
    ExpectRotation(spine->LocalRotation(), Euler(0, 50, 0), "an additive layer adds its rotation");

    // A pose written outside the pass lasts until the next pass.
    m->SetBoneLocalRotation(HumanBone::Head, Euler(10, 0, 0));
    ExpectRotation(head->LocalRotation(), Euler(10, 0, 0), "written now");
    Frames(1);
    ExpectRotation(head->LocalRotation(), kQuatIdentity, "back at rest after the pass");
}

TEST_F(BodyTest, BindingAgainMidAnimationKeepsTheRestPose) {
    // Set-up binds the skeleton again whenever the character is enabled; a bone found again must keep its
    // rest pose rather than take the animated one, or the stride would add up on every binding.
    Step(0.5f);
    m->Rebind();
    Step(0.5f);
    ExpectRotation(thigh->LocalRotation(), thighRest * Euler(-30, 0, 0), "thigh at mid-stride after binding again");
    EXPECT_NEAR(hips->LocalPosition().y, 1.0f - 0.2f, 1e-5f);
}

TEST_F(BodyTest, RootMotionComesFromTheLayersWhoseMaskHasTheRoot) {
    // The upper layer plays a clip that moves 5 m/s sideways, but its mask leaves the root out.
    Step(1.0f);
    EXPECT_NEAR(m->GetTransform().Position().z, 2.0f, 1e-3f);
    EXPECT_NEAR(m->GetTransform().Position().x, 0.0f, 1e-5f);
    // A layer masked to the root replaces the base's root motion by its weight.
    m->SetLayerWeight(3, 1.0f);
    Step(1.0f);
    EXPECT_NEAR(m->GetTransform().Position().z, 2.0f - 4.0f, 1e-3f);
    m->SetLayerWeight(3, 0.5f);
    Step(1.0f);
    EXPECT_NEAR(m->GetTransform().Position().z, -2.0f - 1.0f, 1e-3f) << "halfway between 2 and -4 m/s";
}

/// Takes every kind of event argument.
class Receiver final : public Component {
    PLATFORM_COMPONENT(Receiver)
    std::vector<std::string> calls;
    void PlayStepSound(float v) { calls.push_back("step " + std::to_string(v).substr(0, 3)); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
    void Say(std::string_view s) { calls.push_back("say " + std::string(s)); }
    void Spawn(SceneObject* o) { calls.push_back("spawn " + (o ? o->Name() : std::string("none"))); }
    static void Describe(auto& f) {
        f.Method("PlayStepSound", &Receiver::PlayStepSound)
            .Method("Count", &Receiver::Count)
            .Method("Say", &Receiver::Say)
            .Method("Spawn", &Receiver::Spawn);
    }
};

TEST_F(BodyTest, EventsPassTheArgumentOfTheMethodsTypeAndOnlyFromWeightedLayers) {
    auto* r = m->Owner().AddComponent<Receiver>();
    // The upper layer (weight 1) and the additive lean layer (weight 0) play the same clip: its event
    // comes once, from the weighted layer.
    Step(1.0f);
    EXPECT_EQ(r->calls, (std::vector<std::string>{"step 0.5", "count 3", "say hide", "spawn Shell", "say upper"}));

    // Weights swapped: still once.
    r->calls.clear();
    m->SetLayerWeight(1, 0.0f);
    m->SetLayerWeight(2, 1.0f);
    Step(1.0f);
    EXPECT_EQ(std::count(r->calls.begin(), r->calls.end(), "say upper"), 1);
    // Both upper layers at weight 0: neither sends.
    r->calls.clear();
    m->SetLayerWeight(2, 0.0f);
    Step(1.0f);
    EXPECT_EQ(std::count(r->calls.begin(), r->calls.end(), "say upper"), 0);
    EXPECT_EQ(r->calls.size(), 4u) << "the base layer's events go on";
}

TEST_F(BodyTest, CrossFadeCanStartPartOfTheWayThrough) {
    const float dt = 1.0f / 60.0f;
    // Half a Stride (0.5 s) of blending, already half done, into Hold from a quarter of its length.
    m->CrossFade("Hold", 0.5f, 0, 0.25f, 0.5f);
    Frames(1);
    ASSERT_TRUE(m->IsInTransition(0));
    EXPECT_NEAR(m->NextState(0).normalizedTime, 0.25f + dt, 1e-4f);
    Step(0.2f);
    EXPECT_TRUE(m->IsInTransition(0));
    Step(0.05f + dt);
    EXPECT_FALSE(m->IsInTransition(0)) << "the remaining quarter second is over";
    EXPECT_TRUE(m->CurrentState(0).IsName("Hold"));

    // A transition time of 1 or more (the attack cycle passes 10) switches at once.
    m->CrossFade("Stride", 0.5f, 0, 0.0f, 10.0f);
    Frames(1);
    EXPECT_FALSE(m->IsInTransition(0));
    EXPECT_TRUE(m->CurrentState(0).IsName("Stride"));

    LogCapture log;
    m->CrossFade("Hold", 0.5f, 0, 0.0f, NAN);
    EXPECT_EQ(log.Count("non-finite"), 1);
}

TEST(AnimationClipFile, FaultsAreReportedWhereTheyStandAndTheSoundPartsKept) {
    const Json j = Json::parse(R"({
        "length": 2, "loop": true, "lenght": 3,
        "events": [ { "method": "Say", "string": "on", "time": 0.5 },
                    { "method": "Say", "time": 5 },
                    { "method": "Count", "int": "three" },
                    { "method": "Spawn", "object": "../outside" } ],
        "rootMotion": [ { "time": 0 }, { "time": 2, "position": [0, 0, 3] }, { "time": 1, "position": [1, 2] } ],
        "bones": [ { "bone": "Tail", "rotation": [ [0, 1, 2, 3] ] },
                   { "bone": "Head", "rotation": [ [0, 0, 10, 0], [9, 0, 0, 0] ] },
                   { "bone": "Head", "rotation": [ [0, 0, 0, 0] ] } ],
        "curves": [ { "name": "LeftFoot", "keys": [ [0, 1], [2, 0] ] }, { "keys": [ [0, 1] ] } ] })");
    LogCapture log;
    ReadContext ctx("anim/Bad.json", nullptr);
    auto clip = AnimationClip::FromJson("Bad", j, ctx);
    ASSERT_NE(clip, nullptr);
    for (const char* place :
         {"anim/Bad.json:/lenght: unknown field", "anim/Bad.json:/events/1/time", "anim/Bad.json:/events/2/int",
          "anim/Bad.json:/events/3/object", "anim/Bad.json:/rootMotion/2/position", "anim/Bad.json:/bones/0/bone",
          "anim/Bad.json:/bones/1: bone key time outside", "anim/Bad.json:/bones/2/bone",
          "anim/Bad.json:/curves/1: a curve needs a name"})
        EXPECT_TRUE(log.Contains(place)) << place << "\n" << log.Dump();
    EXPECT_EQ(clip->Length(), 2.0f);
    ASSERT_EQ(clip->Events().size(), 1u);
    EXPECT_EQ(clip->Events()[0].stringParameter, "on");
    EXPECT_EQ(clip->RootKeys().size(), 2u);
    ASSERT_EQ(clip->BoneTracks().size(), 1u);
    EXPECT_EQ(clip->BoneTracks()[0].rotations.size(), 1u);
    ExpectRotation(clip->BoneTracks()[0].SampleRotation(1.0f), Euler(0, 10, 0), "the kept key");
    EXPECT_EQ(clip->FindCurve("LeftFoot"), 0);
}

TEST(AnimationGraphFile, FaultsAreReportedLikeAScenesAndTheSoundPartsKept) {
    const Json j = Json::parse(R"({
        "parameters": [ { "name": "Speed", "type": "float", "default": true }, { "name": "X", "kind": 1 } ],
        "extra": 1,
        "layers": [ { "name": "Base", "mask": ["Hips", "Tail"],
          "states": [ { "name": "Idle", "speed": 500, "loop": 3 }, { "nam": "Oops" } ],
          "transitions": [ { "from": "Idle", "to": "Idle", "exitTime": "soon" },
                           { "from": "Idle", "to": "Idle", "exitTime": 0.5,
                             "conditions": [ { "parameter": "Speed", "mode": "sideways" } ] } ] },
          { "name": "Upper", "weight": 3, "states": [ { "name": "Idle" } ] } ] })");
    LogCapture log;
    ReadContext ctx("anim/Bad.json", nullptr);
    auto graph = AnimationGraph::FromJson("Bad", j, ctx, nullptr);
    ASSERT_NE(graph, nullptr);
    for (const char* place :
         {"anim/Bad.json:/extra: unknown field", "anim/Bad.json:/parameters/0/default: expected a number",
          "anim/Bad.json:/parameters/1/kind: unknown field", "anim/Bad.json:/layers/0/mask/1: no humanoid bone",
          "anim/Bad.json:/layers/0/states/0/speed: 500 is not from -100 to 100",
          "anim/Bad.json:/layers/0/states/0/loop: expected true or false",
          "anim/Bad.json:/layers/0/states/1: a state needs a name",
          "anim/Bad.json:/layers/0/transitions/0/exitTime: expected a number",
          "anim/Bad.json:/layers/0/transitions/1/conditions/0/mode: unknown condition mode",
          "anim/Bad.json:/layers/1/weight: 3 is not from 0 to 1"})
        EXPECT_TRUE(log.Contains(place)) << place << "\n" << log.Dump();
    ASSERT_EQ(graph->Parameters().size(), 2u) << "a fault in a field keeps the parameter";
    const LayerDesc& base = graph->Layers()[0];
    EXPECT_EQ(base.mask, MaskBit(static_cast<int>(HumanBone::Hips)));
    ASSERT_EQ(base.states.size(), 1u);
    EXPECT_EQ(base.states[0].speed, 100.0f) << "clamped into its range";
    EXPECT_TRUE(base.transitions.empty()) << "a transition with a broken piece would fire wrongly";
    EXPECT_EQ(graph->Layers()[1].weight, 1.0f);
}

}  // namespace
