/*
 * Keeps integer settings in a map, loaded from a JSON file at construction and written back on
 * request. Loading never fails outright: a bad file leaves the map empty, so GetInt returns the
 * caller's defaults. Changes go through Touch, which sets the dirty flag and advances a counter
 * that SaveIfChanged uses to decide whether a save is worth trying. Save replaces the file through
 * a temporary one, so a reader sees either the old contents or the new.
 */
#include "platform/core/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace platform {

namespace {
constexpr std::size_t kMaxPreferencesBytes = 1u << 20;
constexpr std::size_t kMaxKeyLength = 256;

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it stopped. A
        // signal that interrupts it is no failure.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

Preferences Preferences::InMemory(std::map<std::string, int, std::less<>> values) {
    // An empty path makes Load return at once, and values_ is set directly, so the new object does
    // not count as changed.
    Preferences p{std::filesystem::path{}};
    p.inMemory_ = true;
    p.values_ = std::move(values);
    return p;
}

void Preferences::Touch() {
    dirty_ = true;
    ++changes_;
}

std::filesystem::path Preferences::DefaultPath() {
    // The first variable that is set and not empty wins; with none, the file lands in the working
    // directory.
    if (const char* dir = std::getenv("SHOOTER_CONFIG_DIR"); dir && *dir)
        return std::filesystem::path(dir) / "preferences.json";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "shooter" / "preferences.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config" / "shooter" / "preferences.json";
    return std::filesystem::path("shooter-preferences.json");
}

void Preferences::Load() {
    values_.clear();
    if (file_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto size = std::filesystem::file_size(file_, ec);
    std::string where = file_.string();
    if (ec || size > kMaxPreferencesBytes) {
        Log::Warning("Preferences", where + ": unreadable or too large; using defaults");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // The false argument turns exceptions off; a syntax error yields a discarded value, tested
    // below.
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("Preferences", where + ": corrupt file; using defaults");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        // Fractions, strings and numbers such as 3000000000 that do not fit an int are skipped one
        // by one, and the other entries still load.
        if (v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX &&
            it.key().size() <= kMaxKeyLength) {
            values_[it.key()] = static_cast<int>(v.get<long long>());
        } else {
            Log::Warning("Preferences", where + ": ignored bad entry [" + it.key().substr(0, 64) + "]");
        }
    }
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::SetInt(std::string_view key, int value) {
    if (key.size() > kMaxKeyLength) {
        Log::Error("Preferences", "key too long; not stored");
        return;
    }
    auto it = values_.find(key);
    // Storing the value already held is no change and causes no later save.
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = value;
    Touch();
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Touch();
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Touch();
}

bool Preferences::SaveIfChanged() {
    if (!dirty_) return true;
    // Nothing has changed since the last failed attempt, so a caller polling this does not retry
    // and log the same error each time. The next change advances changes_ and allows a new try;
    // calling Save directly always tries.
    if (failedChanges_ == changes_) return false;
    if (Save()) return true;
    failedChanges_ = changes_;
    return false;
}

bool Preferences::Save() {
    if (inMemory_ || file_.empty()) {
        dirty_ = false;
        return true;
    }
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    std::string data = j.dump(2) + "\n";

    std::error_code ec;
    std::filesystem::path dir = file_.parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    // One temporary name per process: two games saving at once never write into the same file.
    std::filesystem::path tmp = file_;
    // The suffix is appended to the full path, so the temporary file shares the target's directory
    // and rename can replace the target in one step.
    tmp += "." + std::to_string(::getpid()) + ".tmp";

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Preferences", file_.string() + ": cannot write (" + std::strerror(errno) + ")");
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        Log::Error("Preferences", file_.string() + ": save failed (" + std::strerror(errno) + ")");
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the directory does not fail the save, as the new file is already in
    // place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    return true;
}

}  // namespace platform
