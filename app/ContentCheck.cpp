#include "app/ContentCheck.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "input/ProjectSettings.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace platform;

int CheckContent(const std::filesystem::path& contentRoot, std::FILE* out) {
    // Each fault is listed once: here, not on the console too, and a file read by several users (the input
    // settings, a template placed by every level) counts once.
    int faults = 0;
    std::set<std::string> seen;
    int sink = Log::AddSink([&](const LogRecord& r) {
        if (r.level == LogLevel::Info) return;
        std::string line = r.Line();
        if (!seen.insert(line).second) return;
        ++faults;
        std::fprintf(out, "fault: %s\n", line.c_str());
    });
    struct ConsoleOff {
        bool was = Log::ConsoleEnabled();
        ConsoleOff() { Log::SetConsoleEnabled(false); }
        ~ConsoleOff() { Log::SetConsoleEnabled(was); }
    } consoleOff;

    WorldSettings settings;
    settings.contentRoot = contentRoot;
    World world(settings);
    if (world.SceneList().empty()) {
        std::fprintf(out, "fault: (Content) project.json: no scenes in the build list\n");
        ++faults;
    }
    for (std::size_t i = 0; i < world.SceneList().size(); ++i) {
        std::fprintf(out, "scene %zu: %s\n", i, world.SceneList()[i].c_str());
        // Loading runs the objects' creation callbacks; a frame runs their first-frame calls too.
        if (world.LoadSceneNow(static_cast<int>(i))) world.Tick(1.0f / 60.0f);
    }

    // Every template file (a JSON file holding "object") anywhere in the content folder.
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(contentRoot, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    const auto& scenes = world.SceneList();
    for (const auto& file : files) {
        std::string rel = std::filesystem::relative(file, contentRoot).replace_extension().generic_string();
        // The project file, the scenes and the input settings are read on their own.
        if (rel == "project" || rel == "Input" || std::find(scenes.begin(), scenes.end(), rel) != scenes.end())
            continue;
        auto text = world.GetAssets().ReadText(rel, ".json");
        if (!text) continue;
        Json j = ContentLoader::Parse(*text, rel + ".json");
        if (j.is_object() && j.contains("object")) {
            std::fprintf(out, "template: %s\n", rel.c_str());
            world.Template(rel);
        }
    }
    // The stored input settings.
    std::fprintf(out, "settings: Input\n");
    world.GetAssets().Load<ProjectSettings>("Input");

    Log::RemoveSink(sink);
    std::fprintf(out, "content: %d fault%s\n", faults, faults == 1 ? "" : "s");
    return faults;
}
