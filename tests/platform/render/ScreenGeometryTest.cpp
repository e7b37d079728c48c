// Fill geometry of screen rectangles and UTF-8 decoding; no GL needed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/FontCache.h"
#include "platform/render/ScreenGeometry.h"

namespace {

using namespace platform;
using platform::detail::AppendRectTriangles;
using platform::detail::TrianglesArea;

// Collects the fill's triangles in a new vector, because AppendRectTriangles adds to what it is
// given; each run of three vertices is one triangle.
std::vector<ScreenVertex> Build(const ScreenRect& r, const RectStyle& s) {
    std::vector<ScreenVertex> v;
    AppendRectTriangles(r, s, v);
    return v;
}

// One fill to test. The origin is an index whose meaning depends on the method: a side for linear
// fills, a position around the rectangle for radial ones.
struct FillCase {
    RectFill method;
    int origin;
    bool clockwise;
    float amount;
};

// The filled area found independently of the triangles: a grid of sample points tested against the rule
// (inside the filled span for linear fills, inside the swept angle for radial ones).
float ExpectedArea(const ScreenRect& r, const FillCase& c) {
    // Without a fill method the amount plays no part, so even amount 0 expects the whole
    // rectangle.
    if (c.method == RectFill::None) return r.width * r.height;
    // Amounts outside the range count as the nearest end: -0.5 expects an empty fill and 1.5 a
    // whole one.
    const float amount = Clamp01(c.amount);
    constexpr int kSteps = 400;
    int inside = 0;
    for (int j = 0; j < kSteps; ++j)
        for (int i = 0; i < kSteps; ++i) {
            // Samples sit at cell centres, from 0.00125 to 0.99875, so none falls on the
            // rectangle's border. Both are fractions of the rectangle, with fy growing upwards.
            const float fx = (i + 0.5f) / kSteps, fy = (j + 0.5f) / kSteps;
            bool in = false;
            // Origin 1 fills from the far side: with amount 0.3 it takes fx above 0.7, while
            // origin 0 takes fx below 0.3.
            if (c.method == RectFill::Horizontal) in = c.origin == 1 ? fx > 1.0f - amount : fx < amount;
            if (c.method == RectFill::Vertical) in = c.origin == 1 ? fy > 1.0f - amount : fy < amount;
            if (c.method == RectFill::Radial360 || c.method == RectFill::Radial90 || c.method == RectFill::Radial180) {
                // Pivot (fractions of the rectangle) and start angle of each origin, clockwise and not.
                struct Sweep {
                    float px, py, cw, ccw;
                };
                // The origins run bottom, right, top, left. Both directions start on the same ray,
                // since a full turn can leave it either way.
                static constexpr Sweep kFull[4] = {
                    {0.5f, 0.5f, -90, -90}, {0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 90, 90}, {0.5f, 0.5f, 180, 180}};
                // Corners bottom-left, top-left, top-right, bottom-right, each starting along an edge.
                static constexpr Sweep kQuarter[4] = {{0, 0, 90, 0}, {0, 1, 0, -90}, {1, 1, -90, 180}, {1, 0, 180, 90}};
                // Middles of the bottom, left, top and right edges.
                static constexpr Sweep kHalf[4] = {
                    {0.5f, 0, 180, 0}, {0, 0.5f, 90, -90}, {0.5f, 1, 0, 180}, {1, 0.5f, -90, 90}};
                // The origin is used unchecked as an index, so radial cases must keep it within 0
                // to 3.
                const Sweep& w = c.method == RectFill::Radial360  ? kFull[c.origin]
                                 : c.method == RectFill::Radial90 ? kQuarter[c.origin]
                                                                  : kHalf[c.origin];
                // The amount is a share of the method's own range: 0.5 sweeps 180 degrees of a
                // full circle but 45 of a quarter.
                const float range = c.method == RectFill::Radial360  ? 360.0f
                                    : c.method == RectFill::Radial90 ? 90.0f
                                                                     : 180.0f;
                // The offsets are scaled back to real lengths before the angle is taken. In an 80
                // x 30 rectangle the diagonal from the lower-left corner rises at about 20.6
                // degrees, not 45, and the swept area depends on that.
                const float angle = std::atan2((fy - w.py) * r.height, (fx - w.px) * r.width) * kRad2Deg;
                // Degrees travelled from the start ray to the sample. Clockwise from the top (90),
                // a sample straight to the right (0) has travelled 90, so it is inside once the
                // amount exceeds 0.25.
                float swept = c.clockwise ? w.cw - angle : angle - w.ccw;
                // Brings the angle into 0 to 360. A single fmod keeps the sign of its input, so
                // clockwise from the bottom to the right, -90 - 0 = -90, would pass as already
                // swept; adding 360 makes it 270.
                swept = std::fmod(std::fmod(swept, 360.0f) + 360.0f, 360.0f);
                in = swept < amount * range;
            }
            inside += in ? 1 : 0;
        }
    // The share of the 160000 samples that lie inside, times the rectangle's area.
    return r.width * r.height * static_cast<float>(inside) / (kSteps * kSteps);
}

// GoogleTest finds this by its name and argument type and uses it to show a failing parameter, for
// example "radial origin 2 cw amount 0.3". The names are indexed by the numeric value of RectFill,
// so they must follow the order of its enumerators.
void PrintTo(const FillCase& c, std::ostream* os) {
    static constexpr const char* kNames[] = {"none", "horizontal", "vertical", "radial", "quarter", "half"};
    *os << kNames[static_cast<int>(c.method)] << " origin " << c.origin << (c.clockwise ? " cw" : " ccw") << " amount "
        << c.amount;
}

class FillAreaTest : public ::testing::TestWithParam<FillCase> {};

// Every fill covers amount x area of the rectangle (clamped to [0, 1]), with every triangle
// counter-clockwise.
TEST_P(FillAreaTest, CoversTheFilledShareOfTheRectangle) {
    const FillCase c = GetParam();
    const ScreenRect rect{10, 20, 80, 30};  // not square, so radial corners are not at 45 degrees
    RectStyle style;
    style.fill = c.method;
    style.fillOrigin = c.origin;
    style.fillClockwise = c.clockwise;
    style.fillAmount = c.amount;
    const std::vector<ScreenVertex> v = Build(rect, style);
    const float expected = ExpectedArea(rect, c);
    // The tolerance is one percent of the whole rectangle, 24 of 2400 square units, which leaves
    // room for the coarseness of the sample grid.
    EXPECT_NEAR(TrianglesArea(v), expected, 1e-2f * rect.width * rect.height);
    // The area is signed, so a reversed triangle could be hidden in the total by others; each one
    // is therefore measured alone. Writing the bound as i + 2 < size also copes with an empty
    // list, where size - 2 would wrap around.
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        const std::vector<ScreenVertex> tri(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 3);
        // The small negative margin lets triangles of almost no area through despite rounding.
        EXPECT_GE(TrianglesArea(tri), -1e-3f) << "triangle " << i / 3 << " is wound clockwise";
    }
    // A fill of the right area could still lie in the wrong place, so every vertex must also stay
    // within the rectangle.
    for (const ScreenVertex& p : v) {
        EXPECT_GE(p.position.x, rect.x - 1e-3f);
        EXPECT_LE(p.position.x, rect.x + rect.width + 1e-3f);
        EXPECT_GE(p.position.y, rect.y - 1e-3f);
        EXPECT_LE(p.position.y, rect.y + rect.height + 1e-3f);
    }
}

// Builds 29 fills for each of 8 amounts, 232 in all: one without a method, four linear, and 24
// radial from three methods, four origins and two directions.
std::vector<FillCase> AllFills() {
    std::vector<FillCase> cases;
    for (float amount : {-0.5f, 0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 1.0f, 1.5f}) {
        cases.push_back({RectFill::None, 0, true, amount});  // no fill method: always whole
        for (int origin : {0, 1}) {
            // Linear fills are listed with one direction only, as the expected area does not
            // depend on it.
            cases.push_back({RectFill::Horizontal, origin, true, amount});
            cases.push_back({RectFill::Vertical, origin, true, amount});
        }
        for (RectFill radial : {RectFill::Radial360, RectFill::Radial90, RectFill::Radial180})
            for (int origin : {0, 1, 2, 3})
                for (bool cw : {true, false}) cases.push_back({radial, origin, cw, amount});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fills, FillAreaTest, ::testing::ValuesIn(AllFills()));

TEST(ScreenGeometry, RadialQuarterFromTopClockwiseIsTheUpperRightQuarter) {
    const ScreenRect rect{0, 0, 100, 50};
    RectStyle style;
    style.fill = RectFill::Radial360;
    style.fillOrigin = 2;
    style.fillAmount = 0.25f;
    const std::vector<ScreenVertex> v = Build(rect, style);
    // The loop below would pass on an empty list, so that is ruled out first.
    ASSERT_FALSE(v.empty());
    for (const ScreenVertex& p : v) {
        EXPECT_GE(p.position.x, 50.0f - 1e-3f);
        EXPECT_GE(p.position.y, 25.0f - 1e-3f);
    }
    // A quarter of 100 x 50 is 1250. Together with the bounds above, this means the upper-right
    // quarter is filled completely and nothing else is.
    EXPECT_NEAR(TrianglesArea(v), 100.0f * 50.0f / 4.0f, 1.0f);
}

TEST(ScreenGeometry, TextureCoordinatesFollowThePartialFill) {
    RectStyle style;
    style.fill = RectFill::Horizontal;
    style.fillAmount = 0.5f;
    style.uv = Vec4(0.0f, 0.0f, 1.0f, 1.0f);
    float maxU = 0.0f;
    // The filled half ends at x = 20 of 40, so the largest u must be 0.5.
    for (const ScreenVertex& p : Build(ScreenRect{0, 0, 40, 10}, style)) maxU = std::max(maxU, p.uv.x);
    EXPECT_FLOAT_EQ(maxU, 0.5f) << "half the bar shows half the picture, not a squeezed whole";
    // The top of the rectangle takes the picture's top row (v = 0).
    style.fill = RectFill::None;
    // The vertices lie at y = 0 or y = 10, and comparing with 5 tells the bottom edge from the
    // top. The fill amount is still 0.5 here but has no effect without a method.
    for (const ScreenVertex& p : Build(ScreenRect{0, 0, 40, 10}, style))
        EXPECT_FLOAT_EQ(p.uv.y, p.position.y > 5.0f ? 0.0f : 1.0f);
}

TEST(ScreenGeometry, RotationTurnsAboutThePivotAndKeepsTheArea) {
    RectStyle style;
    style.rotationDegrees = 90.0f;
    style.pivot = Vec2(0.0f, 0.0f);  // lower-left corner
    const std::vector<ScreenVertex> v = Build(ScreenRect{10, 10, 20, 4}, style);
    // Turning must not change the size: 20 x 4 stays 80. For example, the corner (30, 14) goes to
    // (10 - 4, 10 + 20) = (6, 30).
    EXPECT_NEAR(TrianglesArea(v), 80.0f, 1e-3f);
    // A quarter turn counter-clockwise about (10, 10) takes x 10..30 to y 10..30 and y 10..14 to x 6..10.
    for (const ScreenVertex& p : v) {
        EXPECT_GE(p.position.x, 6.0f - 1e-3f);
        EXPECT_LE(p.position.x, 10.0f + 1e-3f);
        EXPECT_GE(p.position.y, 10.0f - 1e-3f);
        EXPECT_LE(p.position.y, 30.0f + 1e-3f);
    }
}

TEST(ScreenGeometry, EmptyRectanglesGiveNothing) {
    // A zero width and a negative height both count as empty, and neither may leave a single
    // vertex.
    for (const ScreenRect& r : {ScreenRect{0, 0, 0, 10}, ScreenRect{0, 0, 10, -1}}) EXPECT_TRUE(Build(r, {}).empty());
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    using platform::detail::DecodeUtf8;
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    // Malformed input gives one U+FFFD for each bad byte, not one for the sequence. The bytes c0
    // af would otherwise read as a slash in two bytes, and ed a0 80 as the surrogate D800.
    const Case cases[] = {
        {"ascii", "Ab 1", U"Ab 1"},
        {"two bytes", "caf\xc3\xa9", U"caf\u00e9"},
        {"three bytes", "\xe2\x82\xac", U"\u20ac"},
        {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"cut short at the end", "a\xe2\x82", U"a\uFFFD\uFFFD"},
        {"overlong slash", "\xc0\xaf", U"\uFFFD\uFFFD"},
        {"surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xff", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.name;
}

}  // namespace
