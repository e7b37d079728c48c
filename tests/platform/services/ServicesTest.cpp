// Reachability from the system's network tree, and the advertising client's record.

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdsClient.h"
#include "platform/services/Reachability.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

/// A fake /sys/class/net with interfaces and their states.
class FakeNet {
public:
    FakeNet()
        : dir_(std::filesystem::temp_directory_path() /
               ("fake_net_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++))) {
        std::filesystem::create_directories(dir_ / "net");
    }
    ~FakeNet() { std::filesystem::remove_all(dir_); }
    void Interface(const std::string& name, const std::string& state, const std::string& uevent = "") {
        std::filesystem::create_directories(dir_ / "net" / name);
        std::ofstream(dir_ / "net" / name / "operstate") << state << "\n";
        if (!uevent.empty()) std::ofstream(dir_ / "net" / name / "uevent") << uevent;
    }
    /// Route table text with default routes through the given interfaces.
    static std::string Routes(std::initializer_list<const char*> defaults) {
        std::string t = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
        t += "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";  // a local subnet only
        for (const char* i : defaults)
            t += std::string(i) + "\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
        return t;
    }
    std::filesystem::path Net() const { return dir_ / "net"; }
    std::filesystem::path Dir() const { return dir_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
};

TEST(ReachabilityTest, ClassifiesDefaultRoutesByInterface) {
    FakeNet net;
    net.Interface("lo", "unknown");
    net.Interface("eth0", "up");
    net.Interface("wlan0", "down");
    net.Interface("wwan0", "up");
    net.Interface("modem7", "up", "DEVTYPE=wwan\n");
    struct Case {
        std::string routes;
        NetworkReachability expected;
    };
    const Case cases[] = {
        {FakeNet::Routes({}), NetworkReachability::None},  // a subnet route is no way out
        {FakeNet::Routes({"eth0"}), NetworkReachability::LocalAreaNetwork},
        {FakeNet::Routes({"wlan0"}), NetworkReachability::None},  // interface down
        {FakeNet::Routes({"wwan0"}), NetworkReachability::CarrierData},
        {FakeNet::Routes({"modem7"}), NetworkReachability::CarrierData},
        {FakeNet::Routes({"wwan0", "eth0"}), NetworkReachability::LocalAreaNetwork},
        {FakeNet::Routes({"lo"}), NetworkReachability::None},
        {FakeNet::Routes({"../../etc"}), NetworkReachability::None},
        {"garbage without columns", NetworkReachability::None},
        {"", NetworkReachability::None},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Reachability::Classify(net.Net(), cases[i].routes), cases[i].expected) << i;
}

TEST(ReachabilityTest, BackgroundWorkerHandsOverTheAnswer) {
    FakeNet net;
    net.Interface("eth0", "up");
    std::ofstream(net.Dir() / "route") << FakeNet::Routes({"eth0"});
    World world;
    auto& r = world.GetSystem<Reachability>();
    r.StopWorker();
    r.SetSources(net.Net(), net.Dir() / "route");
    r.StartWorker(std::chrono::milliseconds(5));
    // The per-frame query never blocks; give the worker a little while to deliver.
    for (int i = 0; i < 400 && r.Status() != NetworkReachability::LocalAreaNetwork; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(r.Status(), NetworkReachability::LocalAreaNetwork);

    std::ofstream(net.Dir() / "route") << FakeNet::Routes({});
    EXPECT_EQ(r.RefreshNow(), NetworkReachability::None);
    r.SetOverride(NetworkReachability::CarrierData);
    EXPECT_EQ(r.Status(), NetworkReachability::CarrierData);
    r.SetOverride(std::nullopt);
    r.StopWorker();
    EXPECT_FALSE(r.WorkerRunning());
    EXPECT_EQ(r.Status(), NetworkReachability::None);
}

class AdsTest : public testing_support::WorldFixture {};

/// Asks for an interstitial every 40 s of scaled time, as the level does.
class AdCadence : public Component {
    PLATFORM_COMPONENT(AdCadence)
    void OnStart() override { GetWorld().GetSystem<AdsClient>().Initialize(); }
    void OnUpdate() override {
        timer += GetWorld().DeltaTime();
        if (timer >= 40.0f) {
            timer = 0.0f;
            GetWorld().GetSystem<AdsClient>().ShowInterstitial();
        }
    }
    float timer = 0.0f;
};

TEST_F(AdsTest, InitialiseOnceAndRecordTheCadence) {
    LogCapture log;
    AdsClient& ads = W().GetSystem<AdsClient>();
    ads.ShowInterstitial();  // before initialising: nothing is loaded
    ads.Initialize();
    ads.Initialize();
    EXPECT_TRUE(ads.Initialized());
    EXPECT_EQ(ads.InitializeCalls(), 2);

    W().CreateObject("Level")->AddComponent<AdCadence>();
    Step(125.0f);
    W().SetTimeScale(0.0f);  // paused: scaled time stops, so do the requests
    Step(60.0f);
    ASSERT_EQ(ads.Requests().size(), 4u);
    EXPECT_FALSE(ads.Requests()[0].shown);
    EXPECT_EQ(ads.ShownCount(), 3);
    // The level's timer restarts from 0, so each period may run up to one frame long.
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(ads.Requests()[static_cast<std::size_t>(i)].time, 40.0 * i, i / 60.0 + 1e-3);
    EXPECT_FALSE(ads.PlaceholderShowing());  // headless: nothing to show
}

TEST_F(AdsTest, WindowedPlaceholderWaitsForThePlayerWithoutBlocking) {
    struct NoWindow final : DisplayBackend {
        void ApplyResolution(const Resolution&, WindowMode) override {}
        void ApplyVSync(int) override {}
        void ApplyCursor(bool, CursorLock) override {}
        void ApplyCursorImage(const std::shared_ptr<const Texture>&, Vec2) override {}
    };
    LogCapture log;
    W().GetSystem<Display>().SetBackend(std::make_unique<NoWindow>());
    auto& input = W().GetSystem<InputSystem>();
    input.Scripted().PushStandardDevices();
    AdsClient& ads = W().GetSystem<AdsClient>();
    ads.Initialize();
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.PlaceholderShowing());
    long long before = W().GetTime().frameCount;
    Frames(30);  // the game goes on underneath
    EXPECT_EQ(W().GetTime().frameCount, before + 30);
    EXPECT_TRUE(ads.PlaceholderShowing());
    input.Scripted().Push(InputEvent::KeyChange(InputScript::kKeyboard, Key::Escape, true));
    Frames(1);
    EXPECT_FALSE(ads.PlaceholderShowing());
}

}  // namespace
