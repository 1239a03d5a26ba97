// Reading and checking scenario scripts (see scenario_script.h).
#include "app/scenario_script.h"

namespace engine {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool isTwoWordPrefix(const std::string& word) {
    std::string prefix = word + " ";
    for (const std::string& n : ScenarioCommands::names())
        if (n.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

Script checkScript(std::string_view text) {
    Script script;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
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
                bool two = words.size() >= 2 && isTwoWordPrefix(words[0]);
                error("unknown command \"" + (two ? words[0] + " " + words[1] : words[0]) + "\"");
            } else {
                sl.args.assign(words.begin() + static_cast<std::ptrdiff_t>(from), words.end());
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
