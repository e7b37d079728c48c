#pragma once
// Number formats used by texts on screen.

#include <string>

namespace platform {

/// Whole number, rounded to nearest with ties away from zero; never prints "-0".
std::string FormatF0(double value);
/// Fixed decimals, rounded to nearest with ties away from zero; never prints a negative zero.
std::string FormatFixed(double value, int decimals);
/// An integer padded with leading zeros to at least minDigits digits ("{0:00}" with minDigits 2).
std::string FormatPadded(long long value, int minDigits);
/// "{0:0}:{1:00}": first integer unpadded, a colon, second padded to two digits.
std::string FormatMinutesSeconds(long long minutes, long long seconds);
/// Shortest decimal text that reads back as the same float (30 -> "30", 12.5 -> "12.5").
std::string FormatGeneral(float value);

}  // namespace platform
