/*
 * Measures a run by comparing the world at each frame's end with what was seen the frame before.
 * OnFrameEnd keeps the last position, health, magazine and hit counts and adds the differences to
 * running totals, while frame times and allocation counts are handed in from outside. Current
 * turns the totals into a Numbers without changing them, and Print and Write both put out a
 * Numbers, so text and JSON can come from the same figures. A value that changes and changes back
 * within one frame goes unseen.
 */
#include "app/RunReport.h"

#include <algorithm>
#include <cmath>

#include "ai/AIController.h"
#include "app/AtomicFile.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "level/ingamemanage.h"
#include "level/myenemctr.h"
#include "platform/core/HeapCount.h"
#include "platform/core/Json.h"
#include "weapons/WeaponController.h"

using namespace platform;

namespace {

/// The value at fraction q of sorted (nearest rank).
std::int64_t Percentile(const std::vector<std::int64_t>& sorted, double q) {
    if (sorted.empty()) return 0;
    // Ranks count from 1: five values with q = 0.5 give ceil(2.5) = 3, the third smallest, at
    // index 2. The clamp below keeps the rank within 1 and the size, so q = 0 gives the smallest
    // value.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

}  // namespace

// Searches every frame until some chasers are found, then stops: the list is fixed from that frame
// on. Hits a chaser already has at that point are its baseline and are not counted.
void RunReport::TrackChasers() {
    if (chasersFound_) return;
    for (myenemctr* c : GetWorld().FindAll<myenemctr>()) chasers_.push_back({Handle<myenemctr>(c), c->kilnum});
    chasersFound_ = !chasers_.empty();
}

void RunReport::TrackSoldiers() {
    // Soldiers join as their zones spawn them: looked for every two seconds.
    if (GetWorld().GetTime().frameCount % kSoldierScanFrames != 1) return;
    for (AIController* a : GetWorld().FindAll<AIController>()) {
        const bool known =
            std::any_of(soldiers_.begin(), soldiers_.end(), [a](const Soldier& s) { return s.soldier.Get() == a; });
        // Health at first sight is the baseline. A soldier found at 0 or below starts out dead: it
        // counts among the soldiers but never as a kill.
        if (!known) soldiers_.push_back({Handle<AIController>(a), a->health, a->health <= 0.0f});
    }
}

void RunReport::TrackShots(const Controller& player) {
    const InventoryManager* inventory = player.inventoryManager.Get();
    const WeaponController* weapon = inventory != nullptr ? inventory->ActiveWeapon() : nullptr;
    const WeaponsHelper::Attack* attack = weapon != nullptr ? weapon->CurrentAttack() : nullptr;
    if (attack == nullptr) {
        // Forgetting the weapon makes the next one seen a fresh start, so ammunition that changed
        // while nothing was held adds no shots.
        lastWeapon_ = nullptr;
        return;
    }
    // From 30 rounds to 27 adds 3 shots; from 27 to 30 is a reload and adds none. lastWeapon_ is
    // compared as an address and never dereferenced, so it may outlast the weapon.
    if (weapon == lastWeapon_ && weapon->currentAttack == lastAttack_ && attack->curAmmo < lastAmmo_)
        shots_ += static_cast<long long>(std::lround(lastAmmo_ - attack->curAmmo));
    lastWeapon_ = weapon;
    lastAttack_ = weapon->currentAttack;
    lastAmmo_ = attack->curAmmo;
}

void RunReport::OnFrameEnd() {
    World& world = GetWorld();
    Controller* player = player_.Get();
    if (player == nullptr && !player_) {
        // Not seen yet (a player that is gone stays gone: its last state was counted).
        if (Controller* found = world.FindFirst<Controller>()) {
            player_ = Handle<Controller>(found);
            player = found;
            // The first sighting only sets baselines, so the starting place and health add neither
            // distance nor damage.
            lastPosition_ = found->GetTransform().Position();
            lastHealth_ = found->health;
        }
    } else if (player != nullptr) {
        const Vec3 p = player->GetTransform().Position();
        // Height is left out: a move of (3, 5, 4) adds 5 m.
        distance_ += std::hypot(static_cast<double>(p.x - lastPosition_.x), static_cast<double>(p.z - lastPosition_.z));
        lastPosition_ = p;
        // Healing moves the baseline but takes nothing back: health of 100, 70, 90, 80 adds 30 +
        // 10 = 40.
        if (player->health < lastHealth_) damageTaken_ += static_cast<double>(lastHealth_ - player->health);
        lastHealth_ = player->health;
    }
    if (player != nullptr) TrackShots(*player);

    // New opponents join before the loops below compare them, so one found in this frame adds
    // nothing yet.
    TrackChasers();
    TrackSoldiers();
    for (Soldier& t : soldiers_) {
        const AIController* a = t.soldier.Get();
        // A soldier that vanishes with health left adds no kill, unlike a chaser, whose
        // disappearance counts as its death.
        if (a == nullptr || t.dead) continue;
        if (a->health < t.health) {
            soldierDamage_ += static_cast<double>(t.health - a->health);
            ++soldierHits_;
        }
        t.health = a->health;
        if (a->health <= 0.0f) {
            t.dead = true;
            ++soldierKills_;
        }
    }
    for (Tracked& t : chasers_) {
        // A chaser with all its hits is finished; without this check its later disappearance would
        // be looked at again every frame.
        if (t.hits >= myenemctr::kHitsToDie) continue;
        if (const myenemctr* c = t.chaser.Get()) {
            chaserHits_ += std::max(0, c->kilnum - t.hits);
            t.hits = std::max(t.hits, c->kilnum);
        } else {
            // Gone: it died at its third bullet.
            chaserHits_ += myenemctr::kHitsToDie - t.hits;
            t.hits = myenemctr::kHitsToDie;
        }
    }
}

void RunReport::NoteFrameTime(std::int64_t nanoseconds) { frameNs_.push_back(nanoseconds); }

void RunReport::NoteFrameAllocations(long long allocations) {
    // The first second loads, starts and first paths; what comes after is the steady frame.
    constexpr double kSteadyAfter = 1.0;
    if (GetWorld().GetTime().time <= kSteadyAfter) return;
    ++steadyFrames_;
    steadyAllocations_ += allocations;
}

// Can be called in the middle of a run. It sorts a copy of the frame times, because FrameTimes()
// promises frame order.
RunReport::Numbers RunReport::Current(const std::string& outcome) const {
    World& world = GetWorld();
    Numbers n;
    n.outcome = outcome;
    n.time = world.GetTime().time;
    n.frames = world.GetTime().frameCount;
    if (const ingamemanage* rules = world.FindFirst<ingamemanage>()) {
        n.kills = rules->enemkiled;
        n.enemies = rules->enemnumber;
    }
    n.soldierKills = soldierKills_;
    n.soldiers = static_cast<int>(soldiers_.size());
    // Soldiers come on top of the level's own counters: 10 of 12 chasers and 2 of 3 soldiers make
    // 12 of 15. Print subtracts them again to show the two groups.
    n.kills += soldierKills_;
    n.enemies += static_cast<int>(soldiers_.size());
    n.shots = shots_;
    n.hits = chaserHits_ + soldierHits_;
    // A bullet flies on through a chaser and may strike several, so hits can outnumber shots: accuracy counts
    // the bullets that struck a chaser once, and each frame in which a soldier lost health as one shot.
    long long struck = soldierHits_;
    if (const ingamemanage* rules = world.FindFirst<ingamemanage>()) struck += rules->bulletsThatStruck;
    n.accuracy = n.shots > 0 ? static_cast<double>(struck) / static_cast<double>(n.shots) : 0.0;
    n.damageDealt = static_cast<double>(chaserHits_) * kChaserHitDamage + soldierDamage_;
    n.damageTaken = damageTaken_;
    n.distance = distance_;
    std::vector<std::int64_t> sorted = frameNs_;
    std::sort(sorted.begin(), sorted.end());
    n.frameNsMedian = Percentile(sorted, 0.5);
    n.frameNsP99 = Percentile(sorted, 0.99);
    n.frameNsWorst = sorted.empty() ? 0 : sorted.back();
    // Otherwise the field stays at -1, which Print and Write take as not counted; 0 would claim
    // frames without allocations.
    if (HeapCounting())
        n.allocationsPerSteadyFrame =
            steadyFrames_ > 0 ? static_cast<double>(steadyAllocations_) / static_cast<double>(steadyFrames_) : 0.0;
    return n;
}

void RunReport::Print(const Numbers& n, std::FILE* out) {
    std::fprintf(out, "time: %.2f s in %lld frames\n", n.time, n.frames);
    // The level's counter shows the chasers only; soldiers are named apart.
    if (n.soldiers > 0)
        std::fprintf(out, "kills: %d/%d (chasers %d/%d, soldiers %d/%d)\n", n.kills, n.enemies,
                     n.kills - n.soldierKills, n.enemies - n.soldiers, n.soldierKills, n.soldiers);
    else
        std::fprintf(out, "kills: %d/%d\n", n.kills, n.enemies);
    // Accuracy is a fraction in Numbers and in the JSON, and a percentage only here: 0.683 prints
    // as 68.3.
    std::fprintf(out, "shots: %lld, hits %lld, accuracy %.1f %%\n", n.shots, n.hits, n.accuracy * 100.0);
    std::fprintf(out, "damage: dealt %.1f, taken %.1f\n", n.damageDealt, n.damageTaken);
    std::fprintf(out, "distance: %.2f m\n", n.distance);
    // The only line that differs between two runs of the same seed: it measures this machine.
    std::fprintf(out, "frame time: median %.1f us, 99th %.1f us, worst %.1f us\n",
                 static_cast<double>(n.frameNsMedian) / 1000.0, static_cast<double>(n.frameNsP99) / 1000.0,
                 static_cast<double>(n.frameNsWorst) / 1000.0);
    // Like the frame times, a measure of the build and its libraries rather than of the game.
    if (n.allocationsPerSteadyFrame >= 0.0)
        std::fprintf(out, "allocations: %.2f per steady frame\n", n.allocationsPerSteadyFrame);
    else
        std::fprintf(out, "allocations: not counted in this build\n");
}

bool RunReport::Write(const Numbers& n, int level, std::uint64_t seed, const std::string& path) {
    Json doc = Json::object();
    doc["level"] = level;
    doc["seed"] = seed;
    doc["outcome"] = n.outcome;
    doc["time"] = n.time;
    doc["frames"] = n.frames;
    doc["kills"] = n.kills;
    doc["enemies"] = n.enemies;
    doc["soldierKills"] = n.soldierKills;
    doc["soldiers"] = n.soldiers;
    doc["shots"] = n.shots;
    doc["hits"] = n.hits;
    doc["accuracy"] = n.accuracy;
    doc["damageDealt"] = n.damageDealt;
    doc["damageTaken"] = n.damageTaken;
    doc["distance"] = n.distance;
    doc["frameNs"] = {{"median", n.frameNsMedian}, {"p99", n.frameNsP99}, {"worst", n.frameNsWorst}};
    // The key is absent when nothing was counted, so a reader of the file must allow for that.
    if (n.allocationsPerSteadyFrame >= 0.0) doc["allocationsPerSteadyFrame"] = n.allocationsPerSteadyFrame;
    return WriteFileAtomically(path, doc.dump(1) + "\n");
}
