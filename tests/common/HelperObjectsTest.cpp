/*
 * Checks the helpers that work on object trees and on names. The tree tests build small
 * hierarchies in the fixture's world, call one recursive helper and then look at the objects it
 * should have changed as well as those it should have left alone. The name and index tests need no
 * world. They pass in seeded generators, so the random results repeat from run to run.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/HelperObjects.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using platform::SceneObject;
using platform::Vec3;

namespace {

class HelperObjects : public testing_support::WorldFixture {
protected:
    // The names have to be set before the helpers run, as these look layers up by name. `Smoke` is
    // left out so that one test can use it as an unknown layer.
    void SetUp() override {
        W().GetLayers().SetName(8, "Character");
        W().GetLayers().SetName(9, "Head");
        W().GetLayers().SetName(14, "Enemy");
    }

    /// root -> hips -> (spine -> head -> hat), (leg)
    struct Body {
        SceneObject *root, *hips, *spine, *head, *hat, *leg;
    };
    // Parents are created first because each child needs its parent's transform. Head and hat get
    // layer 9 by hand; the other four keep the layer of a new object, so a change to them is
    // visible.
    Body MakeBody() {
        Body b{};
        b.root = W().CreateObject("root");
        b.hips = W().CreateObject("hips", &b.root->GetTransform());
        b.spine = W().CreateObject("spine", &b.hips->GetTransform());
        b.head = W().CreateObject("head", &b.spine->GetTransform());
        b.hat = W().CreateObject("hat", &b.head->GetTransform());
        b.leg = W().CreateObject("leg", &b.hips->GetTransform());
        b.head->SetLayer(9);
        b.hat->SetLayer(9);
        return b;
    }
};

TEST_F(HelperObjects, CharacterLayerSkipsTheHeadSubtree) {
    Body b = MakeBody();
    Helper::ChangeLayersRecursively(b.root->GetTransform(), "Character");
    for (SceneObject* o : {b.root, b.hips, b.spine, b.leg}) EXPECT_EQ(o->Layer(), 8) << o->Name();
    // The hat hangs below the head and is left alone with it, while the leg, on another branch, is
    // still reached.
    EXPECT_EQ(b.head->Layer(), 9);
    EXPECT_EQ(b.hat->Layer(), 9);
}

TEST_F(HelperObjects, OtherLayersChangeTheHeadToo) {
    Body b = MakeBody();
    Helper::ChangeLayersRecursively(b.root->GetTransform(), "Enemy");
    for (SceneObject* o : {b.root, b.hips, b.spine, b.head, b.hat, b.leg}) EXPECT_EQ(o->Layer(), 14) << o->Name();
}

TEST_F(HelperObjects, UnknownLayerNameIsLoggedAndChangesNothing) {
    Body b = MakeBody();
    // The capture has to exist before the call, or the message would be missed.
    platform::LogCapture log;
    Helper::ChangeLayersRecursively(b.root->GetTransform(), "Smoke");
    EXPECT_EQ(b.root->Layer(), 0);
    EXPECT_EQ(b.head->Layer(), 9);
    EXPECT_TRUE(log.Contains("[Smoke]")) << log.Dump();
}

TEST_F(HelperObjects, EnableAllParentsActivatesTheWholeChain) {
    Body b = MakeBody();
    b.root->SetActive(false);
    b.spine->SetActive(false);
    b.hat->SetActive(false);
    b.leg->SetActive(false);
    Helper::EnableAllParents(*b.hat);
    // The hat is active in the hierarchy only if the hat itself, head, spine, hips and root are
    // all switched on. The hat was off too, so the helper must start with the object it is given
    // and not with its parent.
    EXPECT_TRUE(b.hat->ActiveInHierarchy());
    EXPECT_TRUE(b.root->ActiveSelf());
    EXPECT_FALSE(b.leg->ActiveSelf());  // siblings on the way are left alone
}

TEST_F(HelperObjects, CopyTransformsFollowsNamesAndSkipsStrangers) {
    SceneObject* src = W().CreateObject("src");
    SceneObject* arm = W().CreateObject("arm", &src->GetTransform());
    // The source arm ends up at (1, 2, 3) + (0, 1, 0) = (1, 3, 3). The target arm starts at its
    // parent's origin and has to arrive at the same place.
    src->GetTransform().SetPosition(Vec3(1, 2, 3));
    arm->GetTransform().SetLocalPosition(Vec3(0, 1, 0));
    SceneObject* dst = W().CreateObject("dst");
    SceneObject* dstArm = W().CreateObject("arm", &dst->GetTransform());
    SceneObject* stranger = W().CreateObject("tail", &dst->GetTransform());
    // No source child is called `tail`, so its local offset has to survive: (1, 2, 3) + (0, 0, -1)
    // = (1, 2, 2).
    stranger->GetTransform().SetLocalPosition(Vec3(0, 0, -1));

    Helper::CopyTransformsRecurse(src->GetTransform(), dst->GetTransform());
    EXPECT_EQ(dst->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(dstArm->GetTransform().Position(), Vec3(1, 3, 3));
    EXPECT_EQ(stranger->GetTransform().Position(), Vec3(1, 2, 2));  // moved with its parent only
}

TEST_F(HelperObjects, NewObjectIsAHiddenCharacterLayerChild) {
    SceneObject* parent = W().CreateObject("hand");
    // The parent is moved off the origin, so a marker that kept its world position would show a
    // local position other than 0.
    parent->GetTransform().SetPosition(Vec3(5, 0, 0));
    platform::Transform* marker = Helper::NewObject(parent->GetTransform(), "marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Parent(), &parent->GetTransform());
    EXPECT_EQ(marker->LocalPosition(), Vec3(0));
    EXPECT_EQ(marker->Owner().Layer(), 8);
    // The flags are a bit set, so one bit is tested and others may be set beside it.
    EXPECT_TRUE(marker->Owner().HideFlagsValue() & platform::kHideInHierarchy);
}

TEST(HelperNames, CorrectNameRemovesEveryClone) {
    // The suffix is removed wherever it stands, and the text around it, spaces included, is kept.
    // An unclosed `(Clone` is not a match.
    const std::pair<std::string, std::string> cases[] = {
        {"Rifle(Clone)", "Rifle"},
        {"Rifle(Clone)(Clone)", "Rifle"},
        {"(Clone)Rifle(Clone) x", "Rifle x"},
        {"Rifle", "Rifle"},
        {"", ""},
        {"(Clone", "(Clone"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Helper::CorrectName(in), out) << in;
}

TEST(HelperNames, RandomStringsUseTheAlphabetAndTheSeed) {
    platform::Random a(7), b(7);
    // Lengths of 0 and below give an empty string and must draw nothing from `a`. A draw here
    // would put it out of step with `b`, and the comparison of the two strings further down would
    // fail.
    EXPECT_EQ(Helper::GenerateRandomString(0, a), "");
    EXPECT_EQ(Helper::GenerateRandomString(-3, a), "");
    const std::string s = Helper::GenerateRandomString(8, a);
    ASSERT_EQ(s.size(), 8u);
    for (char c : s) EXPECT_NE(std::string("abcdefghijklmnopqrstuvwxyz0123456789").find(c), std::string::npos);
    EXPECT_EQ(Helper::GenerateRandomString(8, b), s);  // same seed, same name

    // Over many draws every character turns up, the last ones of the alphabet included.
    std::set<char> seen;
    const std::string many = Helper::GenerateRandomString(4000, a);
    seen.insert(many.begin(), many.end());
    // The alphabet has 26 letters and 10 digits. With 4000 draws the chance of missing one of them
    // is negligible, and the fixed seed makes the outcome the same on each run.
    EXPECT_EQ(seen.size(), 36u);
}

TEST(HelperNames, RandomIndexNeverRepeatsAndReachesEveryEntry) {
    platform::Random random(3);
    int index = 0;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The call overwrites `index` with its result, so the old value has to be saved first.
        const int previous = index;
        const int next = Helper::GetRandomIndex(index, 4, random);
        EXPECT_NE(next, previous);
        EXPECT_EQ(next, index);
        EXPECT_GE(next, 0);
        EXPECT_LT(next, 4);
        seen.insert(next);
    }
    EXPECT_EQ(seen.size(), 4u);
    // With one entry there is no other index to move to, so the rule against repeats gives way and
    // 0 comes back. An empty list gives 0 as well, so a caller must check for that before using
    // the index.
    int single = 0;
    EXPECT_EQ(Helper::GetRandomIndex(single, 1, random), 0);
    EXPECT_EQ(Helper::GetRandomIndex(single, 0, random), 0);
    EXPECT_EQ(Helper::ButtonsStatus(21), std::vector<bool>(21, true));
    EXPECT_TRUE(Helper::ButtonsStatus(-1).empty());
}

}  // namespace
