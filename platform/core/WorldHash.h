#pragma once
// A hash of a world's whole state, to compare two runs: every live object's name, tag, layer, active flag and
// pose, every component's type, enabled flag and designer fields, the clock and the random generator.

#include <cstdint>
#include <string>

namespace platform {

class World;

std::uint64_t HashWorld(const World& world);
/// The hash as 16 hexadecimal digits.
std::string HashWorldHex(const World& world);

}  // namespace platform
