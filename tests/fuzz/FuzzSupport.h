#pragma once
// Shared by the fuzz entries: a check that stops the run (libFuzzer reports an abort as a crash) and a quiet
// log, since every rejected input logs a fault.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"

namespace fuzz {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

/// Turns the console log off once per process.
inline void QuietLog() {
    static const bool quiet = [] {
        platform::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
