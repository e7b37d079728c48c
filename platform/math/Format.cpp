#include "platform/math/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    // Room for every digit of the largest double with the most decimals: huge values print in full.
    char buf[400];
    if (std::fabs(value) >= 9007199254740992.0) {  // 2^53: already a whole number, and scaling could overflow
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        return buf;
    }
    double scale = std::pow(10.0, decimals);
    double scaled = std::round(value * scale);  // std::round ties away from zero
    if (scaled == 0.0) scaled = 0.0;            // folds -0 into 0
    std::snprintf(buf, sizeof buf, "%.*f", decimals, scaled / scale);
    return buf;
}

std::string FormatF0(double value) { return FormatFixed(value, 0); }

std::string FormatPadded(long long value, int minDigits) {
    bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string FormatMinutesSeconds(long long minutes, long long seconds) {
    return std::to_string(minutes) + ":" + FormatPadded(seconds, 2);
}

std::string FormatGeneral(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace platform
