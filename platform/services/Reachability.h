#pragma once
// Network reachability: whether the machine can reach a network, and through what.
//
// The answer is read from the operating system (the network interfaces under /sys/class/net and the
// routing table in /proc/net/route) by a background worker every few seconds; Status() only reads the
// last answer, so asking every frame never blocks. The worker hands its answer over through an atomic.
//   - LocalAreaNetwork: a default route through an interface that is up and is wired or wireless.
//   - CarrierData: a default route only through a mobile-broadband interface (wwan, ppp, rmnet, ...).
//   - None: no default route through an interface that is up (loopback does not count).
// Tests point it at a fake system tree and refresh synchronously, or force an answer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/World.h"

namespace platform {

enum class NetworkReachability { None, CarrierData, LocalAreaNetwork };

class Reachability final : public WorldSystem {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{3000};

    explicit Reachability(World& world);
    ~Reachability() override;

    /// The last answer; never blocks. None until the first reading has finished.
    NetworkReachability Status() const;
    bool Reachable() const { return Status() != NetworkReachability::None; }

    /// Reads the system now on the calling thread (and stores the answer).
    NetworkReachability RefreshNow();
    /// Where the system tree is read: sysClassNet (normally /sys/class/net) and the route table (normally
    /// /proc/net/route). Stops and restarts the worker.
    void SetSources(std::filesystem::path sysClassNet, std::filesystem::path routeTable);
    /// Starts the background worker (refreshing every interval) if it is not running.
    void StartWorker(std::chrono::milliseconds interval = kDefaultInterval);
    void StopWorker();
    bool WorkerRunning() const { return worker_.joinable(); }
    /// Forces the answer (tests, replays); nothing returns to reading the system.
    void SetOverride(std::optional<NetworkReachability> status);

    /// The classification from a route table's text and the interface tree; pure, for tests.
    static NetworkReachability Classify(const std::filesystem::path& sysClassNet, const std::string& routeTable);

private:
    void Run(std::chrono::milliseconds interval);

    std::atomic<int> status_{static_cast<int>(NetworkReachability::None)};
    std::atomic<int> override_{-1};
    std::mutex mutex_;  // guards the paths and the stop flag
    std::condition_variable wake_;
    bool stop_ = false;
    std::filesystem::path sysClassNet_{"/sys/class/net"};
    std::filesystem::path routeTable_{"/proc/net/route"};
    std::thread worker_;
};

}  // namespace platform
