// Curves with flat tangents: each key is a turning point, the value eases between keys and holds beyond the
// ends, and keys at the same time (a zero duration) never divide by zero.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Curve.h"

namespace {

using platform::FlatCurve;

TEST(FlatCurve, PassesItsKeysWithFlatTangentsAndEasesBetweenThem) {
    const FlatCurve curve{{1.0f, 2.0f}, {0.0f, -1.0f}, {2.0f, -1.0f}};  // given out of order
    ASSERT_EQ(curve.KeyCount(), 3u);
    EXPECT_EQ(curve.Key(0).time, 0.0f);
    const struct {
        float t, v;
    } cases[] = {
        {-5.0f, -1.0f}, {0.0f, -1.0f}, {0.25f, -1.0f + 3.0f * 0.15625f}, {0.5f, 0.5f}, {1.0f, 2.0f}, {1.5f, 0.5f},
        {2.0f, -1.0f},  {9.0f, -1.0f},
    };
    for (const auto& k : cases) EXPECT_NEAR(curve.Evaluate(k.t), k.v, 1e-5f) << "t = " << k.t;
    // Flat at a key: a small step either side barely moves the value.
    const float h = 1e-3f;
    EXPECT_NEAR(curve.Evaluate(1.0f - h), 2.0f, 1e-4f);
    EXPECT_NEAR(curve.Evaluate(1.0f + h), 2.0f, 1e-4f);
}

TEST(FlatCurve, KeysAtOneTimeAndBadInputGiveFiniteValues) {
    const FlatCurve zero{{0.0f, -1.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    for (const float t : {-1.0f, 0.0f, 1.0f}) EXPECT_TRUE(std::isfinite(zero.Evaluate(t)));
    EXPECT_EQ(zero.Evaluate(1.0f), -1.0f) << "the last key holds after the end";
    EXPECT_EQ(FlatCurve{}.Evaluate(3.0f), 0.0f);
    const FlatCurve partly{{0.0f, 1.0f}, {NAN, 5.0f}, {1.0f, INFINITY}};
    EXPECT_EQ(partly.KeyCount(), 1u);
    EXPECT_EQ(partly.Evaluate(NAN), 1.0f);
}

}  // namespace
