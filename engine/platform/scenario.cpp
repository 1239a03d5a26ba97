// Storage of the scenario commands and the line splitter shared by the runner and its tests.
#include "engine/platform/scenario.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {
std::map<std::string, ScenarioCommand, std::less<>>& table() {
    static std::map<std::string, ScenarioCommand, std::less<>> t;
    return t;
}
}  // namespace

bool ScenarioCommands::add(ScenarioCommand command) {
    std::string name = command.name;
    table()[name] = std::move(command);
    return true;
}

const ScenarioCommand* ScenarioCommands::find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

std::vector<std::string> ScenarioCommands::names() {
    std::vector<std::string> out;
    for (auto& [n, c] : table()) out.push_back(n);
    return out;
}

bool splitScenarioLine(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) return false;
            // Quoted words keep their quotes so commands can tell "" from a missing word.
            words.push_back("\"" + w + "\"");
            continue;
        }
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        words.push_back(std::move(w));
    }
    return true;
}

bool isQuotedWord(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

std::string unquoteWord(const std::string& w) { return isQuotedWord(w) ? w.substr(1, w.size() - 2) : w; }

}  // namespace engine
