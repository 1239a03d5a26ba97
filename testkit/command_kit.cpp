// Helpers of the built-in scenario commands (see command_kit.h).
#include "testkit/command_kit.h"

#include <cstdio>
#include <variant>

#include "engine/core/engine.h"

namespace engine::commandkit {

// An empty string means the words are accepted; the other checks here answer the same way, so
// their results can be chained.
std::string arity(const Args& a, std::size_t min, std::size_t max, const std::string& usage) {
    if (a.size() < min || a.size() > max) return "needs " + usage;
    return {};
}

std::string number(const std::string& word, const std::string& what) {
    double d;
    // Quotes are tested first, so a quoted "5" is refused although its digits would parse.
    if (isQuotedWord(word) || !parseScenarioNumber(word, d)) return what + " must be a number, found \"" + word + "\"";
    return {};
}

std::string nonNegative(const std::string& word, const std::string& what) {
    std::string e = number(word, what);
    if (!e.empty()) return e;
    if (numberOf(word) < 0) return what + " cannot be negative, found " + word;
    return {};
}

std::string target(const std::string& word, bool needPath) {
    if (isQuotedWord(word)) return "expects TYPE.FIELD, found " + word;
    ScenarioTarget t;
    std::string e = parseScenarioTarget(word, t);
    // The registry check runs only on a word that parsed, so a syntax error is reported first.
    if (e.empty()) e = checkScenarioTarget(t, needPath);
    return e;
}

std::string name(const std::string& word, const std::string& what) {
    if (unquoteWord(word).empty()) return what + " is empty";
    return {};
}

// The parse result is ignored, so check the word with number() beforehand.
double numberOf(const std::string& word) {
    double d = 0;
    parseScenarioNumber(word, d);
    return d;
}

// A null return alone is not failure: object is null only when the lookup failed, and why is
// written only then.
Component* componentOf(ScenarioContext& ctx, const std::string& word, GameObject*& object, std::string& why) {
    object = nullptr;
    ScenarioTarget t;
    parseScenarioTarget(word, t);
    ScenarioFound f = findScenarioTarget(ctx.engine(), t);
    if (!f.error.empty()) {
        why = f.error;
        return nullptr;
    }
    auto* o = std::get_if<ObjectValue>(&f.value);
    if (!o) {
        why = word + " is " + valueToText(f.value) + ", not a reference to an object";
        return nullptr;
    }
    object = scenarioObjectOf(f.value);
    if (!object) {
        why = word + " refers to nothing";
        return nullptr;
    }
    // Null when the reference is not to a component; object is already set, so the caller can
    // search it.
    return dynamic_cast<Component*>(o->object);
}

GameObject* objectOf(ScenarioContext& ctx, const std::string& word, std::string& why) {
    GameObject* g = nullptr;
    componentOf(ctx, word, g, why);
    return g;
}

std::string joinWords(const Args& a, std::size_t from) {
    std::string s;
    // With from = 1, the words a, b, c give "b c"; from past the end gives an empty string.
    for (std::size_t i = from; i < a.size(); ++i) s += (s.empty() ? "" : " ") + a[i];
    return s;
}

std::string fmt(double v) {
    char buf[32];
    // %g keeps six significant digits: 2.50 prints as 2.5, 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace engine::commandkit
