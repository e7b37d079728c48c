/*
 * Turns a 64-bit seed into a repeatable stream and shapes it into ranges, points and directions.
 * Every method draws from NextU32, which advances state_, so one extra draw shifts all later
 * results. Integer ranges and the shape methods may reject and redraw, so their draw count varies.
 */
#include "platform/core/Random.h"

namespace platform {

// PCG32 (XSH RR): small, fast, and the same sequence on every compiler and standard library.
void Random::Seed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the full 2^64 period.
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed ^ 0x9E3779B97F4A7C15ull;
    NextU32();
}

std::uint32_t Random::NextU32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps rot == 0 from shifting by 32, which is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting: INT_MIN to INT_MAX would overflow an int.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: unbiased over the whole range.
    std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        auto threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextU32()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(m >> 32u));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8u) / 16777215.0f;
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    float v = min + (max - min) * Value();
    return v > max ? max : v;
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, so x, y and z take their draws in a fixed order.
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (Dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 p = InsideUnitSphere();
        float len = Length(p);
        // Near the centre, dividing by the length would magnify rounding errors.
        if (len > 1e-3f) return p / len;
    }
}

}  // namespace platform
