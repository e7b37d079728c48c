// Fuzz entry for the preferences file: any bytes as the stored file. Reading never fails, and whatever was
// kept survives a save and a fresh read unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Preferences.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    // Saving flushes to disk; memory-backed storage keeps that fast where it exists.
    static const std::filesystem::path file = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto dir = base / ("fuzz-preferences-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir / "preferences.json";
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    platform::Preferences read(file);
    for (const auto& [key, value] : read.Values()) fuzz::Check(read.HasKey(key) && read.GetInt(key) == value);
    read.SetInt("fuzz", 3);
    fuzz::Check(read.Save());

    const platform::Preferences again(file);
    fuzz::Check(again.Values() == read.Values());
    return 0;
}
