#include "app/InputRecording.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"

using namespace platform;

namespace {
constexpr std::uintmax_t kMaxScriptBytes = 256u << 20;
}

bool PrepareInput(World& world, const std::string& replayFile, const std::string& recordFile) {
    InputSystem& input = world.GetSystem<InputSystem>();
    if (!replayFile.empty()) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(replayFile, ec);
        if (ec || size > kMaxScriptBytes) {
            std::fprintf(stderr, "game: cannot read the input script %s\n", replayFile.c_str());
            return false;
        }
        std::ifstream in(replayFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::optional<InputScript> script = InputScript::FromJsonText(text.str(), replayFile);
        if (!script) {
            std::fprintf(stderr, "game: the input script %s is not valid (see the log)\n", replayFile.c_str());
            return false;
        }
        input.SetSource(std::make_unique<ScriptedInputSource>(std::move(*script)));
    }
    if (!recordFile.empty()) input.StartRecording();
    return true;
}

bool FinishRecording(World& world, const std::string& recordFile) {
    if (recordFile.empty()) return true;
    InputSystem& input = world.GetSystem<InputSystem>();
    if (!input.Recording()) return true;
    const std::string text = input.StopRecording().ToJsonText();
    // Written beside the target and renamed over it, so a failed write never leaves half a script.
    const std::string tmp = recordFile + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "game: cannot write the input script %s\n", recordFile.c_str());
            std::filesystem::remove(tmp);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, recordFile, ec);
    if (ec) {
        std::fprintf(stderr, "game: cannot write the input script %s\n", recordFile.c_str());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
