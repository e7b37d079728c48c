// The shared soldier helpers: the sight cone and its boundary, the obstacle filter, nearest points, the strafe
// table, the sphere cap, random mesh points and the bullet kind of a body part.

#include <gtest/gtest.h>

#include "ai/AIHelper.h"
#include "character/BodyPartCollider.h"
#include "platform/navigation/Navigation.h"
#include "tests/ai/AIScene.h"

using namespace platform;

namespace ai_test {
namespace {

// Fixture for the helper tests: Eye() stands at the origin at 1.7 m with no rotation set, so the
// tests place targets relative to its position along +Z. The returned references point into
// objects owned by the fixture's world, so they must not outlive it.
class AIHelperTest : public AIScene {
protected:
    Transform& Eye() {
        SceneObject* eye = W().CreateObject("Eye");
        eye->GetTransform().SetPosition({0.0f, 1.7f, 0.0f});
        return eye->GetTransform();
    }
    Transform& Target(const Vec3& p) {
        SceneObject* t = W().CreateObject("Target");
        t->GetTransform().SetPosition(p);
        return t->GetTransform();
    }
    // Storage the ray helpers write into. The tests judge by the returned values and flags and
    // never read the contents, so one buffer can serve several calls.
    std::array<RaycastHit, 20> hits{};
};

TEST_F(AIHelperTest, SightConeBoundary) {
    Transform& eye = Eye();
    struct Case {
        float yaw;     // degrees from the eye's facing, at 10 m
        float height;  // of the cone at the sight distance
        bool inside;
    };
    // A 60° cone: 30° either side is in, a little more is out; a height over twice the distance gives no cone.
    for (const Case& c : {Case{0, 20, true}, Case{29.9f, 20, true}, Case{-29.9f, 20, true}, Case{30.5f, 20, false},
                          Case{-30.5f, 20, false}, Case{0, 61, false}}) {
        // The point stays at eye height, so only the horizontal angle decides here. For 30.5° it
        // lies about 5.08 m to the side and 8.62 m ahead, just past the 30° half angle. The height
        // case 61 fails even dead ahead, since half of it, 30.5, exceeds the distance of 30.
        const float a = c.yaw * kDeg2Rad;
        const Vec3 p = eye.Position() + Vec3(std::sin(a), 0.0f, std::cos(a)) * 10.0f;
        EXPECT_EQ(AIHelper::InsideCone(p, eye, 60.0f, c.height, 30.0f), c.inside) << c.yaw << " " << c.height;
    }
    // Exactly on the edge counts as inside.
    eye.SetEulerAngles({0.0f, 0.0f, 0.0f});
    // The point is 1 m away at 30°, and the cone below is 60.001° wide. Its half angle of 30.0005°
    // leaves room for rounding in the sine and cosine. The last argument receives the horizontal
    // angle that was measured.
    Transform& edge = Target(eye.Position() + Vec3(std::sin(30.0f * kDeg2Rad), 0.0f, std::cos(30.0f * kDeg2Rad)));
    float h = 0.0f;
    EXPECT_TRUE(AIHelper::InsideCone(edge.Position(), eye, 60.0f + 1e-3f, 20.0f, 30.0f, &h));
    EXPECT_NEAR(h, 30.0f, 0.01f);
    // Vertically the cone spans asin(10 / 30) = 19.5° either way.
    EXPECT_TRUE(AIHelper::InsideCone(eye.Position() + Vec3(0, -3.4f, 10), eye, 60.0f, 20.0f, 30.0f));
    // A drop of 3.8 m over 10 m is about 20.8° and falls outside the 19.5° limit, while the 3.4 m
    // drop above is about 18.8° and stays within it.
    EXPECT_FALSE(AIHelper::InsideCone(eye.Position() + Vec3(0, -3.8f, 10), eye, 60.0f, 20.0f, 30.0f));
}

TEST_F(AIHelperTest, FullSightTestKeepsDirectVisionOutsideTheCone) {
    Transform& eye = Eye();
    // These flags are written by reference and carried from call to call, so the order of the
    // checks below matters: the target ahead must set the direct flag before the target behind can
    // show that it stays set.
    bool direct = false, obstacle = false, inSight = false;
    Transform& ahead = Target(eye.Position() + Vec3(0, 0, 10));
    EXPECT_TRUE(AIHelper::CheckRaycast(ahead, eye, 60, 30, 20, 30, false, direct, obstacle, hits, inSight));
    EXPECT_TRUE(direct);
    EXPECT_TRUE(inSight);
    Transform& behind = Target(eye.Position() + Vec3(0, 0, -10));
    EXPECT_FALSE(AIHelper::CheckRaycast(behind, eye, 60, 30, 20, 30, false, direct, obstacle, hits, inSight));
    EXPECT_FALSE(inSight);
    EXPECT_TRUE(direct) << "direct vision is never cleared by the sight test";
    // With no central angle nothing is ever seen directly.
    bool never = false;
    // A fresh flag is needed because the earlier one is already true and would hide the result.
    // The return value is still true, so being in sight does not depend on the central angle.
    EXPECT_TRUE(AIHelper::CheckRaycast(ahead, eye, 60, 0, 20, 30, false, never, obstacle, hits, inSight));
    EXPECT_FALSE(never);
}

TEST_F(AIHelperTest, ObstacleFilterIgnoresCombatantsButNotWallsBehindThem) {
    BuildZone();
    Transform& eye = Eye();
    // The ray runs level at 1.7 m. The player's capsule reaches 1.8 m, so the ray really passes
    // through its rounded top, and the first check would fail if characters counted as obstacles.
    const Vec3 target = eye.Position() + Vec3(0, 0, 12);
    Controller* player = AddPlayer({0, 0, 4});
    AddSoldier({0, 0, 7});
    Frames(2);
    EXPECT_FALSE(AIHelper::IsObstacle(target, eye, hits)) << "a character and a soldier do not block";
    // The wall spans heights 0 to 3 m, so it crosses the ray at 1.7 m, and its place at 9 m puts
    // it behind both figures but in front of the target at 12 m.
    AddWall({0, 1.5f, 9}, {4, 3, 0.3f});
    Frames(1);
    EXPECT_TRUE(AIHelper::IsObstacle(target, eye, hits)) << "the wall behind them does";
    // The wall still stands here, so false with an empty buffer does not mean a clear line of
    // sight.
    EXPECT_FALSE(AIHelper::IsObstacle(target, eye, std::span<RaycastHit>{})) << "no buffer, no obstacle";
    (void)player;
}

TEST_F(AIHelperTest, NearestPoints) {
    std::vector<AIHelper::CheckPoint> points(3);
    for (int i = 0; i < 3; ++i)
        points[static_cast<std::size_t>(i)].point = Target({float(i) * 5, 0, 0}).Owner().GetHandle();
    // The points lie at x = 0, 5 and 10, and the two indices are the current and previous points,
    // which are skipped. From x = 9 this leaves index 2. In the next call 2 and 1 are skipped, so
    // index 0 wins although it is 9 m away.
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {9, 0, 0}, 0, 1), 2);
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {9, 0, 0}, 2, 1), 0);
    points.resize(2);
    EXPECT_EQ(AIHelper::GetNearestPoint(points, {9, 0, 0}, 0, 1), 0) << "only current and previous: 0";

    // The order is reversed so that the nearest object, 1 m away against 4 m, comes second;
    // returning the first entry would fail.
    std::vector<Handle<SceneObject>> objects = {points[1].point, points[0].point};
    EXPECT_EQ(AIHelper::GetNearestPoint(objects, {1, 0, 0}), points[0].point.Get());
    EXPECT_EQ(AIHelper::GetNearestPoint(std::vector<Handle<SceneObject>>{}, {1, 0, 0}), nullptr);
}

TEST_F(AIHelperTest, StrafeTableBoundaries) {
    struct Case {
        float angle, h, v;
    };
    // The limits are not mirror images: 23 is still straight ahead but -23 is already a left
    // diagonal, and 158 is a diagonal while -158 is straight back. A table built on the absolute
    // angle would break these cases. Diagonals are 0.75 on both axes, a length of about 1.06, so
    // the result must not be normalised.
    for (const Case& c : {Case{0, 0, 1}, Case{23, 0, 1}, Case{23.1f, 0.75f, 0.75f}, Case{68, 0.75f, 0.75f},
                          Case{90, 1, 0}, Case{158, 0.75f, -0.75f}, Case{158.1f, 0, -1}, Case{-158, 0, -1},
                          Case{-157, -0.75f, -0.75f}, Case{-90, -1, 0}, Case{-23, -0.75f, 0.75f}, Case{180, 0, -1}}) {
        const Vec2 axes = AIHelper::StrafeAxes(c.angle);
        EXPECT_FLOAT_EQ(axes.x, c.h) << c.angle;
        EXPECT_FLOAT_EQ(axes.y, c.v) << c.angle;
    }
}

TEST_F(AIHelperTest, SphereCapNeverPointsAhead) {
    // A turned facing shows that the cap follows the given rotation and not the world axes. The
    // points lie in the half behind the facing, on or inside the unit sphere, and the 1e-5 margins
    // absorb rounding.
    const Quat facing = Euler(0.0f, 37.0f, 0.0f);
    const Vec3 forward = Rotate(facing, kVec3Forward);
    for (int i = 0; i < 200; ++i) {
        const Vec3 p = AIHelper::GetPointOnUnitSphereCap(facing, W().Rand());
        EXPECT_LE(Dot(p, forward), 1e-5f);
        EXPECT_LE(Length(p), 1.0f + 1e-5f);
    }
}

TEST_F(AIHelperTest, RandomMeshPointOffTheMeshIsNoPoint) {
    BuildZone(20.0f);
    // The zone starts with the first frame, so the mesh is not sampled before one has run.
    Frames(1);
    Transform& soldier = Target({0, 0, 0});
    // With null as the object to reuse, a successful call creates a new one. The floor is 20 m
    // wide, so a point on its mesh has x between -10 and 10.
    SceneObject* p = AIHelper::RandomNavmeshPoint(W(), {0, 0, 0}, 5, "warning", 0xFFFFFFFFu, nullptr, soldier);
    ASSERT_NE(p, nullptr);
    EXPECT_LE(std::abs(p->GetTransform().Position().x), 10.0f);
    // Far from any mesh: no new point, and a reused one is switched off rather than sent to the origin.
    EXPECT_EQ(AIHelper::RandomNavmeshPoint(W(), {500, 0, 500}, 5, "warning", 0xFFFFFFFFu, nullptr, soldier), nullptr);
    // A reused object comes back even when no point was found, so a non-null result is not proof
    // of success; the caller has to look at its active state.
    EXPECT_EQ(AIHelper::RandomNavmeshPoint(W(), {500, 0, 500}, 5, "warning", 0xFFFFFFFFu, p, soldier), p);
    EXPECT_FALSE(p->ActiveSelf());
}

TEST_F(AIHelperTest, BulletKindByBodyPart) {
    SceneObject* o = W().CreateObject("Bone");
    auto* part = o->AddComponent<BodyPartCollider>();
    for (auto [bp, kind] :
         {std::pair{BodyPartCollider::BodyPart::Head, "headshot"},
          std::pair{BodyPartCollider::BodyPart::Body, "bullet"}, std::pair{BodyPartCollider::BodyPart::Legs, "bullet"},
          std::pair{BodyPartCollider::BodyPart::Hands, "bullet"}}) {
        // One collider is relabelled for each case, so the kind has to be read from the field at
        // the time of the call. No controller is assigned, so the helper has to manage without
        // one.
        part->bodyPart = bp;
        EXPECT_EQ(AIHelper::BulletAttackType(*part), kind);
    }
}

}  // namespace
}  // namespace ai_test
