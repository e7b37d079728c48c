/*
 * Keeps a reachability status up to date from a worker thread, so Status only loads atomics and
 * does no file access. Run repeats RefreshNow, which reads the route table, has Classify judge the
 * default routes and publishes the result. The mutex guards the two source paths and the stop
 * flag, and SetSources halts the worker while it replaces the paths.
 */
#include "platform/services/Reachability.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace platform {

namespace {

// Returns an empty string if the file cannot be opened, and cuts longer files at limit. The length
// comes from the bytes read, because files under /proc and /sys do not report a usable size.
std::string ReadSmallFile(const std::filesystem::path& p, std::size_t limit = 1u << 20) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::string s(limit, '\0');
    in.read(s.data(), static_cast<std::streamsize>(limit));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

bool IsMobileBroadband(const std::filesystem::path& dir, const std::string& name) {
    // rfind with position 0 tests only the start of the name, so "wwan0" matches without reading a
    // file.
    for (const char* prefix : {"wwan", "ppp", "rmnet", "ccmni", "usb", "rndis", "pdp"})
        if (name.rfind(prefix, 0) == 0) return true;
    std::string uevent = ReadSmallFile(dir / name / "uevent", 4096);
    return uevent.find("DEVTYPE=wwan") != std::string::npos;
}

bool InterfaceUp(const std::filesystem::path& dir, const std::string& name) {
    std::string state = Trim(ReadSmallFile(dir / name / "operstate", 64));
    // "unknown" is what many tunnels and some drivers report while carrying traffic.
    if (state == "up" || state == "unknown") {
        std::string carrier = Trim(ReadSmallFile(dir / name / "carrier", 16));
        // An unreadable carrier file counts as a link; only a value other than "1" rules the
        // interface out.
        return carrier.empty() || carrier == "1";
    }
    return false;
}

}  // namespace

Reachability::Reachability(World& world) : WorldSystem(world) { StartWorker(); }

// The worker uses this object's members, and destroying a joinable std::thread ends the program,
// so it must be joined first.
Reachability::~Reachability() { StopWorker(); }

NetworkReachability Reachability::Status() const {
    int forced = override_.load(std::memory_order_relaxed);
    // A negative value means no override. The worker keeps updating status_ underneath, so
    // clearing the override reveals the latest measurement.
    if (forced >= 0) return static_cast<NetworkReachability>(forced);
    return static_cast<NetworkReachability>(status_.load(std::memory_order_acquire));
}

void Reachability::SetOverride(std::optional<NetworkReachability> status) {
    override_.store(status ? static_cast<int>(*status) : -1, std::memory_order_relaxed);
}

NetworkReachability Reachability::Classify(const std::filesystem::path& dir, const std::string& routeTable) {
    // /proc/net/route: "Iface Destination Gateway Flags ..." with hex fields; a default route has
    // destination 00000000 and mask 00000000, and the route flag RTF_UP (1) set.
    bool lan = false, carrier = false;
    std::istringstream lines(routeTable);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        // The mask is the eighth field, so shorter lines are skipped.
        if (!(f >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
        if (dest != "00000000" || mask != "00000000") continue;
        // Flags are hexadecimal: "0003" has bit 1 set and passes, "0002" does not.
        unsigned long fl = std::strtoul(flags.c_str(), nullptr, 16);
        if ((fl & 1u) == 0) continue;
        // The name becomes part of a path under dir, so one that could lead outside it is skipped.
        if (iface == "lo" || iface.find('/') != std::string::npos || iface.find("..") != std::string::npos) continue;
        if (!InterfaceUp(dir, iface)) continue;
        if (IsMobileBroadband(dir, iface))
            carrier = true;
        else
            lan = true;
    }
    // A local network wins when both kinds have a usable default route.
    if (lan) return NetworkReachability::LocalAreaNetwork;
    if (carrier) return NetworkReachability::CarrierData;
    return NetworkReachability::None;
}

NetworkReachability Reachability::RefreshNow() {
    std::filesystem::path dir, routes;
    {
        // Only the paths are copied under the lock; the slow file reads happen after it is
        // released.
        std::lock_guard lock(mutex_);
        dir = sysClassNet_;
        routes = routeTable_;
    }
    NetworkReachability r = Classify(dir, ReadSmallFile(routes));
    status_.store(static_cast<int>(r), std::memory_order_release);
    return r;
}

void Reachability::SetSources(std::filesystem::path sysClassNet, std::filesystem::path routeTable) {
    // Remembered so that a worker stopped earlier stays stopped.
    bool running = WorkerRunning();
    StopWorker();
    {
        std::lock_guard lock(mutex_);
        sysClassNet_ = std::move(sysClassNet);
        routeTable_ = std::move(routeTable);
    }
    if (running) StartWorker();
}

void Reachability::StartWorker(std::chrono::milliseconds interval) {
    if (worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // StopWorker leaves this true, and a new Run would end before its first round.
        stop_ = false;
    }
    worker_ = std::thread([this, interval] { Run(interval); });
}

void Reachability::StopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the worker cannot miss it between testing the flag and going to
        // sleep.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void Reachability::Run(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // RefreshNow locks the same mutex, so holding it here would deadlock.
        lock.unlock();
        RefreshNow();
        lock.lock();
        // Sleeps for the interval but ends early on a stop; a spurious wake-up goes back to
        // waiting.
        wake_.wait_for(lock, interval, [this] { return stop_; });
    }
}

}  // namespace platform
