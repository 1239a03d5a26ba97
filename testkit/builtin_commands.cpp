// The runner's built-in commands that need no UI: scenes, time, input, focus, the device clock,
// marks, operations by name, stored progress, fields, objects and the log and journal. Each is
// registered through ScenarioCommands like any command a kit or the game adds.
// Depends on engine/core, engine/input, engine/time, engine/prefs, engine/platform.
#include <climits>
#include <cmath>
#include <variant>

#include "testkit/command_kit.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"

namespace engine {

namespace {

using namespace commandkit;

// Registers scenario commands as pairs of functions: one checks the words of a line and answers an
// error text, empty when they are fine; the other acts on the engine and reports through the
// context. The acting half parses the same words again without looking at the parser's answer, so
// it relies on the check having passed first, and the limits tested there keep its narrowing casts
// in range. Expectations judge the state as it stands and run no frames; scene, wait and frames
// are what move the game on.
std::string checkInt32(const std::string& word, const std::string& what) {
    long long v;
    // A quoted number is refused because quotes mark text. The parse must stay ahead of the range
    // test, which reads the value it fills in.
    if (isQuotedWord(word) || !parseScenarioInt(word, v)) return what + " must be a whole number, found \"" + word + "\"";
    // Values are parsed in 64 bits so that one just past the limit is seen rather than wrapped:
    // 2147483647 is accepted, 2147483648 is refused.
    if (v < INT_MIN || v > INT_MAX) return what + " does not fit in 32 bits: " + word;
    return {};
}

std::string quotedText(const std::string& s) { return "\"" + s + "\""; }

// Bounds of one line, so a typo cannot turn into a run that never ends or a number that does not
// fit: a day of game time, ten million frames, a hundred years of device clock.
constexpr double kMostWaitSeconds = 86400;
// Small enough for a 32-bit long, which the run half casts the count to.
constexpr long long kMostFrames = 10'000'000;
// A hundred years of 365.25 days at 86400 seconds each. It is larger than a 32-bit int can hold,
// hence the long long type and suffix.
constexpr long long kMostClockShift = 3'155'760'000LL;

// ---- scenes, time, input ---------------------------------------------------------------------

void addFlowCommands() {
    ScenarioCommands::add({"scene",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "a scene name: scene NAME");
                               return e.empty() ? name(a[0], "the scene name") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               std::string n = unquoteWord(a[0]);
                               if (!ctx.engine().loadSceneNow(n)) ctx.fail("scene " + quotedText(n) + " loaded", "no such scene");
                               // One frame runs after the load, so the next line meets a scene
                               // that has been through an update. It runs after a failed load too,
                               // as reporting a failure does not leave the function.
                               ctx.runFrames(1);
                           }});
    ScenarioCommands::add({"wait",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "a time: wait SECONDS");
                               if (e.empty()) e = nonNegative(a[0], "the time");
                               // numberOf is reached only once the word is known to be a number,
                               // because each step is skipped as soon as an error text is set.
                               if (e.empty() && numberOf(a[0]) > kMostWaitSeconds)
                                   e = "the time must be at most " + fmt(kMostWaitSeconds) + " seconds (a day), found " + a[0];
                               return e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               // Waits round up to whole frames: 0.51 s at 60 frames per second is
                               // 30.6 and becomes 31. The small amount taken off first keeps
                               // rounding noise from adding a frame, so a product of 30.0000000001
                               // still gives 30. A wait of 0 runs none.
                               double frames = std::ceil(numberOf(a[0]) * ctx.fps() - 1e-6);
                               ctx.runFrames(frames > 0 ? static_cast<long>(frames) : 0);
                           }});
    ScenarioCommands::add({"frames",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "a count: frames N");
                               long long n;
                               // The order of these conditions matters: n has no value until the
                               // parse succeeds, and the upper limit below is compared only when
                               // there is no earlier error and the parse has filled n in.
                               if (e.empty() && (isQuotedWord(a[0]) || !parseScenarioInt(a[0], n) || n < 0))
                                   e = "the count must be a whole number of 0 or more, found \"" + a[0] + "\"";
                               else if (e.empty() && n > kMostFrames)
                                   e = "the count must be at most " + std::to_string(kMostFrames) + ", found " + a[0];
                               return e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               long long n = 0;
                               parseScenarioInt(a[0], n);
                               ctx.runFrames(static_cast<long>(n));
                           }});
    ScenarioCommands::add({"key",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "a key: key NAME");
                               if (e.empty() && !Input::isKnownKey(unquoteWord(a[0]))) e = "unknown key \"" + unquoteWord(a[0]) + "\"";
                               return e;
                           },
                           [](ScenarioContext&, const Args& a) { Input::queueKeyTap(unquoteWord(a[0])); }});
    ScenarioCommands::add({"focus",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "focus lost | focus gained");
                               if (e.empty() && a[0] != "lost" && a[0] != "gained") e = "needs focus lost | focus gained";
                               return e;
                           },
                           [](ScenarioContext& ctx, const Args& a) { ctx.engine().queueFocus(a[0] == "gained"); }});
    // The shift is relative and may be negative. The limit is tested on both sides, since a single
    // comparison would let a large step back through.
    ScenarioCommands::add({"clock",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "clock +SECONDS | clock -SECONDS");
                               long long s;
                               if (e.empty() && (isQuotedWord(a[0]) || !parseScenarioInt(a[0], s)))
                                   e = "the shift must be whole seconds such as +3600 or -60, found \"" + a[0] + "\"";
                               else if (e.empty() && (s > kMostClockShift || s < -kMostClockShift))
                                   e = "the shift must lie within 100 years (" + std::to_string(kMostClockShift) + " s), found " + a[0];
                               return e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               long long s = 0;
                               parseScenarioInt(a[0], s);
                               // A shift within the limit can still be refused, because whether
                               // the resulting date is allowed depends on where the clock stands
                               // when the line runs. That is why this is a failure at run time and
                               // not an error of the check.
                               if (!DeviceClock::advance(s))
                                   ctx.fail("the device clock moved by " + a[0] + " s", "refused: the date would leave the years 1 to 9999");
                           },
                           true});
    ScenarioCommands::add({"mark", [](const Args& a) { return arity(a, 0, 0, "nothing after it"); },
                           [](ScenarioContext& ctx, const Args&) { ctx.mark(); }});
}

// ---- operations by name ------------------------------------------------------------------------

struct CallTarget {
    ScenarioTarget target;  // path cleared
    std::string op;
};

// Splits TYPE.OP by borrowing the target parser, which reads the operation as if it were a field:
// for `Door.Open` the path holds the one step `Open`. That step is moved to `op` and the path
// cleared, so the target left over names just the component. Longer paths and indexed steps are
// refused, as they cannot name an operation.
std::string parseCall(const std::string& word, CallTarget& out) {
    if (isQuotedWord(word)) return "expects TYPE.OP, found " + word;
    std::string e = parseScenarioTarget(word, out.target);
    if (!e.empty()) return e;
    if (out.target.path.size() != 1 || !out.target.path[0].indices.empty()) return "expects TYPE.OP, found " + word;
    out.op = out.target.path[0].name;
    out.target.path.clear();
    return {};
}

std::string checkCall(const Args& a) {
    std::string e = arity(a, 1, 2, "call TYPE.OP [ARG]");
    if (!e.empty()) return e;
    CallTarget ct;
    if (e = parseCall(a[0], ct); !e.empty()) return e;
    // This has to come before the registry lookup, whose result is dereferenced at once and so
    // counts on the type having been accepted here.
    if (e = checkScenarioTarget(ct.target, false); !e.empty()) return e;
    const OpInfo* op = Registry::find(ct.target.type)->findOp(ct.op);
    if (!op) return ct.target.type + " has no operation \"" + ct.op + "\"";
    // A missing argument is kept apart from an empty one: `call Door.Open ""` carries an argument
    // that is present, which an operation taking none refuses.
    OpArg arg = a.size() > 1 ? OpArg::of(unquoteWord(a[1])) : OpArg::none();
    int i;
    float f;
    bool b;
    // The conversions here only test that the argument fits the operation's kind. Their results
    // are dropped, and the run half passes the argument on in its original form. The `found` part
    // of a message appears only when an argument was given.
    switch (op->arg) {
        case ArgKind::None:
            if (arg.present) return ct.op + " takes no argument";
            break;
        case ArgKind::Int:
            if (!arg.toInt(i)) return ct.op + " needs a whole number" + (arg.present ? ", found \"" + arg.text + "\"" : "");
            break;
        case ArgKind::Float:
            if (!arg.toFloat(f)) return ct.op + " needs a number" + (arg.present ? ", found \"" + arg.text + "\"" : "");
            break;
        case ArgKind::Bool:
            if (!arg.toBool(b)) return ct.op + " needs true or false" + (arg.present ? ", found \"" + arg.text + "\"" : "");
            break;
        // Text operations accept whatever was written, including no argument at all.
        case ArgKind::Text: break;
    }
    return {};
}

void runCall(ScenarioContext& ctx, const Args& a) {
    CallTarget ct;
    parseCall(a[0], ct);
    const TypeInfo* type = Registry::find(ct.target.type);
    const OpInfo* op = type->findOp(ct.op);
    OpArg arg = a.size() > 1 ? OpArg::of(unquoteWord(a[1])) : OpArg::none();
    // A static operation is called without an object and returns before the search below, so it
    // works even when no component of the type is live.
    if (op->isStatic) {
        op->call(nullptr, arg);
        return;
    }
    Component* c = nullptr;
    std::string why = "no live " + type->name;
    // With a selector the line means one particular component, and the finder's own error explains
    // a miss. Without one, an instance of the type is asked for and the general `no live` text
    // stands.
    if (ct.target.hasSelector) {
        ScenarioFound f = findScenarioTarget(ctx.engine(), ct.target);
        c = f.component;
        if (!f.error.empty()) why = f.error;
    } else {
        c = scenarioInstance(ctx.engine(), type);
    }
    if (!c) {
        ctx.fail("a live " + scenarioTargetText(ct.target) + " to run " + ct.op, why);
        return;
    }
    // An instance operation goes through the component by name, not through the `op` found above,
    // which serves only to tell static operations apart.
    c->callOperation(ct.op, arg);
}

// ---- stored progress ---------------------------------------------------------------------------

std::string prefShown(const Prefs& p, const std::string& key) {
    if (p.hasInt(key)) return "int " + std::to_string(p.getInt(key));
    if (p.hasString(key)) return "text " + quotedText(p.getString(key));
    return "absent";
}

void addPrefCommands() {
    ScenarioCommands::add({"set int",
                           [](const Args& a) {
                               std::string e = arity(a, 2, 2, "set int KEY VALUE");
                               if (e.empty()) e = name(a[0], "the key");
                               // The 32-bit check is what makes the cast in the run half lossless.
                               return e.empty() ? checkInt32(a[1], "the value") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               long long v = 0;
                               parseScenarioInt(a[1], v);
                               ctx.engine().prefs().setInt(unquoteWord(a[0]), static_cast<int>(v));
                           },
                           true});
    ScenarioCommands::add({"set text",
                           [](const Args& a) {
                               std::string e = arity(a, 2, 2, "set text KEY \"TEXT\"");
                               // Only the key is checked. The value may be any word, including an
                               // empty quoted one, because every word can be stored as text.
                               return e.empty() ? name(a[0], "the key") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               ctx.engine().prefs().setString(unquoteWord(a[0]), unquoteWord(a[1]));
                           },
                           true});
    ScenarioCommands::add({"delete",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "delete KEY");
                               return e.empty() ? name(a[0], "the key") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) { ctx.engine().prefs().deleteKey(unquoteWord(a[0])); },
                           true});
    ScenarioCommands::add(
        {"expect pref",
         [](const Args& a) {
             // An empty line is handled before a[0] is read. The text is wrapped in std::string
             // because a lambda without a stated return type needs the same type from each return,
             // and the others give a std::string.
             if (a.empty()) return std::string("needs expect pref int KEY VALUE | text KEY \"TEXT\" | absent KEY");
             if (a[0] == "int") {
                 std::string e = arity(a, 3, 3, "expect pref int KEY VALUE");
                 if (e.empty()) e = name(a[1], "the key");
                 return e.empty() ? checkInt32(a[2], "the value") : e;
             }
             if (a[0] == "text") {
                 std::string e = arity(a, 3, 3, "expect pref text KEY \"TEXT\"");
                 return e.empty() ? name(a[1], "the key") : e;
             }
             if (a[0] == "absent") {
                 std::string e = arity(a, 2, 2, "expect pref absent KEY");
                 return e.empty() ? name(a[1], "the key") : e;
             }
             return std::string("the kind must be int, text or absent, found \"") + a[0] + "\"";
         },
         [](ScenarioContext& ctx, const Args& a) {
             const Prefs& p = ctx.engine().prefs();
             std::string key = unquoteWord(a[1]);
             bool ok;
             std::string want;
             if (a[0] == "int") {
                 long long v = 0;
                 parseScenarioInt(a[2], v);
                 // The kind is asked before the value, so a missing key or one holding text cannot
                 // pass through whatever getInt answers for it. `expect pref int coins 0`
                 // therefore needs a stored 0, not merely the absence of coins.
                 ok = p.hasInt(key) && p.getInt(key) == v;
                 want = "int " + std::to_string(v);
             } else if (a[0] == "text") {
                 ok = p.hasString(key) && p.getString(key) == unquoteWord(a[2]);
                 want = "text " + quotedText(unquoteWord(a[2]));
             } else {
                 // Absent means no entry of either kind, so a text left under the key fails this
                 // just as a number does.
                 ok = !p.hasKey(key);
                 want = "absent";
             }
             if (ok) ctx.pass();
             else ctx.fail("pref " + quotedText(key) + " " + want, prefShown(p, key));
         }});
}

// ---- fields and objects ------------------------------------------------------------------------

std::string checkNumbers(const Args& a, std::size_t from) {
    for (std::size_t i = from; i < a.size(); ++i) {
        std::string e = number(a[i], "coordinate " + std::to_string(i - from + 1));
        if (!e.empty()) return e;
    }
    return {};
}

// Compares only as many components as the line gives, so leaving out Z leaves it unchecked.
// `actual` must hold at least a.size() - from floats; the callers' limit of four words, the first
// being the target, keeps that to three. A difference equal to the tolerance still passes.
bool nearAll(const float* actual, const Args& a, std::size_t from, double tolerance) {
    for (std::size_t i = from; i < a.size(); ++i)
        if (std::fabs(static_cast<double>(actual[i - from]) - numberOf(a[i])) > tolerance) return false;
    return true;
}

std::string vecText(Vec3 v, std::size_t n) {
    std::string s = fmt(v.x) + " " + fmt(v.y);
    if (n > 2) s += " " + fmt(v.z);
    return s;
}

// "expect position" and "expect scale": an object's local vector against the numbers given.
void addVectorCheck(const char* name, const char* usage, std::size_t fewest, const char* what,
                    Vec3 Transform::*member, double tolerance) {
    // The lambdas outlive this call, so they copy what they use. The copied char pointers stay
    // valid because the callers pass string literals.
    ScenarioCommands::add({name,
                           [=](const Args& a) {
                               std::string e = arity(a, fewest, 4, usage);
                               if (e.empty()) e = target(a[0], false);
                               return e.empty() ? checkNumbers(a, 1) : e;
                           },
                           [=](ScenarioContext& ctx, const Args& a) {
                               std::string why;
                               std::string want = std::string(what) + " of " + a[0] + " " + joinWords(a, 1);
                               GameObject* g = objectOf(ctx, a[0], why);
                               if (!g) return ctx.fail(want, why);
                               // The member pointer picks which vector of the transform is read,
                               // which lets position and scale share this code.
                               Vec3 v = g->transform.*member;
                               float n[3] = {v.x, v.y, v.z};
                               if (nearAll(n, a, 1, tolerance)) ctx.pass();
                               else ctx.fail(want, vecText(v, a.size() - 1));
                           }});
}

void addObjectCommands() {
    ScenarioCommands::add({"expect field",
                           [](const Args& a) {
                               // One target and up to four value words, which allows for values
                               // made of several numbers. How many a given field needs is left to
                               // the comparison at run time.
                               std::string e = arity(a, 2, 5, "expect field TYPE.FIELD VALUE");
                               return e.empty() ? target(a[0], true) : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               ScenarioTarget t;
                               parseScenarioTarget(a[0], t);
                               std::string want = a[0] + " = " + joinWords(a, 1);
                               ScenarioFound f = findScenarioTarget(ctx.engine(), t);
                               if (!f.error.empty()) return ctx.fail(want, f.error);
                               Args expected(a.begin() + 1, a.end());
                               std::string found;
                               if (matchScenarioValue(f.value, f.codec, expected, 0.001, found)) ctx.pass();
                               else ctx.fail(want, found);
                           }});
    // Registers the two opposite commands from one body. `active` is captured by copy because the
    // loop variable is gone by the time a command runs.
    for (bool active : {true, false}) {
        ScenarioCommands::add({active ? "expect active" : "expect inactive",
                               [active](const Args& a) {
                                   std::string e = arity(a, 1, 1, active ? "expect active TYPE.FIELD" : "expect inactive TYPE.FIELD");
                                   return e.empty() ? target(a[0], false) : e;
                               },
                               [active](ScenarioContext& ctx, const Args& a) {
                                   std::string why;
                                   std::string want = a[0] + (active ? " active" : " inactive");
                                   GameObject* g = objectOf(ctx, a[0], why);
                                   if (!g) return ctx.fail(want, why);
                                   if (g->activeInHierarchy() == active) ctx.pass();
                                   else ctx.fail(want, g->activeInHierarchy() ? "active" : g->activeSelf() ? "inactive (a parent is off)" : "inactive");
                               }});
    }
    // The minimum of 3 words makes Z optional here, while scale below needs all three numbers.
    // With a tolerance of 0.5, an expected X of 100 accepts 99.5 to 100.5.
    addVectorCheck("expect position", "expect position TYPE.FIELD X Y [Z]", 3, "local position",
                   &Transform::localPosition, 0.5);
    addVectorCheck("expect scale", "expect scale TYPE.FIELD X Y Z", 4, "local scale", &Transform::localScale, 0.01);
    ScenarioCommands::add({"expect scene",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "expect scene NAME");
                               return e.empty() ? name(a[0], "the scene name") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               std::string n = unquoteWord(a[0]);
                               const std::string& now = ctx.engine().activeSceneName();
                               if (now == n) ctx.pass();
                               else ctx.fail("scene " + quotedText(n), now.empty() ? "no scene" : "scene " + quotedText(now));
                           }});
    ScenarioCommands::add({"expect timescale",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "expect timescale VALUE");
                               return e.empty() ? number(a[0], "the time scale") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               double now = Time::timeScale();
                               if (std::fabs(now - numberOf(a[0])) <= 0.001) ctx.pass();
                               else ctx.fail("time scale " + a[0], fmt(now));
                           }});
}

// ---- log and journal ---------------------------------------------------------------------------

void addTextSearch(const std::string& cmd, bool journal, bool present) {
    // Builds one search command from two flags: `journal` picks which record is read, `present`
    // whether a matching line is wanted or forbidden. The command name is copied into the check
    // for its usage text.
    ScenarioCommands::add({cmd,
                           [cmd](const Args& a) {
                               std::string e = arity(a, 1, 1, cmd + " \"SUBSTRING\"");
                               return e.empty() ? name(a[0], "the text to look for") : e;
                           },
                           [journal, present](ScenarioContext& ctx, const Args& a) {
                               std::string part = unquoteWord(a[0]);
                               // Only lines after the context's mark for that record are searched,
                               // so older lines can neither satisfy an expectation nor break one.
                               std::size_t from = journal ? ctx.journalMark() : ctx.logMark();
                               std::vector<std::string> lines = journal ? Journal::since(from) : Log::since(from);
                               const std::string* hit = nullptr;
                               for (const std::string& l : lines)
                                   if (l.find(part) != std::string::npos) {
                                       // Points into `lines`, which must stay unchanged until the
                                       // report below has used it.
                                       hit = &l;
                                       break;
                                   }
                               const char* what = journal ? "journal" : "log";
                               // Passes when finding and wanting agree: a hit that is wanted, or
                               // no hit where none is allowed. Past this point a forbidden search
                               // is certain to have a hit, so reading it for the failure text
                               // needs no null test.
                               if ((hit != nullptr) == present) return ctx.pass();
                               if (present)
                                   ctx.fail(std::string("a ") + what + " line with " + quotedText(part),
                                            "none among " + std::to_string(lines.size()) + " lines");
                               else
                                   ctx.fail(std::string("no ") + what + " line with " + quotedText(part), quotedText(*hit));
                           }});
}

ZV_ON_REGISTER(builtin_commands) {
    addFlowCommands();
    ScenarioCommands::add({"call", checkCall, runCall});
    addPrefCommands();
    addObjectCommands();
    // The flags are journal first, then present; swapping them would turn `expect log` into a
    // check that the journal lacks the text.
    addTextSearch("expect log", false, true);
    addTextSearch("expect nolog", false, false);
    addTextSearch("expect journal", true, true);
    addTextSearch("expect nojournal", true, false);
}

}  // namespace

}  // namespace engine
