/*
 * Turns a recording's JSON into a RecordedRun and a finished run back into the same JSON shape.
 * The input system does the capturing and the playback; the code here moves scripts in and out of
 * it and keeps the starting level, seed and preferences under the "run" key. FinishRecording and
 * ReadRecordedRun must agree on these keys. StartInput has to come before FinishRecording, which
 * writes nothing unless recording is on.
 */
#include "app/InputRecording.h"

#include "app/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"

using namespace platform;

namespace {
constexpr std::uintmax_t kMaxScriptBytes = 256u << 20;
}  // namespace

ReplayClock::ReplayClock(const InputScript& script) {
    for (std::size_t i = 0; i < script.DeltaTimes().size(); ++i) {
        // Frames count from 1 and the array from 0: DeltaTimes()[0] is frame 1.
        const long long frame = static_cast<long long>(i) + 1;
        const std::optional<ScriptedScreen> screen = script.ScreenAt(frame);
        timing_.NoteFrame(frame, script.DeltaTimes()[i], screen ? screen->width : 0, screen ? screen->height : 0);
    }
}

float ReplayClock::Delta(long long frame, float fallback) const {
    // With 3 recorded frames, 1 to 3 read entries 0 to 2, while 0 and 4 give fallback. RunWindowed
    // relies on this when it asks for the frame after the last.
    if (frame < 1 || frame > Frames()) return fallback;
    return timing_.DeltaTimes()[static_cast<std::size_t>(frame - 1)];
}

std::optional<RecordedRun> ReadRecordedRun(const std::string& file, std::FILE* err) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // On an error file_size returns the largest uintmax_t, so the message looks at ec to tell a
    // missing file from one that is too large.
    if (ec || size > kMaxScriptBytes) {
        std::fprintf(err, "game: cannot read the recording %s (%s)\n", file.c_str(),
                     ec ? ec.message().c_str() : "larger than 256 MB");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Json doc = ContentLoader::Parse(text.str(), file);
    std::optional<InputScript> script = doc.is_discarded() ? std::nullopt : InputScript::FromJson(doc, file);
    if (!script) {
        std::fprintf(err, "game: the recording %s is not an input script (see the log)\n", file.c_str());
        return std::nullopt;
    }
    RecordedRun run;
    run.script = std::move(*script);
    if (doc.contains("run") && doc["run"].is_object()) {
        const Json& start = doc["run"];
        // The type test comes first because get throws on text. The range is checked as long long
        // before narrowing, so 5000000000 is refused rather than wrapped into an int.
        if (start.contains("level") && start["level"].is_number_integer() && start["level"].get<long long>() >= 0 &&
            start["level"].get<long long>() <= 1000)
            run.level = start["level"].get<int>();
        else if (start.contains("level"))
            Log::Error("Input", file + ":/run/level: expected a build index");
        if (start.contains("seed") && start["seed"].is_number_unsigned())
            run.seed = start["seed"].get<std::uint64_t>();
        else if (start.contains("seed"))
            Log::Error("Input", file + ":/run/seed: expected a whole number from 0");
        if (start.contains("preferences") && start["preferences"].is_object()) {
            // Set even for an empty object, which keeps "no preferences" distinct from a recording
            // that does not mention them.
            run.preferences.emplace();
            for (const auto& [key, value] : start["preferences"].items()) {
                if (value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
                    value.get<long long>() <= INT32_MAX)
                    (*run.preferences)[key] = value.get<int>();
                else
                    Log::Error("Input", file + ":/run/preferences: ignored bad entry [" + key.substr(0, 64) + "]");
            }
        }
    }
    return run;
}

// Creates a probe beside file instead of opening file itself, so that an existing recording is not
// truncated by the check.
bool CheckWritable(const std::string& file, std::FILE* err, const char* doing) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        std::fprintf(err, "game: cannot %s %s: it is a folder\n", doing, file.c_str());
        return false;
    }
    const std::string probe = TemporaryBeside(file);
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(err, "game: cannot %s %s: its folder is missing or cannot be written\n", doing, file.c_str());
            return false;
        }
    }
    // The block above has closed the probe by now; Windows refuses to remove a file that is still
    // open this way.
    std::filesystem::remove(probe, ec);
    return true;
}

void StartInput(World& world, RecordedRun* replay, bool record) {
    InputSystem& input = world.GetSystem<InputSystem>();
    if (replay != nullptr) input.SetSource(std::make_unique<ScriptedInputSource>(replay->script));
    if (record) input.StartRecording();
}

bool FinishRecording(World& world, const std::string& file, const RecordedRun& start, std::FILE* err) {
    if (file.empty()) return true;
    InputSystem& input = world.GetSystem<InputSystem>();
    if (!input.Recording()) return true;
    Json doc = input.StopRecording().ToJson();
    Json run = Json::object();
    // Unset parts are left out, not written as null, which ReadRecordedRun would log as a bad
    // value.
    if (start.level) run["level"] = *start.level;
    if (start.seed) run["seed"] = *start.seed;
    if (start.preferences) {
        Json prefs = Json::object();
        for (const auto& [key, value] : *start.preferences) prefs[key] = value;
        run["preferences"] = std::move(prefs);
    }
    doc["run"] = std::move(run);
    std::string why;
    if (!WriteFileAtomically(file, doc.dump(1), &why)) {
        std::fprintf(err, "game: cannot write the recording %s (%s)\n", file.c_str(), why.c_str());
        return false;
    }
    return true;
}
