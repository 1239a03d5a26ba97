// Scenario command registry: the headless runner's commands register by name, like operations do,
// so kits and game modules add their own (`place`, `hold`, `ads`, ...) without the runner knowing them.
// Also the pieces every command shares: the line splitter, numbers, and names of the form
// TYPE[(FIELD=VALUE)].FIELD.sub[2] resolved against the registry and the live scene.
// Depends on engine/core (registry, Engine) only; the runner itself lives in app/.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

class Engine;
class Component;

// What a running command may use. The runner implements it.
class ScenarioContext {
public:
    virtual ~ScenarioContext() = default;
    virtual Engine& engine() = 0;
    virtual int line() const = 0;
    virtual double fps() const = 0;
    // Runs whole frames of 1/fps seconds; does nothing once the game asked to quit.
    virtual void runFrames(long frames) = 0;
    // An expectation (counts in "N passed, N failed"). fail() prints
    // "FAIL <line>: <expected> / <found>".
    virtual void pass() = 0;
    virtual void fail(const std::string& expected, const std::string& found) = 0;
    // Where the last `mark` left the log and the journal (0 before any mark).
    virtual std::size_t logMark() const { return 0; }
    virtual std::size_t journalMark() const { return 0; }
    virtual void mark() {}
};

struct ScenarioCommand {
    // One word ("wait") or two ("expect field"); a two-word name is looked up first.
    std::string name;
    // Checks the arguments before the script runs; returns an error text, empty when well formed.
    std::function<std::string(const std::vector<std::string>& args)> check;
    std::function<void(ScenarioContext& ctx, const std::vector<std::string>& args)> run;
    // Prepares the device only (prefs, clock): may run before the first scene is loaded, so a
    // script can set up stored progress before the game starts.
    bool beforeStart = false;
};

class ScenarioCommands {
public:
    static bool add(ScenarioCommand command);  // a later command of the same name replaces the earlier
    static const ScenarioCommand* find(std::string_view name);
    static std::vector<std::string> names();
    // The command a split line names ("expect field X.f 1" -> "expect field") and where its
    // arguments start; null when none matches.
    static const ScenarioCommand* match(const std::vector<std::string>& words, std::size_t& argsFrom);
};

// Splits a script line (or an operation's text argument of several words) into words; "double
// quoted" words keep their spaces (\" and \\ escapes inside are resolved) and their surrounding
// quotes, so a command can tell "" from a missing word. Returns false when a quote is not closed.
bool splitScenarioLine(std::string_view line, std::vector<std::string>& words);
bool isQuotedWord(const std::string& w);
std::string unquoteWord(const std::string& w);

// Numbers as scripts write them: optional sign, decimal digits, optional fraction.
bool parseScenarioNumber(std::string_view word, double& out);
bool parseScenarioInt(std::string_view word, long long& out);

// ---- names: TYPE[(FIELD=VALUE)][.FIELD[.FIELD|[i]]...] ------------------------------------------

struct ScenarioStep {
    std::string name;
    std::vector<std::size_t> indices;  // "[i]" after the name, in order
    bool operator==(const ScenarioStep&) const = default;
};

struct ScenarioTarget {
    std::string type;
    bool hasSelector = false;
    std::vector<ScenarioStep> selectorPath;
    std::string selectorValue;  // as written, quotes kept
    std::vector<ScenarioStep> path;
};

// Empty when well formed, else what is wrong.
std::string parseScenarioPath(std::string_view text, std::vector<ScenarioStep>& out);
std::string parseScenarioTarget(std::string_view text, ScenarioTarget& out);
std::string scenarioPathText(const std::vector<ScenarioStep>& path);
std::string scenarioTargetText(const ScenarioTarget& t);

// Checks the names against the registry as far as they are known before the run: the type, and
// each field of the path and of the selector through records and lists. Past a reference the
// referred type is only known at run time. `needPath`: the command needs at least one field.
std::string checkScenarioTarget(const ScenarioTarget& t, bool needPath);

// The live instance of a type: a class-wide field `instance` (or `agent`) holding a live
// component of that type, else the first component of the type active in the hierarchy.
Component* scenarioInstance(Engine& e, const TypeInfo* type);

struct ScenarioFound {
    std::string error;               // empty when found; else what was missing
    Component* component = nullptr;  // where the path starts (null for a class-wide field)
    const Codec* codec = nullptr;    // the codec of the final field (null for a query or no path)
    Value value;                     // the final value; ObjectValue{component} when the path is empty
};

// Resolves a name in the live scene. A selector picks the first component of the type (active or
// not) whose selector field matches; otherwise the instance slot / first active component is used,
// unless the first field is class-wide. The path runs through records, list indices and
// references (a reference to a component continues with that component's fields). The last step
// may name a registered query instead of a field.
ScenarioFound findScenarioTarget(Engine& e, const ScenarioTarget& t);

// Compares a value with the words a script wrote: true/false, integers exactly, floats within
// `tolerance`, "texts", vectors as several numbers, enums by name or number, references by the
// name of the object they refer to (bare `none` for an empty reference), lists by their length.
// `found` receives the actual value as text.
bool matchScenarioValue(const Value& actual, const Codec* codec, const std::vector<std::string>& expected,
                        double tolerance, std::string& found);

// The game object a value refers to (an object, or the object of a component); null otherwise.
GameObject* scenarioObjectOf(const Value& v);

}  // namespace engine
