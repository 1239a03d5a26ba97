// The runner's UI commands: pressing buttons by the operation they run, and what texts show,
// whether elements take input and where UI rects sit. Registered through ScenarioCommands.
// Depends on engine/ui (Button, Selectable, Text, RectTransform) and testkit/command_kit.h.
#include <cmath>
#include <optional>

#include "testkit/command_kit.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

using namespace commandkit;

// Expects a button whose isInteractable() is already false and names one cause, not all: an
// inactive object is reported before a switched-off component, so a button with both reads
// "inactive". The last return takes whatever cause the two tests leave over.
std::string whyNotClickable(const Button* b) {
    if (!b->gameObject()->activeInHierarchy()) return "inactive";
    if (!b->enabled) return "disabled";
    return "not interactable";
}

// Looks through the scene once, keeping the first button that runs the operation and can be
// pressed, and on the side the blocked ones that would explain a failure. It indexes a[0]
// untested, so it needs the check registered with it to have passed.
void runClick(ScenarioContext& ctx, const Args& a) {
    std::string op = unquoteWord(a[0]);
    std::optional<std::string> arg;
    if (a.size() > 1) arg = unquoteWord(a[1]);
    Button* hit = nullptr;
    Button* firstBlocked = nullptr;
    int blocked = 0;
    // The walk goes on after a match; testing `hit` makes the later visits do nothing, so the
    // first match in walk order wins.
    ctx.engine().forEachComponent([&](Component* c) {
        auto* b = dynamic_cast<Button*>(c);
        if (!b || hit || !b->runsOperation(op, arg)) return;
        if (b->isInteractable()) {
            hit = b;
        } else {
            // The message names one button and counts them all: two blocked buttons give "2
            // buttons run it, none can be pressed" with the path and cause of the first.
            if (!firstBlocked) firstBlocked = b;
            ++blocked;
        }
    }, true);
    std::string want = "an active, interactable button that runs " + op + (arg ? " \"" + *arg + "\"" : "");
    if (!hit) {
        if (!firstBlocked) return ctx.fail(want, "no button runs it");
        return ctx.fail(want, std::to_string(blocked) + (blocked == 1 ? " button runs it" : " buttons run it") +
                                  ", none can be pressed (\"" + firstBlocked->gameObject()->path() + "\" is " +
                                  whyNotClickable(firstBlocked) + ")");
    }
    // Pressed after the walk, not inside it, because the operation may create or destroy the
    // components being visited.
    hit->click();
}

// Finds the T that a script's field stands for: the component itself, then one on its object,
// then, if asked, one below it. Both pointers may be null; a null c just falls through the
// dynamic_cast to g.
template <class T>
T* partOf(Component* c, GameObject* g, bool searchChildren) {
    if (auto* t = dynamic_cast<T*>(c)) return t;
    if (!g) return nullptr;
    if (T* t = g->getComponent<T>()) return t;
    // Only the text command asks for children: a field that holds a button then finds the caption
    // on a child object, while rects and selectables must sit on the object itself.
    return searchChildren ? g->getComponentInChildren<T>(true) : nullptr;
}

}  // namespace

ZV_ON_REGISTER(ui_commands) {
    ScenarioCommands::add({"click",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 2, "click OP [ARG]");
                               if (e.empty() && (isQuotedWord(a[0]) || a[0].empty())) e = "the operation must be a name, found " + a[0];
                               if (e.empty() && !Registry::isClickable(a[0]))
                                   e = "no button can run \"" + a[0] + "\": no type has that operation";
                               return e;
                           },
                           runClick});
    ScenarioCommands::add({"expect text",
                           [](const Args& a) {
                               std::string e = arity(a, 2, 2, "expect text TYPE.FIELD \"TEXT\"");
                               return e.empty() ? target(a[0], false) : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               std::string want = "text of " + a[0] + " \"" + unquoteWord(a[1]) + "\"";
                               std::string why;
                               GameObject* g = nullptr;
                               Component* c = componentOf(ctx, a[0], g, why);
                               // The object decides whether the lookup worked; c is not tested, as
                               // partOf can start from g alone.
                               if (!g) return ctx.fail(want, why);
                               Text* t = partOf<Text>(c, g, true);
                               if (!t) return ctx.fail(want, "no Text on \"" + g->path() + "\"");
                               // The match is exact, so "Play" does not pass for "PLAY".
                               if (t->text == unquoteWord(a[1])) ctx.pass();
                               else ctx.fail(want, "\"" + t->text + "\"");
                           }});
    ScenarioCommands::add({"expect interactable",
                           [](const Args& a) {
                               std::string e = arity(a, 2, 2, "expect interactable TYPE.FIELD true|false");
                               // With other words turned away here, the comparison with "true"
                               // further down can take the rest as false.
                               if (e.empty() && a[1] != "true" && a[1] != "false") e = "needs true or false, found " + a[1];
                               return e.empty() ? target(a[0], false) : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               std::string want = a[0] + " interactable " + a[1];
                               std::string why;
                               GameObject* g = nullptr;
                               Component* c = componentOf(ctx, a[0], g, why);
                               if (!g) return ctx.fail(want, why);
                               Selectable* s = partOf<Selectable>(c, g, false);
                               if (!s) return ctx.fail(want, "no button or other selectable on \"" + g->path() + "\"");
                               // Compares the element's own flag, where click asks
                               // isInteractable(); a button on an inactive object can therefore
                               // pass as true here and still refuse a click.
                               if (s->interactable == (a[1] == "true")) ctx.pass();
                               else ctx.fail(want, s->interactable ? "true" : "false");
                           }});
    ScenarioCommands::add({"expect anchored",
                           [](const Args& a) {
                               std::string e = arity(a, 3, 3, "expect anchored TYPE.FIELD X Y");
                               if (e.empty()) e = number(a[1], "X");
                               if (e.empty()) e = number(a[2], "Y");
                               return e.empty() ? target(a[0], false) : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               std::string want = "anchored position of " + a[0] + " " + a[1] + " " + a[2];
                               std::string why;
                               GameObject* g = nullptr;
                               Component* c = componentOf(ctx, a[0], g, why);
                               if (!g) return ctx.fail(want, why);
                               RectTransform* r = partOf<RectTransform>(c, g, false);
                               if (!r) return ctx.fail(want, "no rect transform on \"" + g->path() + "\"");
                               Vec2 p = r->anchoredPosition();
                               // Each axis has its own tolerance of half a unit, ends included:
                               // for X 100 a position from 99.5 to 100.5 passes, and 100.6 fails
                               // however exact Y is.
                               if (std::fabs(p.x - numberOf(a[1])) <= 0.5 && std::fabs(p.y - numberOf(a[2])) <= 0.5) ctx.pass();
                               else ctx.fail(want, fmt(p.x) + " " + fmt(p.y));
                           }});
}

}  // namespace engine
