// Engine log and platform journal.
// The log carries diagnostics with a level; the journal records every effect that leaves the
// game (URL opened, toast, ad shown, quit...). Both keep an in-memory capture that tests and the
// scenario runner read; the log also echoes to stderr at or above its echo level.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void write(LogLevel level, std::string_view text);
    static void debug(std::string_view text) { write(LogLevel::Debug, text); }
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warn(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }

    // Lines at or above this level are echoed to stderr (default: Warning).
    static void setEchoLevel(LogLevel level);
    static LogLevel echoLevel();

    static const std::vector<LogLine>& lines();
    static void clear();
    // The capture is bounded so a long soak does not grow without limit; the oldest half goes.
    static void setCaptureLimit(std::size_t maxLines);
    // Number of lines ever written (stays valid across trimming), for "look after this mark".
    static std::size_t total();
    // Lines written since total() returned `mark` (those still held).
    static std::vector<std::string> since(std::size_t mark);
};

class Journal {
public:
    static void record(std::string_view line);
    static const std::vector<std::string>& lines();
    static void clear();
    static std::size_t total();
    static std::vector<std::string> since(std::size_t mark);
    // Echo journal lines to stdout as they happen (the runner's --verbose).
    static void setEcho(bool on);
};

const char* logLevelName(LogLevel level);

}  // namespace engine
