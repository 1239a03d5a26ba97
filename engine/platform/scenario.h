// Scenario command registry: the headless runner's commands register by name, like operations do,
// so kits and game modules add their own (`place`, `hold`, `ads`, ...) without the runner knowing them.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// What a running command may use. The runner implements it.
class ScenarioContext {
public:
    virtual ~ScenarioContext() = default;
    virtual Engine& engine() = 0;
    virtual int line() const = 0;
    virtual double fps() const = 0;
    virtual void runFrames(long frames) = 0;
    // An expectation (counts in "N passed, N failed"). fail() prints
    // "FAIL <line>: <expected> / <found>".
    virtual void pass() = 0;
    virtual void fail(const std::string& expected, const std::string& found) = 0;
};

struct ScenarioCommand {
    std::string name;
    // Checks the arguments before the script runs; returns an error text, empty when well formed.
    std::function<std::string(const std::vector<std::string>& args)> check;
    std::function<void(ScenarioContext& ctx, const std::vector<std::string>& args)> run;
};

class ScenarioCommands {
public:
    static bool add(ScenarioCommand command);  // a later command of the same name replaces the earlier
    static const ScenarioCommand* find(std::string_view name);
    static std::vector<std::string> names();
};

// Splits a script line into words; "double quoted" words keep their spaces (\" and \\ escapes
// inside are resolved) and their surrounding quotes, so a command can tell "" from a missing word.
// Returns false when a quote is not closed.
bool splitScenarioLine(std::string_view line, std::vector<std::string>& words);
bool isQuotedWord(const std::string& w);
std::string unquoteWord(const std::string& w);

}  // namespace engine
