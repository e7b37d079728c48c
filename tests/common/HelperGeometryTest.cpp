/*
 * Checks the geometry helpers with plain values: angles, arrival tests, layer masks, bit tests,
 * frustum and near-plane points, and a few colour and blend look-ups. Most cases stand in tables
 * or single calls whose expected numbers can be worked out by hand. Boundary values get special
 * care, since the helpers differ in whether a limit counts as inside. Bad input such as NaN,
 * infinity or an unknown layer name must give a defined result, and for the angle helpers also a
 * warning that is counted through a log capture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/HelperGeometry.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using platform::Vec2;
using platform::Vec3;

namespace {

// Filled by position in the table below: start direction, end direction, then the signed angle in
// degrees.
struct AngleCase {
    Vec3 from, to;
    float expected;
};

TEST(HelperAngles, HorizontalAngleIsSignedClockwiseFromAbove) {
    // The sign follows the yaw, which grows from +z towards +x. Across the -z axis the yaws are
    // -135 and 135; their difference of 270 is over half a turn, so 360 comes off and -90 is left.
    // In the last row dropping the heights leaves (0, 0, 1) and (3, 0, 0), which is 90 whatever
    // the lengths.
    const AngleCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90.0f},                                       // a quarter turn clockwise
        {{1, 0, 0}, {0, 0, 1}, -90.0f},                                      // and back
        {{0, 0, 0}, {1, 0, 0}, 0.0f},                                        // a zero direction gives 0
        {{1, 0, 0}, {0, 0, 0}, 0.0f},      {{0, 0, 1}, {0, 0, -1}, 180.0f},  // half a turn is +180, never -180
        {{0, 0, -1}, {0, 0, 1}, 180.0f},   {{-1, 0, 1}, {1, 0, 1}, 90.0f},   // across the +z axis (yaws -45 and 45)
        {{-1, 0, -1}, {1, 0, -1}, -90.0f},                                   // across the -z axis, the short way round
        {{0, 5, 1}, {3, -2, 0}, 90.0f},                                      // height does not count
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Helper::AngleBetween(c.from, c.to), c.expected, 1e-3f)
            << "from (" << c.from.x << "," << c.from.y << "," << c.from.z << ") to (" << c.to.x << "," << c.to.y << ","
            << c.to.z << ")";
    }
}

TEST(HelperAngles, VerticalAndNonFiniteDirectionsGiveAFiniteAngle) {
    // A vertical direction has no horizontal part and so no meaningful yaw; the test asks for a
    // finite number and leaves its value open.
    EXPECT_TRUE(std::isfinite(Helper::AngleBetween(Vec3(0, 1, 0), Vec3(1, 0, 0))));
    // The capture starts after the vertical case, so the count of 2 covers just the NaN and the
    // infinite direction, one warning each.
    platform::LogCapture log;
    EXPECT_EQ(Helper::AngleBetween(Vec3(std::nanf(""), 0, 1), Vec3(1, 0, 0)), 0.0f);
    EXPECT_EQ(Helper::AngleBetween(Vec3(0, 0, 1), Vec3(INFINITY, 0, 0)), 0.0f);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 2) << log.Dump();
}

TEST(HelperAngles, PitchAndYawDifferenceToAnObject) {
    platform::World world;
    platform::SceneObject* o = world.CreateObject("target");
    o->GetTransform().SetEulerAngles(Vec3(30, 350, 0));  // 30 down, 10 to the left
    const Vec2 d = Helper::AngleBetween(Vec3(0, 0, 1), o->GetTransform());
    // The reference direction +z has pitch 0 and yaw 0, so the result is the object's own angles.
    // Its yaw of 350 has to come back as -10, the short way round.
    EXPECT_NEAR(d.x, 30.0f, 1e-3f);
    EXPECT_NEAR(d.y, -10.0f, 1e-3f);
}

TEST(HelperAngles, ClampAngleRemovesWholeTurnsThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // Whole turns come off before the limits apply, which is why 720 ends on 360 although it lies
    // inside -720..720. The last row rules out repeated subtraction: neighbouring floats near 1e12
    // are 65536 apart, so taking 360 away would round back to the same number and a loop would
    // never end.
    const Case cases[] = {
        {725, -90, 90, 5},      // two turns off
        {-400, -60, 60, -40},   // one turn on
        {720, -720, 720, 360},  // a positive multiple ends on +360, not 0
        {-720, -720, 720, -360},
        {360, -720, 720, 360},  // already inside: unchanged
        {45, 0, 30, 30},
        {-45, -30, 0, -30},
        {1e12f, -1e12f, 1e12f, std::fmod(1e12f, 360.0f)},  // huge angles finish at once
    };
    for (const auto& c : cases) EXPECT_NEAR(Helper::ClampAngle(c.angle, c.min, c.max), c.expected, 1e-3f) << c.angle;
}

TEST(HelperAngles, ClampAngleRefusesNonFiniteAngles) {
    platform::LogCapture log;
    const float inf = std::numeric_limits<float>::infinity();
    // The three results agree with 0 clamped into the range: it fits in -90..90, is raised to 10
    // by 10..90 and lowered to -10 by -90..-10.
    EXPECT_EQ(Helper::ClampAngle(inf, -90, 90), 0.0f);
    EXPECT_EQ(Helper::ClampAngle(-inf, 10, 90), 10.0f);
    EXPECT_EQ(Helper::ClampAngle(std::nanf(""), -90, -10), -10.0f);
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 3) << log.Dump();
}

TEST(HelperAngles, ConvertAngleAndVectors) {
    EXPECT_EQ(Helper::ConvertAngle(20), 20);
    // As a full-circle angle -20 is 340, which is above 310, so 360 - 340 = 20 comes back. For -50
    // the angle is exactly 310 and is kept as it is.
    EXPECT_EQ(Helper::ConvertAngle(-20), 20);   // -50..0: its size
    EXPECT_EQ(Helper::ConvertAngle(-50), 310);  // 310 is not above 310
    EXPECT_EQ(Helper::ConvertAngle(-90), 270);
    // The vector is (cos, sin), so 90 degrees points along +y. The checks use a tolerance because
    // pi has no exact float and the cosine misses 0 by a tiny amount.
    const Vec2 v = Helper::DegreeToVector2(90);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    const Vec2 r = Helper::RadianToVector2(platform::kPi);
    EXPECT_NEAR(r.x, -1.0f, 1e-6f);
    // The limits may come in either order, and both ends belong to the range.
    EXPECT_TRUE(Helper::IsBetween(5, 10, 0));
    EXPECT_TRUE(Helper::IsBetween(10, 10, 0));
    EXPECT_FALSE(Helper::IsBetween(10.000001, 0, 10));
}

TEST(HelperArrival, ComparisonsAreStrict) {
    EXPECT_FALSE(Helper::ReachedPositionAndRotation(Vec3(0, 0, 0), Vec3(0, 0.1f, 0), 0.1f));
    EXPECT_TRUE(Helper::ReachedPositionAndRotation(Vec3(0, 0, 0), Vec3(0, 0.09f, 0), 0.1f));
    // Because the comparison is strict, a tolerance of 0 is never met, not even by two equal
    // points.
    EXPECT_FALSE(Helper::ReachedPositionAndRotation(Vec3(0, 0, 0), Vec3(0, 0, 0), 0.0f));
    // The six-axis form uses 0.2 on every axis.
    EXPECT_TRUE(Helper::ReachedPositionAndRotation(Vec3(1), Vec3(1.15f), Vec3(10), Vec3(10.15f)));
    // One axis is enough to fail: z differs by 0.25 while the other five differences are 0.
    EXPECT_FALSE(Helper::ReachedPositionAndRotation(Vec3(1), Vec3(1), Vec3(10, 10, 10), Vec3(10, 10, 10.25f)));
}

TEST(HelperArrival, AnglesWrapOnlyInTheAccurateTest) {
    // 359 and 1 are two degrees apart the short way round.
    EXPECT_FALSE(Helper::ReachedPositionAndRotation(Vec3(0), Vec3(0), Vec3(0, 359, 0), Vec3(0, 1, 0)));

    // Both values are passed as variables because a passing test snaps them onto the target. Here
    // the distance of 0.005 is below 0.01 and the wrapped angle of 2 degrees is below 3.
    Vec3 position(0.0f, 0.0f, 0.005f), angles(0, 359, 0);
    EXPECT_TRUE(Helper::ReachedPositionAndRotationAccurate(position, Vec3(0), angles, Vec3(0, 1, 0), 3.0f, 0.01f));
    EXPECT_EQ(position, Vec3(0));
    EXPECT_EQ(angles, Vec3(0, 1, 0));

    // A failing test changes nothing: here the position passes and the x angle does not.
    Vec3 p2(0.0f), a2(10, 0, 0);
    // The target position is slightly off zero on purpose. If the position were snapped before the
    // angles had been checked, `p2` would end as 0.001 and the next line would show it.
    EXPECT_FALSE(Helper::ReachedPositionAndRotationAccurate(p2, Vec3(0.001f), a2, Vec3(0), 3.0f, 0.01f));
    EXPECT_EQ(p2, Vec3(0.0f));
    EXPECT_EQ(a2, Vec3(10, 0, 0));
}

// The layer table is a plain member, so no world is needed. The test framework builds a new
// fixture for each test, so names cleared in one test are back in the next.
class HelperLayers : public ::testing::Test {
protected:
    void SetUp() override {
        layers_.SetName(8, "Character");
        layers_.SetName(9, "Head");
        layers_.SetName(10, "Grass");
        layers_.SetName(12, "Noise Collider");
        layers_.SetName(13, "Smoke");
        layers_.SetName(14, "Enemy");
        layers_.SetName(15, "MultiplayerCharacter");
    }
    platform::Layers layers_;
};

TEST_F(HelperLayers, StandardMasksLeaveOutTheNamedLayers) {
    // The five bits add up to 0x3700, so the expected mask is 0xFFFFC8FF. Bit 14 stays set, and
    // bit 15 is cleared only when the multiplayer flag is true.
    const std::uint32_t hidden = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12) | (1u << 13);
    EXPECT_EQ(Helper::LayerMask(layers_).value, ~hidden);
    EXPECT_EQ(Helper::MultiplayerLayerMask(layers_, false).value, ~hidden);
    EXPECT_EQ(Helper::MultiplayerLayerMask(layers_, true).value, ~(hidden | (1u << 15)));
    EXPECT_TRUE(Helper::LayerMask(layers_).Contains(14));  // soldiers are hit
}

TEST_F(HelperLayers, MissingLayerNamesTakeNoBitOut) {
    // An empty name makes the lookup by name fail. The failed lookup must not turn into a shift by
    // some stray index, so bits 13 and 15 stay set in the masks.
    layers_.SetName(13, "");  // no "Smoke" in this content
    layers_.SetName(15, "");
    const std::uint32_t hidden = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 12);
    EXPECT_EQ(Helper::LayerMask(layers_).value, ~hidden);
    EXPECT_EQ(Helper::MultiplayerLayerMask(layers_, true).value, ~hidden);
}

TEST(HelperBits, BitsOfAMask) {
    // With bit 31 set the int is negative, and reading that bit must still give 1 and not -1. The
    // indices 32, -1 and 40 lie outside the int, where a plain shift is undefined. If the count
    // were cut to five bits, 40 would read bit 8 and wrongly report a layer.
    const int mask = static_cast<int>(0x80000101u);  // bits 0, 8 and 31
    EXPECT_EQ(Helper::Bit(mask, 0), 1);
    EXPECT_EQ(Helper::Bit(mask, 1), 0);
    EXPECT_EQ(Helper::Bit(mask, 31), 1);
    EXPECT_EQ(Helper::Bit(mask, 32), 0);
    EXPECT_EQ(Helper::Bit(mask, -1), 0);
    EXPECT_TRUE(Helper::HasLayer(mask, 8));
    EXPECT_FALSE(Helper::HasLayer(mask, 40));
    const auto all = Helper::HasLayers(mask);
    int set = 0;
    for (bool b : all) set += b ? 1 : 0;
    EXPECT_EQ(set, 3);
    EXPECT_TRUE(all[31]);
}

TEST(HelperViews, FrustumTestCountsPointsOnAPlaneAsInside) {
    // A symmetric box frustum: x, y in [-1, 1], z in [1, 10] (an orthographic-like projection).
    platform::Mat4 m(1.0f);
    // The matrix is indexed by column, then row, so these two entries give z' = (2z - 11) / 9.
    // That maps z = 1 to -1 and z = 10 to 1, while x and y pass through unchanged.
    m[2][2] = 2.0f / 9.0f;
    m[3][2] = -11.0f / 9.0f;
    const auto planes = Helper::FrustumPlanes(m);
    EXPECT_TRUE(Helper::InsideFrustum(planes, Vec3(0, 0, 5)));
    EXPECT_TRUE(Helper::InsideFrustum(planes, Vec3(1, 0, 5)));  // on the right plane
    EXPECT_TRUE(Helper::InsideFrustum(planes, Vec3(0, 0, 1)));  // on the near plane
    EXPECT_FALSE(Helper::InsideFrustum(planes, Vec3(1.01f, 0, 5)));
    EXPECT_FALSE(Helper::InsideFrustum(planes, Vec3(0, 0, 0.5f)));
    EXPECT_FALSE(Helper::InsideFrustum(planes, Vec3(0, 0, 11)));
}

TEST(HelperViews, NearPointsSurroundThePosition) {
    // fov 90 and near 1 give a half height of 1; aspect 2 a half width of 2.
    const auto p = Helper::NearPoints(Vec3(10, 0, 0), 90.0f, 2.0f, 1.0f, Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    const float tol = 1e-4f;
    // The near rectangle is centred on (10, 0, 1), one unit forward of the position. Its corners
    // lie 2 to either side along the right axis and 1 along the up axis.
    EXPECT_NEAR(glm::distance(p.UpperRight, Vec3(12, 1, 1)), 0.0f, tol);
    EXPECT_NEAR(glm::distance(p.UpperLeft, Vec3(8, 1, 1)), 0.0f, tol);
    EXPECT_NEAR(glm::distance(p.LowerRight, Vec3(12, -1, 1)), 0.0f, tol);
    EXPECT_NEAR(glm::distance(p.LowerLeft, Vec3(8, -1, 1)), 0.0f, tol);
}

TEST(HelperUtilities, AreaColoursAndBlendModes) {
    // Area 0 has a fixed colour outside the scheme of 63 steps: its green of 0.75 is 191.25 of
    // 255, which is no multiple of 63.
    const platform::Color area0 = Helper::GetAreaColor(0);
    EXPECT_EQ(area0, platform::Color(0.0f, 0.75f, 1.0f, 0.5f));
    // Area 1 (bit 0): blue gets 2*1 + 1 = 3 steps of 63; red and green 1 step.
    const platform::Color area1 = Helper::GetAreaColor(1);
    EXPECT_FLOAT_EQ(area1.r, 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(area1.g, 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(area1.b, 189.0f / 255.0f);
    // Area 18 (bits 1 and 4): red gets 1 + 2 + 1 = 4 steps.
    EXPECT_FLOAT_EQ(Helper::GetAreaColor(18).r, 252.0f / 255.0f);

    using ChangeShaderMode::BlendMode;
    ChangeShaderMode::RenderModeSettings s;
    ASSERT_TRUE(ChangeShaderMode::SettingsFor(BlendMode::Fade, s));
    // The extra parentheses are needed: without them the macro would split the braced list at its
    // commas.
    EXPECT_EQ(s, (ChangeShaderMode::RenderModeSettings{5, 10, 0, false, true, false, 3000}));
    ASSERT_TRUE(ChangeShaderMode::SettingsFor(BlendMode::Cutout, s));
    EXPECT_EQ(s.renderQueue, 2450);
    EXPECT_TRUE(s.alphaTest);
    // The copy shows that an unknown mode returns false and leaves the output as the cutout call
    // had filled it.
    const ChangeShaderMode::RenderModeSettings before = s;
    EXPECT_FALSE(ChangeShaderMode::SettingsFor(static_cast<BlendMode>(7), s));
    EXPECT_EQ(s, before);

    const Vec3 halfway = Helper::MoveObjInNewPosition(Vec3(0), Vec3(2), 0.5f);
    EXPECT_EQ(halfway, Vec3(1));
    EXPECT_EQ(Helper::MoveObjInNewPosition(Vec3(0), Vec3(2), 3.0f), Vec3(2));  // the factor is clamped
}

}  // namespace
