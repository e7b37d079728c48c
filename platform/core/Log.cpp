#include "platform/core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace platform {

namespace {

struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool console = true;
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

void WriteConsole(const LogRecord& r) {
    static const bool colour = isatty(fileno(stderr)) != 0;
    const char* tag = r.level == LogLevel::Error ? "error" : (r.level == LogLevel::Warning ? "warning" : "info");
    const char* on = "";
    const char* off = "";
    if (colour) {
        on = r.level == LogLevel::Error ? "\x1b[31m" : (r.level == LogLevel::Warning ? "\x1b[33m" : "\x1b[2m");
        off = "\x1b[0m";
    }
    std::string line = r.Line();
    std::fprintf(stderr, "%s%s:%s %s\n", on, tag, off, line.c_str());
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
    if (static_cast<int>(level) < static_cast<int>(s.minimum)) return;
    LogRecord record{level, std::string(source), std::string(message)};
    if (s.console) WriteConsole(record);
    // A sink may add or remove sinks; iterate over a copy of the ids.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(record);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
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
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

LogCapture::LogCapture() {
    consoleWas_ = State().console;
    State().console = false;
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
