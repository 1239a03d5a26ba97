// The scenario command of the animators:
//   expect animator TARGET PARAMETER VALUE   an Animator parameter (never set reads false / 0)
// Depends on engine/anim/animator.h, engine/platform/scenario.h.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"

namespace engine {

namespace {

// Compares one Animator parameter with the value a scenario line expects. The check half answers
// an error text for a malformed line, empty when the line is fine. The run half parses the target
// again, goes from it to an object and its Animator, and reports a single pass or failure with
// what it found.
std::string checkExpectAnimator(const std::vector<std::string>& args) {
    if (args.size() != 3) return "expect animator TARGET PARAMETER VALUE";
    ScenarioTarget t;
    if (std::string err = parseScenarioTarget(args[0], t); !err.empty()) return err;
    return checkScenarioTarget(t, false);
}

void runExpectAnimator(ScenarioContext& ctx, const std::vector<std::string>& args) {
    const std::string name = isQuotedWord(args[1]) ? unquoteWord(args[1]) : args[1];
    const std::string expected = args[0] + " parameter " + name + " = " + args[2];
    ScenarioTarget t;
    parseScenarioTarget(args[0], t);
    ScenarioFound found = findScenarioTarget(ctx.engine(), t);
    if (!found.error.empty()) return ctx.fail(expected, found.error);
    GameObject* g = scenarioObjectOf(found.value);
    const Animator* a = g ? g->getComponent<Animator>() : nullptr;
    if (!a) return ctx.fail(expected, g ? "no animator on \"" + g->path() + "\"" : std::string("no object"));
    Value v;
    if (const AnimatorParameter* p = a->findParameter(name)) {
        switch (p->type) {
            case AnimatorParameterType::Int: v = p->intValue; break;
            case AnimatorParameterType::Float: v = p->floatValue; break;
            default: v = p->boolValue; break;
        }
    } else {
        // A parameter the animator does not hold still gets a value to compare, and the expected
        // word picks its type: `0` parses as a number and meets int 0, while `false` does not and
        // meets bool false. An expected `1` thus fails, since it is compared with 0.
        double d = 0;
        bool numeric = !isQuotedWord(args[2]) && parseScenarioNumber(args[2], d);
        v = numeric ? Value(0) : Value(false);
    }
    std::string foundText;
    if (matchScenarioValue(v, nullptr, {args[2]}, 0.001, foundText)) ctx.pass();
    else ctx.fail(expected, foundText);
}

ZV_ON_REGISTER(animator_command) {
    ScenarioCommands::add({"expect animator", checkExpectAnimator, runExpectAnimator, false});
}

}  // namespace

}  // namespace engine
