/*
 * Turns asset names into paths below a content root and reads text files from there. A name first
 * passes a check on its characters alone; the joined path is then resolved through symbolic links
 * and compared with the root. Resolve reports a refusal only by an empty result, leaving the log
 * line to callers such as ReadText.
 */
#include "platform/core/Assets.h"

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace platform {

Assets::Assets(std::filesystem::path root) { SetRoot(std::move(root)); }

void Assets::SetRoot(std::filesystem::path root) {
    std::error_code ec;
    if (!root.empty()) {
        auto canonical = std::filesystem::weakly_canonical(root, ec);
        // Resolve compares canonical paths with this one, so the root is stored in the same form
        // where possible.
        root_ = ec ? root : canonical;
    } else {
        root_.clear();
    }
    // Cache keys hold only type and name, so entries from the old root would answer for the new
    // one.
    cache_.clear();
}

bool Assets::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 512) return false;
    if (name.front() == '/' || name.front() == '~') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    for (char c : name) {
        // As signed values, bytes from 0x80 up could be negative and be refused as control
        // characters.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\') return false;
    }
    // No path part may be "..", "." or empty.
    std::size_t start = 0;
    // The test includes the end position, so "a/" yields an empty last part and is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Assets::Resolve(std::string_view name, std::string_view extension) const {
    if (!IsSafeName(name) || root_.empty()) return std::nullopt;
    std::filesystem::path p = root_ / std::filesystem::path(std::string(name) + std::string(extension));
    // Symbolic links inside the content folder must not lead out of it either.
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    auto rel = canonical.lexically_relative(root_);
    // A link leading out of the root gives a relative path that starts with "..".
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return canonical;
}

std::optional<std::string> Assets::ReadText(std::string_view name, std::string_view extension,
                                            std::size_t maxBytes) const {
    auto path = Resolve(name, extension);
    if (!path) {
        Log::Error("Assets", "<color=red>Refused asset name</color> [" + std::string(name) + "]");
        return std::nullopt;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(*path, ec);
    if (ec) {
        Log::Error("Assets", "<color=red>Missing asset</color> [" + std::string(name) + "]");
        return std::nullopt;
    }
    if (size > maxBytes) {
        Log::Error("Assets", "<color=red>Asset too large</color> [" + std::string(name) + "]");
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        Log::Error("Assets", "<color=red>Unreadable asset</color> [" + std::string(name) + "]");
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace platform
