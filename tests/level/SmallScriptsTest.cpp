// The home screen's buttons, the offline badge, the singleton, timed and touch removal, and the bullet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "level/checkmyint.h"
#include "level/deleteffect.h"
#include "level/homecontrol.h"
#include "level/mybullett.h"
#include "level/myhomebtn.h"
#include "level/mysingelton.h"
#include "level/mytextdes.h"
#include "level/shootbul.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/services/AdsClient.h"
#include "platform/services/Reachability.h"
#include "platform/services/UrlOpener.h"
#include "tests/level/LevelScene.h"

using namespace platform;

namespace level_test {
namespace {

class SmallScripts : public LevelScene {};

TEST_F(SmallScripts, BulletFliesStraightAtFortyMetresPerSecondAndGoesAfterThreeSeconds) {
    // The template carries the tag too, yet the search below expects a single object, so templates
    // must not count as part of the scene.
    SceneObject* tpl = W().CreateTemplate("bul");
    tpl->SetTag("bul");
    tpl->AddComponent<shootbul>();
    SceneObject* gun = W().CreateObject("gun");
    gun->GetTransform().SetPosition({1, 1, 1});
    gun->GetTransform().SetEulerAngles({0, 90, 0});
    gun->AddComponent<mybullett>()->myb = tpl->GetHandle();
    Frames(1);
    auto bullets = W().FindAllWithTag("bul");
    ASSERT_EQ(bullets.size(), 1u) << "one copy, on the first frame";
    // A handle rather than a pointer, because the bullet is destroyed during the test and the
    // handle then reads as false.
    Handle<SceneObject> b = bullets[0]->GetHandle();
    Vec3 start = b.Get()->GetTransform().Position();
    // Distance is measured from where the bullet was after its first frame, not from the gun. One
    // second at 40 m/s gives 40 m, and the 1 m tolerance covers a frame more or less (40 / 60 =
    // 0.67 m).
    Step(1.0f);
    Vec3 moved = b.Get()->GetTransform().Position() - start;
    EXPECT_NEAR(moved.x, 40.0f, 1.0f) << "along the gun's forward (+x after a 90 degree yaw)";
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    // Together with the first frame and the second above, this makes about 3.1 s, just past the
    // bullet's lifetime.
    Step(2.1f);
    EXPECT_FALSE(b);
    EXPECT_EQ(W().FindAllWithTag("bul").size(), 0u) << "the releaser made only one";
}

TEST_F(SmallScripts, TimedRemovalAfterSixSeconds) {
    SceneObject* o = W().CreateObject("text");
    o->AddComponent<mytextdes>();
    Handle<SceneObject> h = o->GetHandle();
    // 5.9 s and then 6.1 s in total bracket the six seconds from both sides.
    Step(5.9f);
    EXPECT_TRUE(h);
    Step(0.2f);
    EXPECT_FALSE(h);
}

TEST_F(SmallScripts, TouchToRemoveOnlyForTheCharacter) {
    SceneObject* pickup = W().CreateObject("effect");
    auto* trigger = pickup->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.5f;
    pickup->AddComponent<deleteffect>();
    Handle<SceneObject> h = pickup->GetHandle();
    SceneObject* other = W().CreateObject("crate");
    other->AddComponent<SphereCollider>()->radius = 0.2f;
    other->AddComponent<RigidBody>()->isKinematic = true;
    // Both objects sit at the origin and overlap, so the trigger does fire here; the effect stays
    // because the other object is named "crate".
    Frames(2);
    EXPECT_TRUE(h);
    other->SetName("swat body");
    // Renaming alone starts no new contact. Moving 5 m away, well beyond the combined radii of 0.5
    // + 0.2, and running a frame ends the old one, so coming back counts as a fresh entry under
    // the new name.
    other->GetTransform().SetPosition({0, 5, 0});
    Frames(1);
    other->GetTransform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_FALSE(h);
}

TEST_F(SmallScripts, OfflineBadgeFollowsTheNetwork) {
    SceneObject* o = W().CreateObject("network");
    SceneObject* badge = W().CreateObject("badge", &o->GetTransform());
    o->AddComponent<checkmyint>();
    Reachability& net = W().GetSystem<Reachability>();
    // The override replaces the machine's real connection, so the result does not depend on where
    // the test runs.
    net.SetOverride(NetworkReachability::None);
    Frames(1);
    EXPECT_TRUE(badge->ActiveSelf());
    net.SetOverride(NetworkReachability::LocalAreaNetwork);
    Frames(1);
    EXPECT_FALSE(badge->ActiveSelf());
    net.SetOverride(NetworkReachability::CarrierData);
    Frames(1);
    EXPECT_FALSE(badge->ActiveSelf());
    // Going offline a second time shows that the badge keeps following the state instead of being
    // set once.
    net.SetOverride(NetworkReachability::None);
    Frames(1);
    EXPECT_TRUE(badge->ActiveSelf());
}

TEST_F(SmallScripts, OfflineBadgeWithoutAChildIsReported) {
    // The capture has to exist before the frames run, or it would miss the message.
    LogCapture log;
    W().CreateObject("network")->AddComponent<checkmyint>();
    Frames(2);
    EXPECT_TRUE(log.Contains("offline badge"));
}

TEST_F(SmallScripts, HomeButtonsLoadLevelsAndOpenThePolicyPageSafely) {
    std::vector<std::vector<std::string>> launched;
    // Records the command instead of starting a browser, and returns true to report a successful
    // launch. The address is the last argument.
    W().GetSystem<UrlOpener>().SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    auto* home = W().CreateObject("home")->AddComponent<homecontrol>();
    Frames(1);
    EXPECT_TRUE(W().GetSystem<AdsClient>().Initialized());
    home->privacyPolicyUrl = "https://example.com/privacy";
    home->openmypriv();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "https://example.com/privacy");
    LogCapture log;
    // Neither this address nor the next may reach the launcher: one has another scheme, the other
    // has characters that do not belong in an address. The count staying at 1 covers both.
    home->privacyPolicyUrl = "file:///etc/passwd";
    home->openmypriv();
    home->privacyPolicyUrl = "https://x.example/;rm -rf ~";
    home->openmypriv();
    EXPECT_EQ(launched.size(), 1u) << "only well-formed http and https addresses are opened";
    home->mygohom(9);  // outside the build list: refused, logged
    Frames(1);
    EXPECT_TRUE(log.Contains("No scene at build index"));
    home->mygohom(0);
    EXPECT_NE(W().ActiveSceneIndex(), 0) << "the load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(W().ActiveSceneIndex(), 0);
}

TEST_F(SmallScripts, HomeButtonInALevelAsksForAnAdAndReturnsHomeRunning) {
    auto* button = W().CreateObject("home button")->AddComponent<myhomebtn>();
    LogCapture log;
    Frames(1);
    EXPECT_TRUE(log.Contains("one"));
    EXPECT_EQ(W().GetSystem<AdsClient>().Requests().size(), 1u);
    // Leaves the game as a pause would: time stopped, sound paused and quiet. Each value differs
    // from the one expected after myhome(), so the checks below fail if any of them is not
    // restored.
    W().SetTimeScale(0.0f);
    W().GetSystem<AudioSystem>().SetPaused(true);
    W().GetSystem<AudioSystem>().SetVolume(0.3f);
    button->myhome();
    EXPECT_EQ(W().TimeScale(), 1.0f);
    EXPECT_FALSE(W().GetSystem<AudioSystem>().Paused());
    EXPECT_EQ(W().GetSystem<AudioSystem>().Volume(), 1.0f);
}

// Two scenes that each hold a singleton: after loading the second, only the first instance exists.
TEST(Singleton, FirstInstanceSurvivesSceneLoads) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("singleton-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the world reads them.
    for (const char* name : {"a", "b"})
        std::ofstream(dir / "scenes" / (std::string(name) + ".json"))
            << R"({"objects": [{"name": "Keeper", "components": [{"type": "mysingelton"}]}]})";
    // The scene files name the component only by string, so its type is mentioned here before any
    // scene is loaded.
    TypeOf<mysingelton>();
    WorldSettings s;
    s.contentRoot = dir;
    s.scenes = {"scenes/a", "scenes/b"};
    World world(s);
    ASSERT_TRUE(world.LoadSceneNow(0));
    mysingelton* first = mysingelton::Instance(world);
    ASSERT_NE(first, nullptr);
    // LoadScene waits for the end of a frame, unlike LoadSceneNow above. The first tick carries
    // out the load and the second gives the newcomer time to go.
    world.LoadScene(1);
    world.Tick(0.016f);
    world.Tick(0.016f);
    EXPECT_EQ(world.FindAll<mysingelton>().size(), 1u);
    // The count alone would also pass if the second instance had replaced the first; comparing
    // pointers shows which one stayed.
    EXPECT_EQ(world.FindFirst<mysingelton>(), first);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace level_test
