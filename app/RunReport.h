#pragma once
// What a run came to, gathered at the end of every frame: the outcome, the time, the kills, the shots fired
// and the hits, the damage dealt and taken, the distance the player walked, the frames and the time the
// simulation took per frame on this machine. Printed at the end of a run and, with --report FILE, written as
// JSON:
//   { "level": 1, "seed": 7, "outcome": "won", "time": 52.3, "frames": 3138, "kills": 12, "enemies": 12,
//     "soldierKills": 0, "soldiers": 0,
//     "shots": 60, "hits": 41, "accuracy": 0.683, "damageDealt": 1366.7, "damageTaken": 50, "distance": 80.2,
//     "frameNs": { "median": 240000, "p99": 410000, "worst": 900000 } }
//
// Shots are what the held weapon's magazine loses from one frame's end to the next (a reload or a switch is
// no shot); hits are strikes on opponents (a bullet flying on through a chaser may strike several), accuracy
// the share of shots that struck at least one. Its numbers are those of the trace (--trace): the distance is the sum of
// the player's moves on the ground from one frame's end to the next, the damage taken the sum of its health's drops,
// the time and frames the world's at the last frame. A chaser has no health but three bullets to live: each hit counts
// as a third of 100 dealt; a soldier's damage is the health it lost (a frame in which it lost some is one hit), and it
// counts as a kill (and among the enemies) too.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Math.h"

class AIController;
class Controller;
class myenemctr;

class RunReport final : public platform::WorldSystem {
public:
    explicit RunReport(platform::World& world) : WorldSystem(world) {}

    void OnFrameEnd() override;

    /// How long the simulation of one frame took on this machine (the runners time each tick).
    void NoteFrameTime(std::int64_t nanoseconds);
    /// The heap allocations one frame made (the runners count them around each tick); frames after the first
    /// second count towards the steady figure.
    void NoteFrameAllocations(long long allocations);
    /// Keeps room for this many frame times, so that noting them does not allocate.
    void ReserveFrames(std::size_t frames) { frameNs_.reserve(frames); }

    struct Numbers {
        std::string outcome;
        double time = 0.0;
        long long frames = 0;
        int kills = 0;
        int enemies = 0;
        int soldierKills = 0;  ///< of kills and enemies, the soldiers'
        int soldiers = 0;
        long long shots = 0;
        long long hits = 0;
        double accuracy = 0.0;  ///< shots that struck something / shots; 0 without shots
        double damageDealt = 0.0;
        double damageTaken = 0.0;
        double distance = 0.0;  ///< metres on the ground
        std::int64_t frameNsMedian = 0, frameNsP99 = 0, frameNsWorst = 0;
        /// Heap allocations per frame after the first second; negative when not counted (sanitizer builds).
        double allocationsPerSteadyFrame = -1.0;
    };
    /// Every frame time noted so far, in frame order.
    const std::vector<std::int64_t>& FrameTimes() const { return frameNs_; }
    /// The numbers so far, with outcome as given.
    Numbers Current(const std::string& outcome) const;

    /// The summary lines ("kills: 12/12", ...); the frame times and the allocations on lines of their own
    /// ("frame time: ...", "allocations: ...").
    static void Print(const Numbers& n, std::FILE* out);
    /// Writes the JSON form to path (replacing it); false when it cannot be written.
    static bool Write(const Numbers& n, int level, std::uint64_t seed, const std::string& path);

    /// Damage counted for each bullet that hits a chaser.
    static constexpr double kChaserHitDamage = 100.0 / 3.0;
    /// Frames between looks for soldiers that have joined.
    static constexpr long long kSoldierScanFrames = 120;

private:
    struct Tracked {
        platform::Handle<myenemctr> chaser;
        int hits = 0;
    };
    struct Soldier {
        platform::Handle<AIController> soldier;
        float health = 0.0f;
        bool dead = false;
    };
    void TrackChasers();
    void TrackShots(const Controller& player);
    void TrackSoldiers();

    platform::Handle<Controller> player_;
    /// The held weapon's magazine as last seen: a drop with the same weapon and attack is shots fired.
    const void* lastWeapon_ = nullptr;
    int lastAttack_ = -1;
    float lastAmmo_ = 0.0f;
    platform::Vec3 lastPosition_{0.0f};
    float lastHealth_ = 0.0f;
    double distance_ = 0.0;
    double damageTaken_ = 0.0;
    long long chaserHits_ = 0;
    long long shots_ = 0;
    std::vector<Tracked> chasers_;
    std::vector<Soldier> soldiers_;
    double soldierDamage_ = 0.0;
    long long soldierHits_ = 0;  ///< frames in which a soldier lost health
    int soldierKills_ = 0;
    bool chasersFound_ = false;
    std::vector<std::int64_t> frameNs_;
    long long steadyFrames_ = 0, steadyAllocations_ = 0;
};
