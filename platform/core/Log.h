#pragma once
// The game's log. Every line names its source in brackets, "(Weapon) <color=red>Missing component</color>
// [AttackSpawnPoint]"; rich-text colour tags stay in the message verbatim. Sinks receive every record;
// tests capture them with LogCapture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string source;   ///< the bracketed source, without brackets; may be empty
    std::string message;  ///< the message as given, colour tags included
    /// The whole line as shown: "(source) message", or just the message without a source.
    std::string Line() const;
};

class Log {
public:
    using Sink = std::function<void(const LogRecord&)>;

    static void Info(std::string_view source, std::string_view message);
    static void Warning(std::string_view source, std::string_view message);
    static void Error(std::string_view source, std::string_view message);
    static void Write(LogLevel level, std::string_view source, std::string_view message);

    /// Adds a sink; returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// The console sink prints to stderr (ANSI colours on a terminal); a run of one line prints once, then
    /// "(the line above N more times)". On by default.
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();
    /// A line as the console prints it. Rich-text tags (<color=red>, <color=#ff8800>, <b>, <i>, <size=n>
    /// and their ends) become terminal colours and styles with colours, and are dropped without; other
    /// text, and '<' that opens no such tag, stays. Control characters (escape sequences a content
    /// name might carry) are shown as \xNN, so no line can drive the terminal.
    static std::string TerminalText(std::string_view line, bool colours);
    /// Records below this level are dropped before reaching any sink.
    static void SetMinimumLevel(LogLevel level);
};

/// Collects every record written while it lives (and keeps them off the console), for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& Records() const { return records_; }
    /// Number of records whose whole line contains text.
    int Count(std::string_view text) const;
    int Count(LogLevel level) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { records_.clear(); }
    /// All lines joined by newlines, for failure messages.
    std::string Dump() const;

private:
    std::vector<LogRecord> records_;
    int sinkId_ = -1;
    bool consoleWas_ = true;
};

}  // namespace platform
