// The effect pool reuses a copy only once it is inactive, takes the oldest when every copy is busy, and sees
// a copy freed or destroyed by anyone else at its next spawn, however many spawns found them all busy before.

#include <gtest/gtest.h>

#include <set>

#include "platform/core/World.h"
#include "weapons/EffectPool.h"

using namespace platform;

namespace {

struct PoolWorld {
    World world{WorldSettings{}};
    EffectPool& pool = world.GetSystem<EffectPool>();
    SceneObject* hole = world.CreateTemplate("Hole");
    SceneObject* other = world.CreateTemplate("Other");
    SceneObject* Spawn(const SceneObject& prefab) { return pool.Spawn(prefab, Vec3{0.0f}, kQuatIdentity); }
    /// Fills the hole's bucket with copies that never end, in spawn order.
    std::vector<SceneObject*> Fill() {
        std::vector<SceneObject*> copies;
        for (std::size_t i = 0; i < EffectPool::kMaxCopies; ++i) copies.push_back(Spawn(*hole));
        return copies;
    }
};

TEST(EffectPool, AFullBucketTakesItsOldestCopyInTurn) {
    PoolWorld p;
    const std::vector<SceneObject*> copies = p.Fill();
    EXPECT_EQ(std::set<SceneObject*>(copies.begin(), copies.end()).size(), EffectPool::kMaxCopies);
    // Another bucket reusing its own oldest copies frees nothing here.
    for (std::size_t i = 0; i <= EffectPool::kMaxCopies; ++i) p.Spawn(*p.other);
    for (std::size_t i = 0; i < 3; ++i) {
        SceneObject* reused = p.Spawn(*p.hole);
        EXPECT_EQ(reused, copies[i]);
        EXPECT_TRUE(reused->ActiveSelf());
    }
    EXPECT_EQ(p.pool.CopiesMade(), 2 * EffectPool::kMaxCopies);
}

TEST(EffectPool, ACopyFreedOrDestroyedAfterAllWereBusyIsTheNextOneUsed) {
    struct Case {
        const char* name;
        bool destroy;
    };
    for (const Case c : {Case{"switched off", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.name);
        PoolWorld p;
        const std::vector<SceneObject*> copies = p.Fill();
        p.Spawn(*p.hole);  // all busy: the oldest is taken, and the pool knows they all are
        p.Spawn(*p.hole);
        SceneObject* freed = copies[40];
        if (c.destroy) {
            p.world.Destroy(freed);
            p.world.Tick(1.0f / 60.0f);
        } else {
            freed->SetActive(false);
        }
        SceneObject* next = p.Spawn(*p.hole);
        if (c.destroy) {
            EXPECT_EQ(p.pool.CopiesMade(), EffectPool::kMaxCopies + 1);  // made anew in the freed place
        } else {
            EXPECT_EQ(next, freed);
        }
        EXPECT_TRUE(next->ActiveSelf());
        EXPECT_EQ(p.Spawn(*p.hole), copies[2]);  // then the oldest again
    }
}

}  // namespace
