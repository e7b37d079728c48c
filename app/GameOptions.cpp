/*
 * Turns the command line into a GameOptions with CLI11. Numbers are taken as text and read by
 * validators, which write the result into the options while app.parse runs and answer with a
 * complaint or an empty string. After a successful parse come the rules that need several options
 * at once: recording over the replayed file is refused, then headless is settled, and from it the
 * autoplay default. The caller gets an exit code when the program should stop and no value when it
 * should go on.
 */
#include "app/GameOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

namespace {

// Printed below the help text. It repeats the meanings of ExitCode in GameOptions.h by hand, so
// the two have to be changed together.
constexpr const char* kExitCodes =
    "Exit status:\n"
    "  0  the run ended (whatever its outcome), help was shown, or the content is clean\n"
    "  1  --check-content found faults\n"
    "  2  the command line was refused\n"
    "  3  no content or no such level, an unreadable replay, or a file that could not be written\n"
    "     (the recording, the screenshot, the trace, the report)";

/// A whole number in [low, high] from text; the complaint when it is not one.
template <class Int>
std::string ReadWhole(const std::string& text, Int low, Int high, Int& out) {
    // The result goes to out only at the very end, so a refused text leaves the option's default
    // in place.
    Int value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus, so it is stepped over: "+5" reads as 5.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    const std::string range = text + " is not in range " + std::to_string(low) + " to " + std::to_string(high);
    // A negative number for an unsigned value is a number, just out of range.
    if (!std::numeric_limits<Int>::is_signed && first != last && *first == '-' &&
        std::all_of(first + 1, last, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
        last - first > 1)
        return range;
    // An unsigned value must start with a digit; a signed one may start with a minus.
    const bool digits = first != last && (std::isdigit(static_cast<unsigned char>(*first)) ||
                                          (*first == '-' && std::numeric_limits<Int>::is_signed));
    // Reading stops at the first character that does not fit, so "12x" leaves end short of last. A
    // lone "-" passes the digit test for a signed type but comes back as invalid_argument.
    if (!digits || end != last || ec == std::errc::invalid_argument) return "\"" + text + "\" is not a number";
    // On overflow from_chars still consumes the digits but leaves value at 0, which could lie
    // inside the range, so the error code has to be tested as well as the bounds.
    if (ec == std::errc::result_out_of_range || value < low || value > high) return range;
    out = value;
    return {};
}

// Takes what strtod takes, so "1e3" is 1000. It also reads "inf" and "nan" in full, which is why
// the value must be finite as well as above 0 and at most 86400, one day.
std::string ReadSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) return "\"" + text + "\" is not a number";
    if (!std::isfinite(value) || value <= 0.0 || value > 86400.0) return text + " is not in range 0 to 86400";
    out = value;
    return {};
}

/// A validator that parses the option's text into a value with read (a complaint, or empty).
template <class Read>
CLI::Validator Parsed(Read read, const char* what) {
    // CLI11 takes a returned text as the reason for refusal and an empty one as consent. The
    // readers passed in hold references to the options, which must stay alive until the parse is
    // over.
    return CLI::Validator([read](std::string& text) { return read(text); }, what);
}

}  // namespace

std::optional<int> ParseGameOptions(int argc, const char* const* argv, GameOptions& out, std::FILE* outFile,
                                    std::FILE* errFile) {
    CLI::App app{
        "Plays the game's levels: in a window where there is a display (from the home screen), else\n"
        "headless (level 1, played by the game itself, printing what happens and how it ends)."};
    app.footer(kExitCodes);
    // These only give CLI11 somewhere to put the raw text; the numbers reach out through the
    // validators.
    std::string level, seed, seconds, frames;
    bool headless = false;
    auto* levelOpt = app.add_option("--level", level, "Build index of the scene to play (0 is the home screen)")
                         ->check(Parsed([&](const std::string& t) { return ReadWhole(t, 0, 1000, out.level); }, ""))
                         ->type_name("N");
    auto* seedOpt =
        app.add_option("--seed", seed, "Seed of the random generator (0 to 2^64-1)")
            ->check(Parsed(
                [&](const std::string& t) {
                    // The type of the lower bound picks the unsigned 64-bit reader, so the whole
                    // seed range fits without passing through a signed or floating type.
                    return ReadWhole(t, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(), out.seed);
                },
                ""))
            ->type_name("N");
    app.add_option("--seconds", seconds,
                   "Most game time to run, in seconds (a headless run ends sooner "
                   "when the level is won or lost)")
        ->check(Parsed(
            [&](const std::string& t) {
                // Read into a local first, so that the optional stays empty unless the text was
                // accepted; an empty one means no limit was asked for.
                double v = 0.0;
                std::string why = ReadSeconds(t, v);
                if (why.empty()) out.seconds = v;
                return why;
            },
            ""))
        ->type_name("SECONDS");
    app.add_option("--frames", frames, "Most frames to run; with --screenshot, the frames before it (1)")
        ->check(Parsed(
            [&](const std::string& t) {
                int v = 0;
                std::string why = ReadWhole(t, 1, 100000000, v);
                if (why.empty()) out.frames = v;
                return why;
            },
            ""))
        ->type_name("N");
    auto* headlessOpt = app.add_flag("--headless", headless, "Run without a window");
    app.add_flag("--window", out.windowRequested, "Open a window")->excludes(headlessOpt);
    app.add_flag("--touch", out.touch,
                 "Play with the phone's touch controls and on-screen buttons; in a window the mouse acts as a finger");
    app.add_option("--screenshot", out.screenshot, "Write an offscreen PNG after --frames frames")->type_name("FILE");
    app.add_option("--record", out.record, "Record the run's input to this file")->type_name("FILE");
    auto* replayOpt =
        app.add_option("--replay", out.replay,
                       "Replay a recorded run (its level, seed, frame times and screen size) from this file")
            ->type_name("FILE");
    auto* autoplayOpt =
        app.add_flag("--autoplay", out.autoplay,
                     "The game plays itself through a virtual gamepad (the default headless, without --replay)");
    app.add_flag("--idle", out.idle, "Nothing drives the player: headless, it stands where it spawned")
        ->excludes(autoplayOpt);
    // Autoplay, a replay and --idle each decide what drives the player, so --autoplay is refused
    // together with either of the others.
    autoplayOpt->excludes(replayOpt);
    app.add_option("--trace", out.trace,
                   "Write one JSON line per frame and player character (position, yaw, velocity, states, view, camera)")
        ->type_name("FILE");
    app.add_option("--report", out.report,
                   "Write the run's report (outcome, time, kills, shots, hits, damage, distance, frame times) as JSON")
        ->type_name("FILE");
    app.add_flag("--check-content", out.checkContent, "Load every scene and template and report every fault");
    app.add_option("--content", out.contentRoot, "Content folder")
        ->check(CLI::Validator(
            [](std::string& t) -> std::string {
                // With an error code these calls do not throw: a path that cannot be looked up
                // counts as missing and is refused like any bad argument.
                std::error_code ec;
                if (!std::filesystem::exists(t, ec)) return "no such folder: " + t;
                if (!std::filesystem::is_directory(t, ec)) return t + " is not a folder";
                return {};
            },
            ""))
        ->type_name("DIR");

    // CLI11 writes to C++ streams while the caller gave FILE handles, so the text is collected
    // here and passed on by flush.
    std::ostringstream said, complained;
    auto flush = [&] {
        std::fputs(said.str().c_str(), outFile);
        std::fputs(complained.str().c_str(), errFile);
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives as a ParseError too, with code 0. CLI11's various other codes
        // are all folded into kExitUsage.
        const int code = app.exit(e, said, complained);
        flush();
        return code == 0 ? kExitOk : kExitUsage;
    }
    // The count tells an option that was given from its default: "--seed 1" sets seedGiven
    // although the seed is unchanged.
    out.levelGiven = levelOpt->count() > 0;
    out.seedGiven = seedOpt->count() > 0;
    if (!out.record.empty() && !out.replay.empty()) {
        std::error_code ec;
        // Comparing full paths catches two spellings such as "run.txt" and "./run.txt", even for a
        // file that does not exist yet; the equivalence test adds two names of one existing file,
        // such as hard links.
        const auto a = std::filesystem::weakly_canonical(out.record, ec);
        const auto b = std::filesystem::weakly_canonical(out.replay, ec);
        if (a == b || std::filesystem::equivalent(out.record, out.replay, ec)) {
            std::fprintf(errFile, "--record: %s is the file being replayed; record to another file\n",
                         out.record.c_str());
            return kExitUsage;
        }
    }
    // A variable that is set but empty counts as no display. --window asks for a window even when
    // neither variable is set, but --screenshot overrides it.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool hasDisplay = (display != nullptr && *display) || (wayland != nullptr && *wayland);
    // A screenshot is drawn offscreen, so it never needs the window.
    out.headless = headless || !out.screenshot.empty() || (!out.windowRequested && !hasDisplay);
    // Headless, the game plays itself unless it replays a run or is told to stand.
    if (out.headless && out.replay.empty() && !out.idle) out.autoplay = true;
    return std::nullopt;
}
