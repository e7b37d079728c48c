/*
 * Checks the animation helpers: a list of clip overrides that is edited by name, a parameter
 * lookup on a state machine, and the set-up of a line strip. The list is tried first with pairs
 * written by hand, then in the full round trip of filling it from an override graph, editing it
 * and applying it back. Clips are compared as shared pointers, so identity counts and not content.
 * The tests build their own worlds and graphs and share no state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/HelperAnimation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/core/Json.h"
#include "platform/core/World.h"
#include "platform/effects/LineStrip.h"

using platform::AnimationClip;
using platform::ClipOverride;

namespace {

// Each call allocates a new clip, so two clips made with the same name still compare as different.
std::shared_ptr<const AnimationClip> Clip(const char* name) {
    return std::make_shared<AnimationClip>(name, 1.0f, true);
}

TEST(AnimationClipOverrides, ReadsAndWritesTheFirstPairByBaseClipName) {
    const auto idle = Clip("_Idle"), shoot = Clip("_Shoot"), rifleIdle = Clip("RifleIdle"),
               pistolIdle = Clip("PistolIdle"), knife = Clip("Knife");
    Helper::AnimationClipOverrides clips(4);
    // The third pair has its own slot name, but its base clip is also called `_Idle`. Two pairs
    // therefore match that name, and their order in the list decides which one is read and
    // written.
    clips.overrides = {
        ClipOverride{"_Idle", idle, nullptr}, ClipOverride{"_Shoot", shoot, nullptr},
        ClipOverride{"_Idle2", idle, rifleIdle},  // a second pair on the same base clip
    };

    EXPECT_EQ(clips["_Idle"], nullptr);  // the first pair has no replacement yet
    EXPECT_TRUE(clips.Set("_Idle", pistolIdle));
    EXPECT_EQ(clips["_Idle"], pistolIdle);
    EXPECT_EQ(clips.overrides[0].original, idle);          // the base clip is kept
    EXPECT_EQ(clips.overrides[2].replacement, rifleIdle);  // later namesakes untouched

    // Names are matched exactly; unknown names neither read nor add a pair.
    EXPECT_EQ(clips["_idle"], nullptr);
    EXPECT_FALSE(clips.Set("_Melee", knife));
    EXPECT_EQ(clips.overrides.size(), 3u);
    EXPECT_EQ(clips["_Melee"], nullptr);
}

TEST(AnimationClipOverrides, MissingBaseClipIsFoundByItsSlotName) {
    Helper::AnimationClipOverrides clips;
    // With a null base clip there is no clip name to compare, so the slot name has to serve as the
    // key.
    clips.overrides = {ClipOverride{"_Reload", nullptr, nullptr}};
    const auto reload = Clip("RifleReload");
    EXPECT_TRUE(clips.Set("_Reload", reload));
    EXPECT_EQ(clips["_Reload"], reload);
}

TEST(HelperLineRenderer, TrajectoryLineStartsHiddenWithItsShape) {
    platform::World world;
    platform::SceneObject* hand = world.CreateObject("hand");
    platform::LineStrip* line = nullptr;
    // The pointer goes in as null and is filled by the call, which also has to attach the
    // component to `hand`.
    Helper::SetLineRenderer(line, *hand);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(hand->GetComponent<platform::LineStrip>(), line);
    EXPECT_FALSE(line->Enabled());
    EXPECT_EQ(line->PositionCount(), 50);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 0.1f);
    EXPECT_FALSE(line->castShadows || line->receiveShadows);
    EXPECT_FLOAT_EQ(line->WidthAt(0.0f), 0.05f);
    EXPECT_FLOAT_EQ(line->WidthAt(1.0f), 0.1f);
}

}  // namespace

#include "platform/animation/AnimationGraph.h"
#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"

namespace {

std::shared_ptr<const platform::AnimationGraph> WeaponGraph() {
    const platform::Json j = platform::Json::parse(R"({
        "parameters": [ { "name": "Move", "type": "bool" }, { "name": "Sprint", "type": "bool" } ],
        "clips": { "_Idle": { "length": 1, "loop": true }, "_Shoot": { "length": 0.5, "loop": false } },
        "layers": [ { "name": "Base", "defaultState": "Idle",
                      "states": [ { "name": "Idle", "clip": "_Idle" }, { "name": "Shoot", "clip": "_Shoot" } ] } ] })");
    platform::ReadContext ctx("weapon.json", nullptr);
    return platform::AnimationGraph::FromJson("weapon", j, ctx, nullptr);
}

TEST(AnimationClipOverrides, FilledFromAnOverrideGraphAndAppliedBack) {
    auto graph = WeaponGraph();
    ASSERT_NE(graph, nullptr);
    platform::AnimationOverrides overrides(graph);
    Helper::AnimationClipOverrides clips(overrides.SlotCount());
    clips.Fill(overrides);
    // The constructor was given the slot count, 2, and the fill brings 2 pairs. A size of 4 would
    // mean that the count had left blank entries in front.
    ASSERT_EQ(clips.overrides.size(), 2u);
    const auto rifleShot = Clip("RifleShot");
    EXPECT_TRUE(clips.Set("_Shoot", rifleShot));
    EXPECT_EQ(overrides.Get("_Shoot"), nullptr);  // nothing changes until the list is applied
    clips.ApplyTo(overrides);
    EXPECT_EQ(overrides.Get("_Shoot"), rifleShot);
    // The `_Idle` pair went through the list without a replacement, so applying it must leave that
    // slot empty.
    EXPECT_EQ(overrides.Get("_Idle"), nullptr);
}

TEST(HelperAnimation, HasParameterMatchesWholeNames) {
    platform::World world;
    auto* machine = world.CreateObject("body")->AddComponent<platform::AnimationStateMachine>();
    machine->SetGraph(WeaponGraph());
    EXPECT_TRUE(Helper::HasParameter("Move", *machine));
    EXPECT_TRUE(Helper::HasParameter("Sprint", *machine));
    // A prefix of `Move` must not match, nor may a name that differs only in case.
    EXPECT_FALSE(Helper::HasParameter("Mov", *machine));
    EXPECT_FALSE(Helper::HasParameter("move", *machine));
}

}  // namespace
