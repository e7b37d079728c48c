#pragma once
// Persistent integer preferences, stored as a small JSON file under the user's config directory.
//
// Saving writes a temporary file beside the real one, flushes it to disk and renames it over the old file,
// so a crash in the middle of a save keeps the previous preferences. A corrupt or truncated file is
// reported once and read as empty; the next save rewrites it.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class Preferences {
public:
    /// Preferences kept in file (loaded now if it exists).
    explicit Preferences(std::filesystem::path file);

    /// The default location: $SHOOTER_CONFIG_DIR, else $XDG_CONFIG_HOME/shooter, else ~/.config/shooter,
    /// with the file name "preferences.json".
    static std::filesystem::path DefaultPath();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Writes the file atomically; false (with a log line) when it could not be written.
    bool Save();
    /// True when there are changes not yet saved.
    bool Dirty() const { return dirty_; }
    const std::filesystem::path& File() const { return file_; }
    const std::map<std::string, int, std::less<>>& Values() const { return values_; }

private:
    void Load();

    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;
};

}  // namespace platform
