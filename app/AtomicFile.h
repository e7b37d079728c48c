#pragma once
// Files the program writes whole: written beside the target and renamed over it, so that a failed write
// never leaves half a file where the old one was.

#include <string>

/// Writes text to file; false, with why (when given) set, when it cannot. Nothing is left behind on failure.
bool WriteFileAtomically(const std::string& file, const std::string& text, std::string* why = nullptr);
/// The name beside file that a write goes to before the rename (unique to this process).
std::string TemporaryBeside(const std::string& file);
