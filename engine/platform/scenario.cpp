// Storage of the scenario commands, the line splitter, and the resolution of the names scripts use
// (TYPE[(FIELD=VALUE)].FIELD...) through the registry, shared by the runner, its tests and any
// module that adds commands. Depends on engine/core only.
#include "engine/platform/scenario.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <variant>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {
// Holds the scenario commands and turns script text into words, targets and comparisons.
// splitScenarioLine cuts a line into words and match picks a command from the first one or two.
// parseScenarioTarget reads a target, checkScenarioTarget tests it against the registered types
// alone, and findScenarioTarget resolves it among an Engine's live components; matchScenarioValue
// compares a value with expected words. The parse and check functions for targets and paths return
// an empty text on success and the reason otherwise. The table is created on first use, so
// commands can be added during static initialisation.
std::map<std::string, ScenarioCommand, std::less<>>& table() {
    static std::map<std::string, ScenarioCommand, std::less<>> t;
    return t;
}
}  // namespace

bool ScenarioCommands::add(ScenarioCommand command) {
    // The name is copied first because the command is moved from in the next statement. Adding a
    // name again replaces the earlier command.
    std::string name = command.name;
    table()[name] = std::move(command);
    return true;
}

// The pointer stays valid while other commands are added, since map entries do not move; adding
// the same name again changes the command it points to.
const ScenarioCommand* ScenarioCommands::find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : &it->second;
}

std::vector<std::string> ScenarioCommands::names() {
    std::vector<std::string> out;
    for (auto& [n, c] : table()) out.push_back(n);
    return out;
}

// Tries the two-word name before the one-word name, so with both "tap" and "tap at" in the table,
// the line "tap at 3" finds the longer one and its arguments start at 2. Quoted words are data and
// cannot name a command. argsFrom is written only on a match.
const ScenarioCommand* ScenarioCommands::match(const std::vector<std::string>& words, std::size_t& argsFrom) {
    if (words.empty() || isQuotedWord(words[0])) return nullptr;
    if (words.size() >= 2 && !isQuotedWord(words[1]))
        if (const ScenarioCommand* c = find(words[0] + " " + words[1])) {
            argsFrom = 2;
            return c;
        }
    if (const ScenarioCommand* c = find(words[0])) {
        argsFrom = 1;
        return c;
    }
    return nullptr;
}

// Splits at spaces, tabs and carriage returns. A quote opens a quoted word only at the start of a
// word. False means an unclosed quote, and words then holds just what was read before it.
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

// The length test stops a lone quote character from counting as both the opening and the closing
// quote.
bool isQuotedWord(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// Only the outer quotes come off, since splitScenarioLine has already resolved the escapes.
std::string unquoteWord(const std::string& w) { return isQuotedWord(w) ? w.substr(1, w.size() - 2) : w; }

bool parseScenarioNumber(std::string_view word, double& out) {
    const char* b = word.data();
    const char* e = b + word.size();
    // from_chars does not accept a leading plus sign, so it is skipped here.
    if (b != e && *b == '+') ++b;
    // Keeps out words such as inf and nan, which from_chars would read as numbers. "-inf" gets
    // past this test and is stopped by isfinite below.
    if (b == e || !(std::isdigit(static_cast<unsigned char>(*b)) || *b == '-' || *b == '.')) return false;
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // The whole word must be used up, so "3s" is not a number. out is left alone on failure.
    if (ec != std::errc() || p != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseScenarioInt(std::string_view word, long long& out) {
    const char* b = word.data();
    const char* e = b + word.size();
    if (b != e && *b == '+') ++b;
    long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // Values beyond the range of long long fail through ec, and a fraction such as "1.5" fails
    // because p stops at the dot.
    if (b == e || ec != std::errc() || p != e) return false;
    out = v;
    return true;
}

// ---- names ------------------------------------------------------------------------------------

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isNameChar) &&
           !std::isdigit(static_cast<unsigned char>(s.front()));
}

}  // namespace

// Reads NAME[INDEX]... parts separated by dots: "items[2].pos.x" gives items with index 2, then
// pos, then x. After an error, out may still hold the steps read so far.
std::string parseScenarioPath(std::string_view text, std::vector<ScenarioStep>& out) {
    out.clear();
    if (text.empty()) return "a field name is missing";
    std::size_t i = 0;
    while (true) {
        ScenarioStep step;
        std::size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        step.name = std::string(text.substr(start, i - start));
        if (!isName(step.name))
            return step.name.empty() ? "a field name is missing in \"" + std::string(text) + "\""
                                     : "\"" + step.name + "\" is not a field name";
        // Indices may follow each other, so "grid[1][2]" gives one step with the indices 1 and 2,
        // the outer list first.
        while (i < text.size() && text[i] == '[') {
            std::size_t close = text.find(']', i);
            if (close == std::string_view::npos) return "an index is not closed in \"" + std::string(text) + "\"";
            std::string_view digits = text.substr(i + 1, close - i - 1);
            std::size_t idx = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), idx);
            // from_chars into an unsigned type refuses a minus sign, so "[-1]" is reported here,
            // as are "[]" and "[1x]".
            if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size())
                return "\"[" + std::string(digits) + "]\" is not an index";
            step.indices.push_back(idx);
            i = close + 1;
        }
        out.push_back(std::move(step));
        // The end is accepted only after a complete step. After a dot the loop starts again, so
        // "a." fails with a missing name.
        if (i == text.size()) return {};
        if (text[i] != '.') return "unexpected \"" + std::string(1, text[i]) + "\" in \"" + std::string(text) + "\"";
        ++i;
    }
}

// Splits TYPE(FIELD=VALUE).PATH, where the selector and the path are both optional.
// Door(name="Left").open gives type Door, selector path name, the value "Left" with its quotes,
// and path open. It looks only at the form; whether the names exist is for checkScenarioTarget.
std::string parseScenarioTarget(std::string_view text, ScenarioTarget& out) {
    out = ScenarioTarget{};
    std::size_t i = 0;
    while (i < text.size() && isNameChar(text[i])) ++i;
    out.type = std::string(text.substr(0, i));
    if (!isName(out.type))
        return out.type.empty() ? "a type name is missing in \"" + std::string(text) + "\""
                                : "\"" + out.type + "\" is not a type name";
    if (i < text.size() && text[i] == '(') {
        std::size_t eq = text.find('=', i);
        if (eq == std::string_view::npos) return "a selector is written (FIELD=VALUE)";
        std::string err = parseScenarioPath(text.substr(i + 1, eq - i - 1), out.selectorPath);
        if (!err.empty()) return "selector: " + err;
        std::size_t j = eq + 1;
        std::size_t close;
        if (j < text.size() && text[j] == '"') {
            // Steps over a backslash and the character after it together, so an escaped quote does
            // not end the value. That step can carry q past the end, hence the >= test below.
            std::size_t q = j + 1;
            while (q < text.size() && text[q] != '"') q += text[q] == '\\' ? 2 : 1;
            if (q >= text.size()) return "the selector's quote is not closed";
            close = q + 1;
            if (close >= text.size() || text[close] != ')') return "a selector ends with \")\"";
        } else {
            // An unquoted value ends at the first closing parenthesis, so a value that contains
            // one has to be quoted.
            close = text.find(')', j);
            if (close == std::string_view::npos) return "a selector ends with \")\"";
        }
        out.selectorValue = std::string(text.substr(j, close - j));
        if (out.selectorValue.empty()) return "the selector has no value";
        if (out.selectorValue.front() == '"') {
            std::vector<std::string> words;
            // Puts the value into the same form as a word of a script line, with outer quotes kept
            // and escapes resolved, because matchScenarioValue compares it as such a word.
            splitScenarioLine(out.selectorValue, words);
            out.selectorValue = words.empty() ? "\"\"" : words[0];
        }
        out.hasSelector = true;
        i = close + 1;
    }
    // A target without a path is valid and stands for the component itself.
    if (i == text.size()) return {};
    if (text[i] != '.') return "unexpected \"" + std::string(1, text[i]) + "\" after the type in \"" + std::string(text) + "\"";
    return parseScenarioPath(text.substr(i + 1), out.path);
}

std::string scenarioPathText(const std::vector<ScenarioStep>& path) {
    std::string s;
    for (const ScenarioStep& st : path) {
        if (!s.empty()) s += '.';
        s += st.name;
        for (std::size_t i : st.indices) s += "[" + std::to_string(i) + "]";
    }
    return s;
}

std::string scenarioTargetText(const ScenarioTarget& t) {
    std::string s = t.type;
    if (t.hasSelector) s += "(" + scenarioPathText(t.selectorPath) + "=" + t.selectorValue + ")";
    if (!t.path.empty()) s += "." + scenarioPathText(t.path);
    return s;
}

namespace {

// Checks a path by declared types alone, with no object at hand. Either type or rec is set at each
// step: type while the names belong to a component, rec once the path has entered a record.
std::string checkPath(const TypeInfo* type, const std::vector<ScenarioStep>& steps) {
    const RecordInfo* rec = nullptr;
    std::string where = type->name;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ScenarioStep& st = steps[i];
        bool last = i + 1 == steps.size();
        const FieldInfo* f = type ? type->findField(st.name) : rec->findField(st.name);
        if (!f) {
            // A query has no codec to continue from, so it is accepted only as the last step on a
            // component and without an index.
            if (type && last && st.indices.empty() && type->findQuery(st.name)) return {};
            return where + " has no field \"" + st.name + "\"";
        }
        where += "." + st.name;
        const Codec* c = f->codec;
        for (std::size_t idx : st.indices) {
            // Each index goes down one list level. For a list of lists, [1][2] reaches the inner
            // element, while a third index fails because the codec is no longer a list.
            if (c->kind != FieldKind::List) return where + " is not a list";
            c = c->element;
            where += "[" + std::to_string(idx) + "]";
        }
        if (last) return {};
        switch (c->kind) {
            case FieldKind::Record:
                rec = c->record();
                type = nullptr;
                // The next step looks its name up in rec, so a record without registered fields
                // has to stop here.
                if (!rec) return where + " is a record of an unregistered type";
                break;
            case FieldKind::ComponentRef: return {};  // the referred component's type is known at run time
            case FieldKind::List: return where + " is a list: name an element with [i]";
            default: return where + " has no fields";
        }
    }
    return {};
}

// Result of walkPath. A non-empty error means the walk failed, and value is then not filled in.
// After a query, codec stays null although the walk succeeded.
struct Walk {
    std::string error;
    const Codec* codec = nullptr;
    Value value;
};

// Follows a path like checkPath does, but through real memory: owner is the component or record
// that holds the next field, and addr is the place reached inside it.
Walk walkPath(Component* comp, const TypeInfo* declared, const std::vector<ScenarioStep>& steps) {
    Walk w;
    // The component's own type comes before the declared one, so fields of a derived type are
    // found too. The declared type serves when there is no component, as for a static field.
    const TypeInfo* type = comp && comp->typeInfo() ? comp->typeInfo() : declared;
    const RecordInfo* rec = nullptr;
    void* owner = comp;
    std::string where = declared->name;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ScenarioStep& st = steps[i];
        bool last = i + 1 == steps.size();
        const FieldInfo* f = type ? type->findField(st.name) : rec->findField(st.name);
        if (!f) {
            if (type && last && st.indices.empty())
                if (const QueryInfo* q = type->findQuery(st.name)) {
                    if (!owner) {
                        w.error = "no live " + type->name;
                        return w;
                    }
                    w.value = q->ask(static_cast<Component*>(owner));
                    return w;
                }
            w.error = where + " has no field \"" + st.name + "\"";
            return w;
        }
        // Static fields have a fixed address and need no owner; any other field without an object
        // is an error.
        if (!f->isStatic() && !owner) {
            w.error = "no live " + (type ? type->name : where);
            return w;
        }
        void* addr = f->address(owner);
        const Codec* c = f->codec;
        where += "." + st.name;
        for (std::size_t idx : st.indices) {
            if (c->kind != FieldKind::List) {
                w.error = where + " is not a list";
                return w;
            }
            std::size_t n = c->listSize(addr);
            // The length is known only now, so an index that passed checkPath can still fail here.
            if (idx >= n) {
                w.error = where + "[" + std::to_string(idx) + "] is past the end (" + std::to_string(n) + " elements)";
                return w;
            }
            // The element's address is taken while c is still the list's codec; only then does c
            // move on to the element's codec.
            addr = c->listAt(addr, idx);
            c = c->element;
            where += "[" + std::to_string(idx) + "]";
        }
        if (last) {
            w.codec = c;
            if (c->toValue) w.value = c->toValue(addr);
            return w;
        }
        if (c->kind == FieldKind::Record) {
            rec = c->record();
            type = nullptr;
            // The fields of a record are addressed from the start of the record, so its address
            // becomes the owner for the next step.
            owner = addr;
            if (!rec) {
                w.error = where + " is a record of an unregistered type";
                return w;
            }
        } else if (c->kind == FieldKind::ComponentRef) {
            Value v = c->toValue(addr);
            auto* o = std::get_if<ObjectValue>(&v);
            // An empty reference, or one to something other than a component, gives null here and
            // ends the walk with an error instead of a null dereference.
            auto* cc = o ? dynamic_cast<Component*>(o->object) : nullptr;
            if (!cc || !cc->typeInfo()) {
                w.error = where + " refers to nothing";
                return w;
            }
            // The walk continues with the run-time type of the referred component. This is why
            // checkPath stops at a reference and leaves the rest to this point.
            type = cc->typeInfo();
            rec = nullptr;
            owner = cc;
        } else {
            w.error = where + " has no fields";
            return w;
        }
    }
    return w;  // not reached: the path is never empty here
}

bool isA(const Component* c, const TypeInfo* type) {
    const TypeInfo* t = c->typeInfo();
    return t && t->isA(type);
}

}  // namespace

// Needs only the Registry and no Engine, so it works without live objects. Passing does not
// promise that findScenarioTarget succeeds: references, list lengths and missing objects are
// decided there.
std::string checkScenarioTarget(const ScenarioTarget& t, bool needPath) {
    const TypeInfo* type = Registry::find(t.type);
    if (!type) return "unknown type \"" + t.type + "\"";
    if (needPath && t.path.empty()) return "needs a field: " + t.type + ".FIELD";
    if (t.hasSelector) {
        std::string err = checkPath(type, t.selectorPath);
        if (!err.empty()) return "selector: " + err;
    }
    return t.path.empty() ? std::string() : checkPath(type, t.path);
}

// Prefers the component held in a static field named instance, then agent, and falls back to the
// first matching one that forEachComponent visits.
Component* scenarioInstance(Engine& e, const TypeInfo* type) {
    if (!type) return nullptr;
    for (const char* slot : {"instance", "agent"}) {
        const FieldInfo* f = type->findField(slot);
        if (!f || !f->isStatic() || !f->codec->toValue) continue;
        Value v = f->codec->toValue(f->staticAddress);
        auto* o = std::get_if<ObjectValue>(&v);
        auto* c = o ? dynamic_cast<Component*>(o->object) : nullptr;
        // The static field can hold null, a component being destroyed or one of another type; the
        // search then goes on.
        if (c && !c->isDestroying() && isA(c, type)) return c;
    }
    Component* found = nullptr;
    e.forEachComponent([&](Component* c) {
        // The callback cannot end the visit, so found guards against later components replacing
        // the first.
        if (!found && isA(c, type)) found = c;
    }, false);
    return found;
}

// Chooses a starting component, then walks the path from it. A selector takes the first component
// whose field matches; without one, scenarioInstance decides, unless the first field is static and
// needs no component. r.error is empty on success.
ScenarioFound findScenarioTarget(Engine& e, const ScenarioTarget& t) {
    ScenarioFound r;
    const TypeInfo* type = Registry::find(t.type);
    if (!type) {
        r.error = "unknown type \"" + t.type + "\"";
        return r;
    }
    Component* start = nullptr;
    if (t.hasSelector) {
        // The selector is a single expected word, so it can match a number, text, flag, enum or
        // object, but not a vector, which needs several words.
        std::vector<std::string> want{t.selectorValue};
        e.forEachComponent([&](Component* c) {
            if (start || !isA(c, type)) return;
            Walk w = walkPath(c, type, t.selectorPath);
            std::string ignored;
            // A component whose path cannot be walked, for instance through an empty reference, is
            // passed over and not reported. Float fields match within 0.001, so 2.0005 satisfies a
            // selector value of 2.
            if (w.error.empty() && matchScenarioValue(w.value, w.codec, want, 0.001, ignored)) start = c;
        }, true);
        if (!start) {
            r.error = "no " + t.type + " with " + scenarioPathText(t.selectorPath) + " = " + t.selectorValue;
            return r;
        }
    } else {
        const FieldInfo* first = t.path.empty() ? nullptr : type->findField(t.path[0].name);
        if (!first || !first->isStatic()) {
            start = scenarioInstance(e, type);
            if (!start) {
                r.error = "no live " + t.type;
                return r;
            }
        }
    }
    // Null when the path starts with a static field and there is no selector.
    r.component = start;
    if (t.path.empty()) {
        r.value = ObjectValue{start};
        return r;
    }
    Walk w = walkPath(start, type, t.path);
    r.error = std::move(w.error);
    r.codec = w.codec;
    r.value = std::move(w.value);
    return r;
}

// Gives the game object itself or the one that owns the component. An object that is being
// destroyed counts as none.
GameObject* scenarioObjectOf(const Value& v) {
    auto* o = std::get_if<ObjectValue>(&v);
    if (!o || !o->object) return nullptr;
    if (auto* g = dynamic_cast<GameObject*>(o->object)) return g->isDestroying() ? nullptr : g;
    if (auto* c = dynamic_cast<Component*>(o->object)) return c->isDestroying() ? nullptr : c->gameObject();
    return nullptr;
}

namespace {

// The enum name a number stands for, through the field's own codec.
std::string enumNameFor(const Codec* codec, int number) {
    // A zeroed, aligned buffer plays the part of the enum field: the codec writes the number into
    // it and reads the name back. A number that the codec refuses gives the empty text.
    alignas(std::max_align_t) unsigned char scratch[sizeof(long long) * 2] = {};
    if (!codec->fromValue || !codec->fromValue(scratch, Value(number))) return {};
    Value v = codec->toValue(scratch);
    auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

std::string foundText(const Value& actual, const Codec* codec) {
    // An int read from a list field is its element count, so 3 is shown as "3 elements".
    if (codec && codec->kind == FieldKind::List)
        if (auto* n = std::get_if<int>(&actual)) return std::to_string(*n) + " elements";
    if (codec && codec->kind == FieldKind::Record) return "a record";
    if (codec && codec->kind == FieldKind::Enum)
        if (auto* s = std::get_if<std::string>(&actual)) return *s;
    if (auto* o = std::get_if<ObjectValue>(&actual)) {
        GameObject* g = scenarioObjectOf(actual);
        if (!o->object || !g) return "none";
        return "\"" + g->name + "\" (" + valueToText(actual) + ")";
    }
    return valueToText(actual);
}

}  // namespace

// Compares by the kind of the actual value: vectors, quaternions and colours take one word per
// component, the other kinds a single word. The tolerance applies to float parts only. found is
// filled in before comparing, on a match as well as on a failure.
bool matchScenarioValue(const Value& actual, const Codec* codec, const std::vector<std::string>& expected,
                        double tolerance, std::string& found) {
    found = foundText(actual, codec);
    const std::size_t n = expected.size();
    // A quoted word is text even when it holds digits, so "5" in quotes does not match the number
    // 5.
    auto number = [&](std::size_t i, double& d) { return !isQuotedWord(expected[i]) && parseScenarioNumber(expected[i], d); };
    auto near = [&](float a, std::size_t i) {
        double d;
        return number(i, d) && std::fabs(static_cast<double>(a) - d) <= tolerance;
    };
    // A local struct cannot capture variables, so it keeps references to the helpers above; it is
    // used only within this call.
    struct V {
        const std::vector<std::string>& ex;
        const Codec* codec;
        std::size_t n;
        decltype(number)& num;
        decltype(near)& close;
        bool operator()(std::monostate) const { return false; }
        bool operator()(bool b) const { return n == 1 && ex[0] == (b ? "true" : "false"); }
        bool operator()(int i) const {
            double d;
            // Integers are compared exactly, as doubles: 5 and 5.0 both match 5, while 5.0001 does
            // not.
            return n == 1 && num(0, d) && d == static_cast<double>(i);
        }
        bool operator()(float f) const { return n == 1 && close(f, 0); }
        bool operator()(const std::string& s) const {
            if (n != 1) return false;
            long long k;
            // An enum reads back as its name, so an unquoted whole number is first turned into the
            // name it stands for. The range test comes before the cast, so a large number cannot
            // wrap around to a valid one.
            if (codec && codec->kind == FieldKind::Enum && !isQuotedWord(ex[0]) && parseScenarioInt(ex[0], k))
                return k >= INT32_MIN && k <= INT32_MAX && enumNameFor(codec, static_cast<int>(k)) == s;
            return unquoteWord(ex[0]) == s;
        }
        bool operator()(Vec2 v) const { return n == 2 && close(v.x, 0) && close(v.y, 1); }
        bool operator()(Vec3 v) const { return n == 3 && close(v.x, 0) && close(v.y, 1) && close(v.z, 2); }
        bool operator()(Quat q) const { return n == 4 && close(q.x, 0) && close(q.y, 1) && close(q.z, 2) && close(q.w, 3); }
        bool operator()(Color c) const { return n == 4 && close(c.r, 0) && close(c.g, 1) && close(c.b, 2) && close(c.a, 3); }
        bool operator()(ObjectValue o) const {
            if (n != 1) return false;
            GameObject* g = o.object ? scenarioObjectOf(Value(o)) : nullptr;
            // Unquoted none or null asks for no object, while the same word in quotes is compared
            // with the object's name.
            if (!isQuotedWord(ex[0]) && (ex[0] == "none" || ex[0] == "null")) return g == nullptr;
            return g && g->name == unquoteWord(ex[0]);
        }
        bool operator()(const ValueList&) const { return false; }  // fields read back as scalars
        bool operator()(const ValueMap&) const { return false; }
    };
    return std::visit(V{expected, codec, n, number, near}, actual);
}

}  // namespace engine
