// A scenario script read and checked before it runs: each command line split into words, matched
// to a registered command and its arguments checked, so a bad script stops before the game starts.
// Depends on engine/platform/scenario.h.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/scenario.h"

namespace engine {

struct ScriptLine {
    int line = 0;
    std::string text;                // as written, trimmed
    const ScenarioCommand* command = nullptr;
    std::vector<std::string> args;  // the words after the command's name
};

struct Script {
    std::vector<ScriptLine> lines;
    std::vector<std::string> errors;  // "<line>: <what is wrong>", in line order
    bool ok() const { return errors.empty(); }
};

// Reads a script file of at most 16 MiB; false with `error` saying why ("the script PATH is a
// folder, not a file", "... is larger than 16 MiB", "... cannot be read").
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

// Blank lines and lines starting with # are skipped.
Script checkScript(std::string_view text);

}  // namespace engine
