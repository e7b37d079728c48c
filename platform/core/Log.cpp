/*
 * Filters log records by level, prints them to stderr and passes them on to the registered sinks.
 * All of it works on one LogState, created on first use, that holds the sinks, the console switch,
 * the minimum level and the last printed line. The console path turns rich-text tags into terminal
 * codes and folds repeated lines, while sinks get the record with its message unchanged.
 * LogCapture is built on the same state: it adds a sink and switches the console off while it
 * lives.
 */
#include "platform/core/Log.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Declared early because LogState's destructor calls it.
void PrintRepeats(LogLevel level, int repeats);

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool console = true;
    LogLevel minimum = LogLevel::Info;
    // The console folds a run of one line into the line and a count.
    std::string lastLine;
    LogLevel lastLevel = LogLevel::Info;
    int repeats = 0;
    // A run still open at exit has not had its count printed yet, so it is printed here.
    ~LogState() { PrintRepeats(lastLevel, repeats); }
};

LogState& State() {
    static LogState state;
    return state;
}

/// The terminal colour of a rich-text colour value ("red", "#ff8800", "#ff8800ff"); empty when unknown.
std::string ColourCode(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        // Six digits are red, green and blue; eight add an alpha pair, which is checked for length
        // only and otherwise ignored.
        if (hex.size() != 6 && hex.size() != 8) return {};
        unsigned rgb[3] = {};
        // Each pair of digits becomes one channel: "ff8800" gives 255, 136 and 0.
        for (int i = 0; i < 3; ++i) {
            for (char c : hex.substr(static_cast<std::size_t>(i) * 2, 2)) {
                const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                          : -1;
                if (d < 0) return {};
                rgb[i] = rgb[i] * 16 + static_cast<unsigned>(d);
            }
        }
        return "\x1b[38;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]) +
               "m";
    }
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"red", "31"},     {"green", "32"}, {"yellow", "33"}, {"orange", "33"}, {"blue", "34"},
        {"magenta", "35"}, {"cyan", "36"},  {"white", "37"},  {"black", "30"},  {"grey", "90"},
        {"gray", "90"},    {"lime", "92"},  {"aqua", "96"},   {"purple", "35"}, {"brown", "33"}};
    for (const auto& [name, code] : kNamed)
        if (value == name) return "\x1b[" + std::string(code) + "m";
    return {};
}

void WriteLine(LogLevel level, const std::string& text, bool colour) {
    const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
    const char* on = "";
    const char* off = "";
    if (colour) {
        on = level == LogLevel::Error ? "\x1b[31m" : (level == LogLevel::Warning ? "\x1b[33m" : "\x1b[2m");
        off = "\x1b[0m";
    }
    std::fprintf(stderr, "%s%s:%s %s\n", on, tag, off, text.c_str());
}

bool ConsoleColour() {
    // Tested once and kept for the whole run, so redirected output stays free of colour codes.
    static const bool colour = isatty(fileno(stderr)) != 0;
    return colour;
}

void PrintRepeats(LogLevel level, int repeats) {
    if (repeats <= 0) return;
    WriteLine(level, "(the line above " + std::to_string(repeats) + " more time" + (repeats == 1 ? ")" : "s)"),
              ConsoleColour());
}

void WriteConsole(LogState& s, const LogRecord& r) {
    std::string line = Log::TerminalText(r.Line(), ConsoleColour());
    // Compares the text as printed and the level, so the same words logged as a warning and then
    // as an error are two separate lines. Four equal lines in a row print once, and the next
    // different line brings out "(the line above 3 more times)".
    if (r.level == s.lastLevel && line == s.lastLine) {
        ++s.repeats;
        return;
    }
    // The count must come out before the new line, since it refers to the line above it.
    PrintRepeats(s.lastLevel, s.repeats);
    s.repeats = 0;
    WriteLine(r.level, line, ConsoleColour());
    s.lastLine = std::move(line);
    s.lastLevel = r.level;
}

}  // namespace

std::string LogRecord::Line() const {
    if (source.empty()) return message;
    std::string s;
    s.reserve(source.size() + message.size() + 3);
    s += '(';
    s += source;
    s += ") ";
    s += message;
    return s;
}

void Log::Info(std::string_view source, std::string_view message) { Write(LogLevel::Info, source, message); }
void Log::Warning(std::string_view source, std::string_view message) { Write(LogLevel::Warning, source, message); }
void Log::Error(std::string_view source, std::string_view message) { Write(LogLevel::Error, source, message); }

void Log::Write(LogLevel level, std::string_view source, std::string_view message) {
    LogState& s = State();
    // Checked before the strings are copied, so a dropped record costs little. The order of the
    // LogLevel values, Info lowest, is what makes this comparison work.
    if (static_cast<int>(level) < static_cast<int>(s.minimum)) return;
    LogRecord record{level, std::string(source), std::string(message)};
    if (s.console) WriteConsole(s, record);
    // A sink may add or remove sinks; iterate over a copy of the ids.
    auto sinks = s.sinks;
    // The copy holds the sinks themselves, so one removed during this loop still gets the current
    // record, and one added during it starts with the next.
    for (auto& [id, sink] : sinks) sink(record);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer sink.
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->first == id) {
            sinks.erase(it);
            return;
        }
    }
}

void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }
bool Log::ConsoleEnabled() { return State().console; }

// Walks the line once. At each '<' it tries to read a whole tag: a known one is consumed and may
// emit a code, and anything else falls through and is copied one character at a time.
std::string Log::TerminalText(std::string_view line, bool colours) {
    std::string out;
    out.reserve(line.size());
    std::vector<std::string> colourStack;  // open colour tags, innermost last
    bool styled = false;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '<') {
            const std::size_t close = line.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view tag = line.substr(i + 1, close - i - 1);
                std::string code;
                bool known = true;
                if (tag.starts_with("color=")) {
                    code = ColourCode(tag.substr(6));
                    known = !code.empty();
                    if (known) colourStack.push_back(code);
                } else if (tag == "/color") {
                    if (!colourStack.empty()) colourStack.pop_back();
                    // Terminals do not nest colours, so closing a tag sends the enclosing colour
                    // again. In "<color=green>a<color=red>b</color>c" the end tag re-emits green
                    // for the c; with nothing left open, 39 restores the default colour.
                    code = colourStack.empty() ? "\x1b[39m" : colourStack.back();
                } else if (tag == "b") {
                    code = "\x1b[1m";
                } else if (tag == "/b") {
                    code = "\x1b[22m";
                } else if (tag == "i") {
                    code = "\x1b[3m";
                } else if (tag == "/i") {
                    code = "\x1b[23m";
                } else if (tag.starts_with("size=") || tag == "/size") {
                    // Terminal text has no sizes, so the tag is dropped and emits nothing.
                    code.clear();
                } else {
                    known = false;
                }
                if (known) {
                    if (colours && !code.empty()) {
                        out += code;
                        styled = true;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        // Escape (0x1b) comes out as the four characters \x1B and a newline as \x0A, which keeps a
        // record on one line. Tabs and bytes from 0x80 up, such as UTF-8 text, pass unchanged.
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    // Closes whatever style is still open, so an unclosed tag cannot colour the lines that follow.
    if (styled) out += "\x1b[0m";
    return out;
}
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

LogCapture::LogCapture() {
    // The previous setting is remembered so that a capture nested in another leaves the console
    // off when it ends.
    consoleWas_ = State().console;
    State().console = false;
    // The sink holds this object's address, so the destructor has to remove it before records_
    // goes away.
    sinkId_ = Log::AddSink([this](const LogRecord& r) { records_.push_back(r); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
    State().console = consoleWas_;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (const auto& r : records_)
        if (r.Line().find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& r : records_)
        if (r.level == level) ++n;
    return n;
}

std::string LogCapture::Dump() const {
    std::string s;
    for (const auto& r : records_) {
        s += r.Line();
        s += '\n';
    }
    return s;
}

}  // namespace platform
