// Lifetime, handles, hierarchy, instantiate and find.

#include <gtest/gtest.h>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

// Exercises a world's object model: when destroyed things vanish, how handles resolve, which
// callbacks run, what a copy takes over and what searches return. Small components act as probes:
// one carries handles and plain fields so copies can be inspected, another writes its callbacks to
// a shared log. Tests build objects in the fixture's world, change them or advance time, then
// compare pointers, handles or the log. The log is reached through a static pointer that the
// fixture sets before each test and clears afterwards.
struct Target {
    Handle<SceneObject> object;
    float weight = 1.0f;
    static void Describe(auto& f) { f.Field("object", &Target::object).Field("weight", &Target::weight); }
};

// Instantiate carries over what Describe lists, so a field left out starts at its default in the
// copy. The handles cover the cases of remapping, including those nested in a vector of described
// structs.
class Holder final : public Component {
    PLATFORM_COMPONENT(Holder)
    Handle<SceneObject> inside;
    Handle<SceneObject> outside;
    Handle<Holder> peer;
    std::vector<Target> targets;
    int counter = 0;  // designer field
    int runtime = 0;  // private state: not copied
    static void Describe(auto& f) {
        f.Field("inside", &Holder::inside)
            .Field("outside", &Holder::outside)
            .Field("peer", &Holder::peer)
            .Field("targets", &Holder::targets)
            .Field("counter", &Holder::counter);
    }
};

// Callbacks that run before a test sets the label are logged with an empty one. Tests that start
// from an active object therefore clear the log after their setup.
class Lifecycle final : public Component {
    PLATFORM_COMPONENT(Lifecycle)
    static std::vector<std::string>* log;
    std::string label;
    static void Describe(auto& f) { f.Field("label", &Lifecycle::label); }
    void Note(const char* what) {
        if (log) log->push_back(label + ":" + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnDestroy() override { Note("destroy"); }
};
std::vector<std::string>* Lifecycle::log = nullptr;

class ObjectModelTest : public testing_support::WorldFixture {
protected:
    void SetUp() override { Lifecycle::log = &log_; }
    // log_ belongs to this class and is destroyed before the base fixture, so the static pointer
    // is cleared first. A callback arriving later then finds null and writes nothing, instead of
    // reaching a dead vector.
    void TearDown() override { Lifecycle::log = nullptr; }
    std::vector<std::string> log_;
};

// Destruction has two stages. Handles and searches lose the objects inside the Destroy call, while
// the memory and the object count stay until the frame ends, so raw pointers taken earlier can
// still be read in that frame.
TEST_F(ObjectModelTest, DestroyEmptiesHandlesAtOnceAndFreesAtFrameEnd) {
    SceneObject* parent = W().CreateObject("parent");
    SceneObject* child = W().CreateObject("child", &parent->GetTransform());
    auto* holder = child->AddComponent<Holder>();
    Handle<SceneObject> hp = parent->GetHandle(), hc = child->GetHandle();
    Handle<Holder> hh(holder);
    std::size_t before = W().ObjectCount();

    W().Destroy(parent);
    // Empty at once, children and components included; memory still valid this frame.
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hh);
    EXPECT_EQ(hp, hc);  // two empty handles are equal
    // This read is allowed only because no frame has ended since Destroy. After the Frames call
    // below, the raw pointers parent, child and holder must not be used.
    EXPECT_EQ(child->Name(), "child");
    EXPECT_EQ(W().ObjectCount(), before);
    EXPECT_EQ(W().FindByName("child"), nullptr);

    Frames(1);
    // Parent and child make the two; the Holder component is not part of the object count.
    EXPECT_EQ(W().ObjectCount(), before - 2);
    // A new object in a reused slot is never named by the stale handle.
    SceneObject* fresh = W().CreateObject("fresh");
    EXPECT_FALSE(hp);
    EXPECT_NE(hp, fresh->GetHandle());
    EXPECT_NE(fresh->InstanceId(), 0);
    EXPECT_NE(fresh->InstanceId(), -1);
}

TEST_F(ObjectModelTest, EachWorldHasItsOwnHandleTable) {
    auto first = std::make_unique<World>();
    World second;
    SceneObject* a = first->CreateObject("a");
    auto* ha = a->AddComponent<Holder>();
    SceneObject* b = second.CreateObject("b");
    auto* hb = b->AddComponent<Holder>();
    // Ids count per world: what one world creates never moves the ids of another.
    EXPECT_EQ(a->InstanceId(), b->InstanceId());
    EXPECT_EQ(ha->InstanceId(), hb->InstanceId());
    // One handle for the object and one for its Holder make two in each world.
    EXPECT_EQ(first->LiveHandles(), 2u);
    EXPECT_EQ(second.LiveHandles(), 2u);

    // Same slot in both tables, yet each handle names its own world's object.
    Handle<SceneObject> toA = a->GetHandle(), toB = b->GetHandle();
    EXPECT_EQ(toA.Get(), a);
    EXPECT_EQ(toB.Get(), b);
    EXPECT_NE(toA, toB);

    // The handles of a world that is gone test empty, even once a new world takes its place.
    first.reset();
    // The handle must answer without reading the world it came from, since that memory is already
    // freed.
    EXPECT_FALSE(toA);
    World third;
    SceneObject* c = third.CreateObject("c");
    // Numbering starts at 1 again, so c has the id that a once had. An id alone therefore cannot
    // tell whether a handle still names something living.
    EXPECT_EQ(c->InstanceId(), 1);
    EXPECT_FALSE(toA);
    EXPECT_EQ(toB.Get(), b);
}

TEST_F(ObjectModelTest, EachWorldHasItsOwnLayerNames) {
    World plain;
    W().GetLayers().SetName(9, "Guards");
    // Layer 9 gives bit 512 and Default, layer 0, gives bit 1, so the mask is 513. The unknown
    // name adds no bit and does not spoil the others.
    EXPECT_EQ(W().GetLayers().GetMask({"Guards", "Default", "Nothing"}).value, (1u << 9) | 1u);
    EXPECT_EQ(plain.GetLayers().NameToLayer("Guards"), -1);
    EXPECT_EQ(plain.GetLayers().LayerToName(0), "Default");

    // A world on the shipped content reads the project's names; the others keep theirs.
    WorldSettings settings;
    // The content root has to be set before the world is constructed, because the settings are
    // handed to its constructor.
    settings.contentRoot = testing_support::ContentDir();
    World shipped(settings);
    EXPECT_EQ(shipped.GetLayers().NameToLayer("Character"), 8);
    EXPECT_EQ(shipped.GetLayers().NameToLayer("Guards"), -1);
    EXPECT_EQ(plain.GetLayers().NameToLayer("Character"), -1);
    EXPECT_EQ(W().GetLayers().NameToLayer("Character"), -1);
}

TEST_F(ObjectModelTest, DestroyedComponentGetsNoMoreCallbacks) {
    SceneObject* o = W().CreateObject("o");
    auto* c = o->AddComponent<Lifecycle>();
    c->label = "a";
    Frames(1);
    W().Destroy(c);
    // Clearing after Destroy leaves out whatever the call itself logged. The frames that follow,
    // including the one that frees the component, must add nothing.
    log_.clear();
    Frames(2);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(o->GetComponent<Lifecycle>(), nullptr);
}

TEST_F(ObjectModelTest, DelayedDestroyCountsScaledTime) {
    SceneObject* o = W().CreateObject("o");
    Handle<SceneObject> h = o->GetHandle();
    W().Destroy(o, 0.5f);
    W().SetTimeScale(0.0f);
    Step(2.0f);
    EXPECT_TRUE(h) << "paused time must not count";
    W().SetTimeScale(1.0f);
    Step(0.4f);
    EXPECT_TRUE(h);
    // Only time at scale 1 counts: 0.4 + 0.2 = 0.6 passes the delay of 0.5, while the 2 seconds
    // spent at scale 0 added nothing.
    Step(0.2f);
    EXPECT_FALSE(h);
}

TEST_F(ObjectModelTest, CallbacksOfAddAndActivation) {
    SceneObject* o = W().CreateObject("o");
    // Deactivating first holds back the callbacks, so the label is in place before create is
    // logged.
    o->SetActive(false);
    auto* c = o->AddComponent<Lifecycle>();
    c->label = "c";
    EXPECT_TRUE(log_.empty()) << "nothing runs on an inactive object";
    o->SetActive(true);
    EXPECT_EQ(log_, (std::vector<std::string>{"c:create", "c:enable"}));
    c->SetEnabled(true);  // no transition
    EXPECT_EQ(log_.size(), 2u);
    // Activation runs create and enable at once, but start waits for the next frame and comes just
    // before the first update.
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"c:create", "c:enable", "c:start", "c:update"}));
    log_.clear();
    o->SetActive(false);
    // The repeated call changes no state, so a single disable is logged.
    o->SetActive(false);
    EXPECT_EQ(log_, (std::vector<std::string>{"c:disable"}));
}

TEST_F(ObjectModelTest, StartWaitsForFirstEnable) {
    SceneObject* o = W().CreateObject("o");
    auto* c = o->AddComponent<Lifecycle>();
    c->label = "c";
    c->SetEnabled(false);
    // Drops the entries from adding and disabling. What follows shows that start is postponed
    // while the component is disabled, not skipped: it runs in the first frame after enabling.
    log_.clear();
    Frames(2);
    EXPECT_TRUE(log_.empty());
    c->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"c:enable", "c:start", "c:update"}));
}

// Instantiate copies the whole tree and then has to decide for each handle whether its target was
// copied too. Targets inside the tree are swapped for their copies and others stay as they are.
// Without the swap, a copy would go on pointing into its template.
TEST_F(ObjectModelTest, InstantiateCopiesFieldsAndRemapsReferencesInsideTheTree) {
    SceneObject* outsider = W().CreateObject("outsider");
    SceneObject* tpl = W().CreateTemplate("Chaser");
    SceneObject* eye = W().CreateObject("eye", &tpl->GetTransform());  // a child of a template is a template
    ASSERT_TRUE(eye->IsTemplate());

    auto* h = tpl->AddComponent<Holder>();
    h->inside = eye->GetHandle();
    h->outside = outsider->GetHandle();
    // Points at the component that holds it, so the copy's handle must name the copied Holder and
    // not this one.
    h->peer = Handle<Holder>(h);
    h->targets = {Target{tpl->GetHandle(), 2.0f}, Target{outsider->GetHandle(), 3.0f}};
    h->counter = 7;
    h->runtime = 99;
    tpl->SetTag("Enemy");
    tpl->SetLayer(9);
    tpl->GetTransform().SetLocalPosition({1, 2, 3});

    SceneObject* copy = W().Instantiate(*tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Chaser(Clone)");
    EXPECT_EQ(copy->Tag(), "Enemy");
    EXPECT_EQ(copy->Layer(), 9);
    // No pose was given in options, so the copy takes the template's own.
    EXPECT_EQ(copy->GetTransform().Position(), Vec3(1, 2, 3));
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_NE(hc, h);
    ASSERT_EQ(copy->GetTransform().ChildCount(), 1);
    // Child(0) is a transform; Owner leads back to the object it belongs to.
    SceneObject* eyeCopy = &copy->GetTransform().Child(0)->Owner();
    EXPECT_EQ(eyeCopy->Name(), "eye");
    EXPECT_EQ(hc->inside.Get(), eyeCopy) << "reference inside the tree goes to the copy";
    EXPECT_EQ(hc->outside.Get(), outsider) << "reference outside the tree is kept";
    EXPECT_EQ(hc->peer.Get(), hc);
    ASSERT_EQ(hc->targets.size(), 2u);
    EXPECT_EQ(hc->targets[0].object.Get(), copy);
    EXPECT_EQ(hc->targets[1].object.Get(), outsider);
    EXPECT_EQ(hc->targets[1].weight, 3.0f);
    EXPECT_EQ(hc->counter, 7);
    EXPECT_EQ(hc->runtime, 0) << "runtime state is not a designer field";
    EXPECT_FALSE(tpl->ActiveInHierarchy()) << "templates are never live";
    // The template's Holder was created earlier and would come first if templates took part in the
    // search.
    EXPECT_EQ(W().FindFirst<Holder>(), hc) << "find never returns a template";
}

class Needed final : public Component {
    PLATFORM_COMPONENT(Needed)
    int value = 0;
    static void Describe(auto& f) { f.Field("value", &Needed::value).SingleInstance(); }
};
// Naming Needed here is what makes AddComponent put one on the object as well; a test never adds
// it by hand.
class Needs final : public Component {
    PLATFORM_COMPONENT(Needs)
    static void Describe(auto& f) { f.template Requires<Needed>(); }
};

TEST_F(ObjectModelTest, RequiredComponentsAreAddedOnceAndCopiedOnce) {
    SceneObject* o = W().CreateObject("o");
    o->AddComponent<Needs>();
    ASSERT_EQ(o->GetComponents<Needed>().size(), 1u);
    // A value other than the default 0 tells a copied component from one freshly added to meet the
    // requirement.
    o->GetComponent<Needed>()->value = 5;
    SceneObject* copy = W().Instantiate(*o);
    ASSERT_EQ(copy->GetComponents<Needed>().size(), 1u) << "the copy takes the original's, adds no second one";
    EXPECT_EQ(copy->GetComponent<Needed>()->value, 5);
}

TEST_F(ObjectModelTest, InstantiateWithParentPoseAndInactiveCopy) {
    SceneObject* tpl = W().CreateTemplate("Thing");
    tpl->AddComponent<Lifecycle>()->label = "t";
    EXPECT_TRUE(log_.empty()) << "components of templates get no callbacks";

    SceneObject* parent = W().CreateObject("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});

    InstantiateOptions opts;
    opts.parent = &parent->GetTransform();
    // Position and rotation in the options are in world space even with a parent. Read as local
    // values under the parent at (10, 0, 0), this position would end up at (10, 5, 0) and the copy
    // would be turned by 90 degrees.
    opts.position = Vec3(0, 5, 0);
    opts.rotation = Euler(0, 0, 0);
    opts.inactive = true;
    opts.name = "Renamed";
    SceneObject* copy = W().Instantiate(*tpl, opts);
    EXPECT_EQ(copy->Name(), "Renamed");
    EXPECT_EQ(copy->GetTransform().Parent(), &parent->GetTransform());
    EXPECT_NEAR(Distance(copy->GetTransform().Position(), Vec3(0, 5, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Angle(copy->GetTransform().Rotation(), kQuatIdentity), 0.0f, 1e-2f);
    EXPECT_TRUE(log_.empty()) << "an inactive copy waits";
    copy->SetActive(true);
    EXPECT_EQ(log_, (std::vector<std::string>{"t:create", "t:enable"}));
}

TEST_F(ObjectModelTest, FindSeesActiveObjectsInCreationOrder) {
    SceneObject* a = W().CreateObject("a");
    SceneObject* b = W().CreateObject("b");
    SceneObject* c = W().CreateObject("c");
    a->SetTag("Player");
    c->SetTag("Player");
    a->AddComponent<Holder>();
    b->AddComponent<Holder>()->SetEnabled(false);  // enabled flag is ignored by find
    c->AddComponent<Holder>();
    EXPECT_EQ(W().FindAll<Holder>().size(), 3u);
    a->SetActive(false);
    // The first tagged object, a, is inactive and therefore passed over.
    EXPECT_EQ(W().FindWithTag("Player"), c);
    EXPECT_EQ(W().FindFirst<Holder>(), b->GetComponent<Holder>());
    EXPECT_EQ(W().FindByName("a"), nullptr);
    b->SetTag("Player");  // tags set at run time are found
    // The order is that of creation, not of tagging: b got its tag after c and still comes first.
    EXPECT_EQ(W().FindAllWithTag("Player"), (std::vector<SceneObject*>{b, c}));
}

TEST_F(ObjectModelTest, GetComponentVariants) {
    SceneObject* root = W().CreateObject("root");
    SceneObject* mid = W().CreateObject("mid", &root->GetTransform());
    SceneObject* leaf = W().CreateObject("leaf", &mid->GetTransform());
    auto* r = root->AddComponent<Holder>();
    auto* l = leaf->AddComponent<Holder>();
    // The upward search begins at the object itself, so leaf finds its own Holder before the one
    // on root.
    EXPECT_EQ(leaf->GetComponentInParent<Holder>(), l);
    EXPECT_EQ(mid->GetComponentInParent<Holder>(), r);
    // Goes straight to the top object, past the Holder that leaf has itself.
    EXPECT_EQ(leaf->GetComponentInRoot<Holder>(), r);
    EXPECT_EQ(root->GetComponentsInChildren<Holder>(), (std::vector<Holder*>{r, l}));
    mid->SetActive(false);
    // Deactivating mid hides everything below it, so leaf's Holder is missing although leaf's own
    // flag is unchanged. Passing true brings it back.
    EXPECT_EQ(root->GetComponentsInChildren<Holder>(), (std::vector<Holder*>{r}));
    EXPECT_EQ(root->GetComponentsInChildren<Holder>(true).size(), 2u);
    EXPECT_EQ(root->GetTransform().Find("mid/leaf"), &leaf->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("mid/none"), nullptr);
}

TEST_F(ObjectModelTest, HierarchyKeepsOrDropsWorldPose) {
    SceneObject* p = W().CreateObject("p");
    SceneObject* c = W().CreateObject("c");
    p->GetTransform().SetPosition({0, 0, 10});
    p->GetTransform().SetEulerAngles({0, 90, 0});
    p->GetTransform().SetLocalScale({2, 2, 2});
    c->GetTransform().SetPosition({1, 0, 0});

    // Keeping the world pose means working out a new local one. Under a parent at (0, 0, 10),
    // turned by 90 degrees and scaled by 2, the world point (1, 0, 0) becomes local (5, 0, 0.5).
    c->GetTransform().SetParent(&p->GetTransform(), true);
    EXPECT_NEAR(Distance(c->GetTransform().Position(), Vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_EQ(p->GetTransform().ChildCount(), 1);
    EXPECT_EQ(p->GetTransform().Child(0), &c->GetTransform());
    EXPECT_EQ(p->GetTransform().Child(1), nullptr);

    // Detaching with the world pose kept makes local (1, 0, 0) again, the start the next step
    // needs.
    c->GetTransform().SetParent(nullptr, true);
    c->GetTransform().SetParent(&p->GetTransform(), false);
    // Local pose kept: local (1,0,0) scaled by 2, turned 90 degrees clockwise: +x goes to -z.
    EXPECT_NEAR(Distance(c->GetTransform().Position(), Vec3(0, 0, 8)), 0.0f, 1e-4f);

    // Refusals: under itself or its own child.
    testing::internal::CaptureStderr();
    // c is a child of p at this point, so accepting the call would close a loop in the hierarchy.
    // Anything printed meanwhile is captured and dropped; the unchanged parent is the check.
    p->GetTransform().SetParent(&c->GetTransform());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p->GetTransform().Parent(), nullptr);
}

TEST_F(ObjectModelTest, DeactivatingParentDisablesChildrenButKeepsTheirOwnFlag) {
    SceneObject* p = W().CreateObject("p");
    SceneObject* c = W().CreateObject("c", &p->GetTransform());
    c->AddComponent<Lifecycle>()->label = "c";
    log_.clear();
    p->SetActive(false);
    // An object's own flag and its state in the hierarchy are separate: the second also needs
    // active parents. The flag survives, so the child can come back with its parent.
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_FALSE(c->ActiveInHierarchy());
    EXPECT_EQ(log_, (std::vector<std::string>{"c:disable"}));
    c->SetActive(true);  // does not activate its parent
    EXPECT_FALSE(c->ActiveInHierarchy());
}

}  // namespace
