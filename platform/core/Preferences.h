#pragma once
// Persistent integer preferences, stored as a small JSON file under the user's config directory.
//
// Saving writes a temporary file beside the real one, flushes it to disk and renames it over the old file,
// so a crash in the middle of a save keeps the previous preferences. A corrupt or truncated file is
// reported once and read as empty; it stays as it is until the game changes a value, and the save then
// rewrites it.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace platform {

class Preferences {
public:
    /// Preferences kept in file (loaded now if it exists).
    explicit Preferences(std::filesystem::path file);
    /// Preferences kept in memory only, starting from values (a replay repeats a run without touching the
    /// player's file). Saving them writes nothing.
    static Preferences InMemory(std::map<std::string, int, std::less<>> values);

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
    /// Saves when there are unsaved changes, once a frame at most (the game calls it at each frame's end):
    /// after a failed save it waits for the next change before trying again, so a read-only folder costs
    /// one log line per change, not one per frame. True when nothing is left unsaved.
    bool SaveIfChanged();
    /// True when there are changes not yet saved.
    bool Dirty() const { return dirty_; }
    const std::filesystem::path& File() const { return file_; }
    const std::map<std::string, int, std::less<>>& Values() const { return values_; }

private:
    void Load();

    std::filesystem::path file_;
    void Touch();

    std::map<std::string, int, std::less<>> values_;
    bool dirty_ = false;
    bool inMemory_ = false;
    long long changes_ = 0;         ///< modifications so far
    long long failedChanges_ = -1;  ///< changes_ when a save last failed
};

}  // namespace platform
