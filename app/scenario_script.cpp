// Reading and checking scenario scripts (see scenario_script.h).
#include "app/scenario_script.h"

#include <filesystem>
#include <fstream>

namespace engine {

namespace {

// Dropping '\r' lets scripts with Windows line ends parse the same. The result is a view into the
// caller's text, not a copy.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The added space makes the match end at a word boundary: "a" is a prefix of the name "a b" but
// not of "ab c".
bool isTwoWordPrefix(const std::string& word) {
    std::string prefix = word + " ";
    for (const std::string& n : ScenarioCommands::names())
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

// Scripts are small text files; a folder, a device or an endless pipe is not one.
constexpr std::size_t kMostScriptBytes = 16u << 20;

}  // namespace

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "the script " + path + " is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the script " + path + " cannot be read";
        return false;
    }
    text.clear();
    char buf[64 * 1024];
    // The last, short read fails but still delivers bytes, which the gcount test keeps. A file of
    // 70000 bytes arrives as 65536 and then 4464, and the next read brings 0 and ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Tested after each block, so an endless source stops at most one 64 KiB buffer past the
        // limit. Exactly 16 MiB is accepted.
        if (text.size() > kMostScriptBytes) {
            error = "the script " + path + " is larger than 16 MiB";
            return false;
        }
    }
    if (in.bad()) {
        error = "the script " + path + " cannot be read";
        return false;
    }
    return true;
}

// Checks every line instead of stopping at the first error, so all problems are reported together.
// `lines` holds only the good ones, so ok() must be asked before playing.
Script checkScript(std::string_view text) {
    Script script;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so numbers match the file as an
        // editor shows it.
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto error = [&](const std::string& what) { script.errors.push_back(std::to_string(lineNo) + ": " + what); };
        ScriptLine sl;
        sl.line = lineNo;
        sl.text = std::string(line);
        std::vector<std::string> words;
        if (!splitScenarioLine(line, words)) {
            error("a quote is not closed");
        } else {
            std::size_t from = 0;
            sl.command = ScenarioCommands::match(words, from);
            if (!sl.command) {
                // When the first word begins some two-word command name, the message quotes both
                // words, since the second is probably the wrong one.
                bool two = words.size() >= 2 && isTwoWordPrefix(words[0]);
                error("unknown command \"" + (two ? words[0] + " " + words[1] : words[0]) + "\"");
            } else {
                sl.args.assign(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
                // A command without a check function accepts whatever arguments it is given. An
                // empty answer means they are fine.
                std::string why = sl.command->check ? sl.command->check(sl.args) : std::string();
                if (!why.empty()) error(sl.command->name + ": " + why);
                else script.lines.push_back(std::move(sl));
            }
        }
        if (end == text.size()) break;
    }
    return script;
}

}  // namespace engine
