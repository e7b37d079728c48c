// Rotation conventions, blends, formats and the seeded generator.

#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/math/Format.h"
#include "platform/math/Math.h"

using namespace platform;

namespace {

// Pins down the numeric rules of the math layer: axis directions and Euler order, degenerate
// vectors, clamped blends, angle wrapping, rounding in number texts and the ends of random ranges.
// Inexact vectors are compared component by component through the helper below. Inexact rotations
// are compared by the angle between them, because a quaternion and its negative describe the same
// turn. Exact equality is kept for results that must be hit precisely, such as clamped ends. The
// tests share no state and can run in any order.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotations, AxesFollowTheGameConventions) {
    ExpectNear(Euler(0, 90, 0) * kVec3Forward, kVec3Right);  // positive yaw: clockwise seen from above
    ExpectNear(Euler(90, 0, 0) * kVec3Forward, kVec3Down);   // positive pitch looks down
    ExpectNear(Euler(0, 0, 90) * kVec3Right, kVec3Up);       // roll about forward
    // Roll first, then pitch, then yaw.
    Quat q = Euler(30, 40, 50);
    // The rightmost factor of a quaternion product acts first, so the roll of 50 stands last.
    // Swapping factors would give a different rotation.
    Quat composed = AngleAxis(40, kVec3Up) * AngleAxis(30, kVec3Right) * AngleAxis(50, kVec3Forward);
    EXPECT_NEAR(Angle(q, composed), 0.0f, 1e-3f);
    EXPECT_NEAR(Yaw(kVec3Right), 90.0f, 1e-5f);
}

TEST(Rotations, EulerRoundTripsIntoZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},   {-10, -20, -30}, {80, 170, -170}, {270, 0, 0},
                          {359, 359, 1}, {45, 400, 720}, {89.9f, 10, 0},  {-45, 185, 95}};
    for (const Vec3& e : cases) {
        Vec3 back = ToEuler(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles need not come back as they went in, since several triples describe one turn:
        // -10 returns as 350. So both triples are turned into rotations again and compared there.
        EXPECT_NEAR(Angle(Euler(back), Euler(e)), 0.0f, 2e-2f) << e.x << " " << e.y << " " << e.z;
        // Pitch stays within 90 degrees of level, so it lands in the lowest or highest quarter:
        // -45 becomes 315.
        EXPECT_TRUE(back.x <= 90.0f + 1e-3f || back.x >= 270.0f - 1e-3f);
    }
    // Gimbal lock still gives the same rotation.
    EXPECT_NEAR(Angle(Euler(ToEuler(Euler(90, 30, 20))), Euler(90, 30, 20)), 0.0f, 5e-2f);
}

TEST(Rotations, LookRotationAndDegenerateInputs) {
    ExpectNear(LookRotation(kVec3Right) * kVec3Forward, kVec3Right);
    ExpectNear(LookRotation(kVec3Right) * kVec3Up, kVec3Up);
    EXPECT_EQ(LookRotation(kVec3Zero), kQuatIdentity);
    Quat up = LookRotation(kVec3Up);  // parallel to up: defined, not NaN
    EXPECT_TRUE(IsFinite(up));
    ExpectNear(up * kVec3Forward, kVec3Up);
    EXPECT_EQ(AngleAxis(30, kVec3Zero), kQuatIdentity);
    // Opposite vectors leave the turning axis open, so only the resulting direction is checked.
    ExpectNear(FromToRotation(kVec3Forward, kVec3Back) * kVec3Forward, kVec3Back);
    // A length this small counts as zero instead of being scaled up to a unit vector.
    EXPECT_EQ(Normalize(Vec3(1e-7f, 0, 0)), kVec3Zero);
}

TEST(Scalars, BlendsAndAngles) {
    EXPECT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);  // factors above 1 are clamped
    EXPECT_EQ(Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    // The result is the shorter signed way from the first angle to the second: 10 to 350 is -20
    // across zero, not +340.
    EXPECT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_EQ(DeltaAngle(0, 180), 180.0f);
    EXPECT_EQ(DeltaAngle(180, 0), 180.0f);  // (-180, 180]
    EXPECT_EQ(DeltaAngle(0, 540), 180.0f);
    EXPECT_EQ(Repeat(-1.0f, 3.0f), 2.0f);
    // The value climbs to 3 and turns back: 4 is one past the top, so 3 - 1 = 2.
    EXPECT_EQ(PingPong(4.0f, 3.0f), 2.0f);
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
    ExpectNear(MoveTowards(kVec3Zero, Vec3(10, 0, 0), 3.0f), Vec3(3, 0, 0));
    EXPECT_NEAR(Angle(kVec3Forward, kVec3Right), 90.0f, 1e-4f);
    EXPECT_EQ(Angle(kVec3Zero, kVec3Right), 0.0f);
    EXPECT_FALSE(std::nanf("") > 1.0f) << "no fast-math: NaN comparisons stay false";
}

TEST(Scalars, SmoothDampConvergesWithoutOvershootAtAnyFrameRate) {
    for (float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        float x = 0.0f, v = 0.0f;
        float maxSeen = 0.0f;
        for (float t = 0.0f; t < 3.0f; t += dt) {
            x = SmoothDamp(x, 1.0f, v, 0.3f, dt);
            // The peak is tracked over the steps because a final value near 1 could hide an
            // earlier overshoot.
            maxSeen = std::max(maxSeen, x);
        }
        EXPECT_NEAR(x, 1.0f, 1e-3f) << dt;
        EXPECT_LE(maxSeen, 1.0f) << dt;
    }
    float v = 0.0f;
    EXPECT_EQ(SmoothDamp(0.0f, 1.0f, v, 0.3f, 0.0f), 0.0f) << "a zero frame time moves nothing";
}

TEST(Formats, TimeTextsAndRounding) {
    EXPECT_EQ(FormatMinutesSeconds(1, 5), "1:05");
    EXPECT_EQ(FormatMinutesSeconds(0, 0), "0:00");
    EXPECT_EQ(FormatPadded(1, 2), "01");
    EXPECT_EQ(FormatPadded(123, 2), "123");
    // Halves round away from zero, so 2.5 gives 3 where rounding half to even would give 2.
    // Negative values that round to zero lose their sign.
    struct {
        double v;
        const char* s;
    } f0[] = {{0.5, "1"},  {1.5, "2"},  {2.5, "3"},    {-0.5, "-1"},
              {-0.4, "0"}, {-0.0, "0"}, {99.49, "99"}, {1e6, "1000000"}};
    for (auto c : f0) EXPECT_EQ(FormatF0(c.v), c.s) << c.v;
    // Huge values print every digit instead of a cut-off or overflowed text.
    EXPECT_EQ(FormatF0(1e20), "100000000000000000000");
    // 1e100 has 101 digits before the point; the minus sign makes 102.
    EXPECT_EQ(FormatF0(-1e100).size(), 102u);
    EXPECT_EQ(FormatFixed(1.7e308, 15).size(), 309u + 1u + 15u);
    EXPECT_EQ(FormatFixed(3e15, 3), "3000000000000000.000");
    EXPECT_EQ(FormatGeneral(30.0f), "30");
    EXPECT_EQ(FormatGeneral(12.5f), "12.5");
    EXPECT_EQ(FormatGeneral(0.1f), "0.1");
}

TEST(RandomRanges, EndsAndDeterminism) {
    Random r(7);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
    bool sawMax = false;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        // The upper end is excluded for integers but allowed for floats below.
        int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[v];
        float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    for (int c : counts) EXPECT_GT(c, 800) << "uniform over the whole range, the last entry included";
    for (int i = 0; i < 20000000 && !sawMax; ++i) sawMax = r.Value() == 1.0f;
    EXPECT_TRUE(sawMax) << "Value() includes 1";
    Random a(99), b(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(Colours, ByteConversions) {
    EXPECT_EQ(Color32::FromColor(Color32(255, 235, 4).ToColor()), Color32(255, 235, 4));
    // Components are clamped to 0..1 before scaling: 2 gives 255 and -1 gives 0, while 0.5 * 255 =
    // 127.5 rounds up to 128.
    EXPECT_EQ(Color32::FromColor(Color(2.0f, -1.0f, 0.5f, 1.0f)), Color32(255, 0, 128, 255));
}

}  // namespace
