// Surfaces built from the scene's box colliders: which colliders count, and rebuilding after a wall moves.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/RigidBody.h"
#include "tests/platform/navigation/NavTestLevel.h"

namespace nav_test {
namespace {

using platform::BoxCollider;
using platform::NavPathStatus;

// Feeds the surface from box colliders in the scene and judges the result by the path across a
// floor with a wall. SetUp puts floor and wall under the level object; a test then changes
// colliders or surface settings, builds, and asks PathAcross() for the route from x = 2 to x = 10.
// The fixture switches buildOnEnable off, so changes must be in place before Build() or BuildNow()
// for the mesh to show them.
class ColliderLevel : public NavLevel {
protected:
    // size is the full edge length, unlike the half extents Floor() and Wall() hand to AddBox: the
    // floor, 0.5 high and centred at y = -0.25, has its top at y = 0.
    BoxCollider* Box(const char* name, const Vec3& center, const Vec3& size, platform::Transform* parent = nullptr) {
        platform::SceneObject* o = W().CreateObject(name, parent);
        o->GetTransform().SetPosition(center);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    // A 12 x 4 floor with a wall across it at x = 6, open on one side (z from 2.5 to 4).
    void SetUp() override {
        Box("Floor", Vec3(6, -0.25f, 2), Vec3(12, 0.5f, 4), &level_->GetTransform());
        wall_ = Box("Wall", Vec3(6, 1, 1.25f), Vec3(0.2f, 2, 2.5f), &level_->GetTransform());
    }
    platform::NavPath PathAcross() {
        platform::NavPath path;
        Nav().CalculatePath(Vec3(2, 0, 1), Vec3(10, 0, 1), platform::kAllNavAreas, path);
        return path;
    }
    BoxCollider* wall_ = nullptr;
};

TEST_F(ColliderLevel, TheSurfaceIsBuiltFromSceneColliders) {
    Build();
    const platform::NavPath path = PathAcross();
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    // The mesh ends 0.3 from the wall's end at z = 2.5, so the route bends out to about z = 2.8
    // and measures roughly 8.8 m, against 8 m straight.
    EXPECT_GT(path.Length(), 8.5f) << "the path goes round the wall";
}

TEST_F(ColliderLevel, OnlySolidEnabledCollidersOnTheChosenLayersCount) {
    // A blocker across the gap that must be left out, in each of the ways a collider is skipped.
    struct Case {
        const char* what;
        void (*prepare)(BoxCollider&, platform::NavSurface&);
        bool blocks;
    };
    const Case cases[] = {
        {"solid", [](BoxCollider&, platform::NavSurface&) {}, true},
        {"trigger", [](BoxCollider& b, platform::NavSurface&) { b.isTrigger = true; }, false},
        {"disabled", [](BoxCollider& b, platform::NavSurface&) { b.SetEnabled(false); }, false},
        {"inactive object", [](BoxCollider& b, platform::NavSurface&) { b.Owner().SetActive(false); }, false},
        {"other layer",
         [](BoxCollider& b, platform::NavSurface& s) {
             b.Owner().SetLayer(8);
             s.layers = platform::LayerMask(~(1u << 8));
         },
         false},
        {"agent's body", [](BoxCollider& b, platform::NavSurface&) { b.Owner().AddComponent<platform::NavAgent>(); },
         false},
        {"on a dynamic body (a dropped weapon, a ragdoll)",
         [](BoxCollider& b, platform::NavSurface&) {
             b.Owner().AddComponent<platform::RigidBody>()->useGravity = false;
         },
         false},
        {"under a dynamic body",
         [](BoxCollider& b, platform::NavSurface&) {
             platform::SceneObject* holder = b.GetWorld().CreateObject("Holder");
             holder->AddComponent<platform::RigidBody>()->useGravity = false;
             b.GetTransform().SetParent(&holder->GetTransform(), true);
         },
         false},
        {"on a kinematic body (a door)",
         [](BoxCollider& b, platform::NavSurface&) {
             b.Owner().AddComponent<platform::RigidBody>()->isKinematic = true;
         },
         true},
        {"part of a character's body",
         [](BoxCollider& b, platform::NavSurface&) {
             platform::SceneObject* character = b.GetWorld().CreateObject("Character");
             character->GetTransform().SetPosition(Vec3(0, 0, -20));
             character->AddComponent<platform::CapsuleMover>();
             b.GetTransform().SetParent(&character->GetTransform(), true);
             // A kinematic body by itself still blocks, as the door case shows, so a false here
             // can come only from the character above it.
             b.Owner().AddComponent<platform::RigidBody>()->isKinematic = true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spans z from 2.45 to 4.05, overlapping the wall's end and the floor's edge, so a blocker
        // that counts leaves no gap at all.
        BoxCollider* blocker = Box("Blocker", Vec3(6, 1, 3.25f), Vec3(0.2f, 2, 1.6f));
        // The surface is shared by the whole loop, and the "other layer" case narrows this mask;
        // without the reset the later cases would inherit it.
        surface_->layers = platform::LayerMask(0xFFFFFFFFu);
        c.prepare(*blocker, *surface_);
        Build();
        EXPECT_EQ(PathAcross().status, c.blocks ? NavPathStatus::Partial : NavPathStatus::Complete);
        W().RemoveComponentNow(blocker);
        W().Destroy(&blocker->Owner());
        Frames(1);
    }
}

TEST_F(ColliderLevel, ChildrenModeTakesOnlyTheObjectsUnderTheSurface) {
    // The same box in the same place cuts the path when the surface gathers it, as the "solid"
    // case above shows. Floor and wall are children of the level and still count.
    surface_->collect = platform::NavCollect::Children;
    Box("Elsewhere", Vec3(6, 1, 3.25f), Vec3(0.2f, 2, 1.6f));  // not under the level: ignored
    Build();
    EXPECT_EQ(PathAcross().status, NavPathStatus::Complete);
}

TEST_F(ColliderLevel, MovingAWallRebuildsOnlyTheTilesItLeftAndEntered) {
    Build();
    const int total = surface_->LastBuild().tilesTotal;
    // The wall now spans z from 1.5 to 4. The mesh beside it reaches z = 1.2, so the line at z = 1
    // runs through and the path is about 8 m.
    wall_->GetTransform().SetPosition(Vec3(6, 1, 2.75f));  // now it blocks the far side and opens the near
    const platform::NavBuildReport& r = surface_->BuildNow();
    EXPECT_FALSE(r.full);
    EXPECT_LT(r.tilesRebuilt, total);
    const platform::NavPath path = PathAcross();
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_LT(path.Length(), 8.5f) << "the way past the wall is now straight";
}

}  // namespace
}  // namespace nav_test
