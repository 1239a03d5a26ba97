// Small helpers the runner's built-in commands share: argument checks with uniform messages and
// the lookup of the object a TYPE.FIELD name refers to. Internal to app/.
// Depends on engine/platform/scenario.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/scenario.h"

namespace engine::commandkit {

using Args = std::vector<std::string>;

// "needs USAGE" when the count is outside [min, max].
std::string arity(const Args& a, std::size_t min, std::size_t max, const std::string& usage);
std::string number(const std::string& word, const std::string& what);
std::string nonNegative(const std::string& word, const std::string& what);
// A TYPE[(F=V)].FIELD word, checked against the registry.
std::string target(const std::string& word, bool needPath);
// A word that names something: bare or quoted, not empty.
std::string name(const std::string& word, const std::string& what);

double numberOf(const std::string& word);

// Resolves the word to the game object it refers to (a reference field, or the component itself
// when no field is named). On failure, `why` says what was found instead and null is returned.
GameObject* objectOf(ScenarioContext& ctx, const std::string& word, std::string& why);
// The component of the named target: the referred component when the value is a component
// reference, else null (the caller then looks on the object).
Component* componentOf(ScenarioContext& ctx, const std::string& word, GameObject*& object, std::string& why);

std::string joinWords(const Args& a, std::size_t from);
std::string fmt(double v);

}  // namespace engine::commandkit
