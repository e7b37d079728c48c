/*
 * Writes the text under a temporary name beside the target, then renames it into place, and
 * removes the temporary when either step fails.
 */
#include "app/AtomicFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

std::string TemporaryBeside(const std::string& file) { return file + "." + std::to_string(::getpid()) + ".tmp"; }

bool WriteFileAtomically(const std::string& file, const std::string& text, std::string* why) {
    const std::string tmp = TemporaryBeside(file);
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing here brings out errors in buffered output while the old file is still
        // untouched.
        if (!out.flush()) {
            if (why != nullptr) *why = "cannot be written";
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (why != nullptr) *why = ec.message();
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return false;
    }
    return true;
}
