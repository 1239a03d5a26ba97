// Log and journal storage; main-thread use except Log::write, which takes a lock because the
// remote-configuration stand-in may log from its own thread.
#include "engine/platform/log.h"

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// Keeps the levelled log and the journal as two in-memory lists, each with a count of the lines it
// has discarded. Writing to a full list first drops the older half, then appends and echoes.
// total() is discarded plus held lines, so a mark taken from it still fits after trimming or
// clearing, and since() turns it back into an index. Log's write, clear, total and since share one
// mutex; the journal takes no lock.
struct Capture {
    std::vector<std::string> text;
    std::size_t dropped = 0;  // lines trimmed from the front
};

std::mutex gLogMutex;
std::vector<LogLine> gLog;
std::size_t gLogDropped = 0;
std::size_t gLogLimit = 200000;
LogLevel gEcho = LogLevel::Warning;

Capture gJournal;
bool gJournalEcho = false;

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(gLogMutex);
    // With a limit of 4 and 4 lines held, 2 go and the new line makes 3, while total() moves from
    // 4 to 5. Dropping half at a time keeps the costly erase at the front rare.
    if (gLog.size() >= gLogLimit) {
        std::size_t drop = gLog.size() / 2;
        gLog.erase(gLog.begin(), gLog.begin() + static_cast<std::ptrdiff_t>(drop));
        gLogDropped += drop;
    }
    gLog.push_back({level, std::string(text)});
    // The precision argument is needed because a string_view need not end in NUL.
    if (level >= gEcho) std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
}

void Log::setEchoLevel(LogLevel level) { gEcho = level; }
LogLevel Log::echoLevel() { return gEcho; }
const std::vector<LogLine>& Log::lines() { return gLog; }
void Log::clear() {
    std::lock_guard lock(gLogMutex);
    // Cleared lines count as dropped, so total() does not fall and older marks stay usable.
    gLogDropped += gLog.size();
    gLog.clear();
}
// At least 2, because half of 1 rounds down to 0 and trimming would free nothing.
void Log::setCaptureLimit(std::size_t maxLines) { gLogLimit = maxLines < 2 ? 2 : maxLines; }
std::size_t Log::total() {
    std::lock_guard lock(gLogMutex);
    return gLogDropped + gLog.size();
}
std::vector<std::string> Log::since(std::size_t mark) {
    std::lock_guard lock(gLogMutex);
    std::vector<std::string> out;
    // Mark 7 with 5 dropped starts at index 2. A mark older than the held lines starts at 0, which
    // also prevents the unsigned subtraction from wrapping.
    std::size_t start = mark > gLogDropped ? mark - gLogDropped : 0;
    for (std::size_t i = start; i < gLog.size(); ++i) out.push_back(gLog[i].text);
    return out;
}

void Journal::record(std::string_view line) {
    // The journal's limit is fixed; setCaptureLimit does not affect it.
    if (gJournal.text.size() >= 200000) {
        std::size_t drop = gJournal.text.size() / 2;
        gJournal.text.erase(gJournal.text.begin(), gJournal.text.begin() + static_cast<std::ptrdiff_t>(drop));
        gJournal.dropped += drop;
    }
    gJournal.text.emplace_back(line);
    if (gJournalEcho) std::printf("journal: %.*s\n", int(line.size()), line.data());
}
const std::vector<std::string>& Journal::lines() { return gJournal.text; }
void Journal::clear() {
    gJournal.dropped += gJournal.text.size();
    gJournal.text.clear();
}
std::size_t Journal::total() { return gJournal.dropped + gJournal.text.size(); }
std::vector<std::string> Journal::since(std::size_t mark) {
    std::vector<std::string> out;
    std::size_t start = mark > gJournal.dropped ? mark - gJournal.dropped : 0;
    for (std::size_t i = start; i < gJournal.text.size(); ++i) out.push_back(gJournal.text[i]);
    return out;
}
void Journal::setEcho(bool on) { gJournalEcho = on; }

}  // namespace engine
