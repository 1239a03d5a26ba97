// Settings store and its reader. The file is TOML, parsed by toml++ (headers only, no
// exceptions); tables and dotted keys flatten to "a.b.c" keys and every value is kept as text, so
// the typed getters read a --set override the same way as a value of the file.
// toml++ stops at the first fault of a text. To report every bad line and load the rest, the fault's
// line is emptied and the text parsed again; a broken section header is replaced by a header of a
// table of its own, so the keys below it are refused rather than landing in the section before.
// Depends on engine/platform/log.h and toml++.
#include "engine/platform/settings.h"

#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
// toml++ 3.3 asserts, and in builds with NDEBUG assumes, things a malformed line breaks (a "[" that
// ends its line); its own checks report the fault anyway. So it neither asserts nor assumes here.
#define TOML_ASSERT(expr) static_cast<void>(0)
#pragma push_macro("NDEBUG")
#undef NDEBUG
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/platform/log.h"

namespace engine {

namespace {

using ValueMap = std::map<std::string, std::string, std::less<>>;

// Function-local so code that declares keys from static initialisers finds the store ready.
ValueMap& store() {
    static ValueMap values;
    return values;
}
std::map<std::string, SettingRule, std::less<>>& rules() {
    static std::map<std::string, SettingRule, std::less<>> r;
    return r;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whole numbers as the getters read them: blanks around, an optional '+'.
template <class T>
bool readNumber(std::string_view text, T& out) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::string numberText(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// The rule of `key`, or an empty text when the value may be stored.
std::string refusal(std::string_view key, std::string_view value) {
    const auto it = rules().find(key);
    if (it == rules().end()) return {};
    std::string why = it->second.check(value);
    return why.empty() ? why : "setting " + quoted(key) + " " + why;
}

// One text being loaded: values and problems (by line) found while walking the parsed tables.
struct Loader {
    std::vector<std::pair<int, std::string>> problems;
    std::map<std::string, int, std::less<>> brokenHeaders;  // stand-in table name -> line
    std::vector<std::pair<std::string, std::string>> values;

    static std::string textOf(const toml::node& n) {
        if (auto s = n.as_string()) return s->get();
        if (auto i = n.as_integer()) return std::to_string(i->get());
        if (auto f = n.as_floating_point()) return numberText(f->get());
        if (auto b = n.as_boolean()) return b->get() ? "true" : "false";
        std::ostringstream out;  // dates and times as written in TOML
        n.visit([&](const auto& v) { out << v; });
        return out.str();
    }

    void walk(const toml::table& table, const std::string& prefix, int brokenLine) {
        for (auto&& [k, node] : table) {
            const int line = static_cast<int>(node.source().begin.line);
            const std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
            int broken = brokenLine;
            std::string name = key;
            if (prefix.empty())
                if (auto it = brokenHeaders.find(key); it != brokenHeaders.end()) {
                    broken = it->second;
                    name.clear();
                }
            if (auto t = node.as_table()) {
                walk(*t, name, broken);
            } else if (broken != 0) {
                problems.emplace_back(line, "key " + quoted(name) + " is under the broken section header of line " +
                                                std::to_string(broken));
            } else if (node.is_array()) {
                problems.emplace_back(line, "arrays are not supported in settings (key " + quoted(key) + ")");
            } else if (std::string why = refusal(key, textOf(node)); !why.empty()) {
                problems.emplace_back(line, why);
            } else {
                values.emplace_back(key, textOf(node));
            }
        }
    }
};

// The text split in lines that can be emptied or replaced while their numbers stay.
struct Lines {
    std::vector<std::string> lines;
    explicit Lines(std::string_view text) {
        std::size_t pos = 0;
        while (pos <= text.size()) {
            const std::size_t nl = text.find('\n', pos);
            lines.emplace_back(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
            if (nl == std::string_view::npos) break;
            pos = nl + 1;
        }
    }
    std::string join() const {
        std::string s;
        for (const std::string& l : lines) (s += l) += '\n';
        return s;
    }
    bool blank(std::size_t i) const { return lines[i].find_first_not_of(" \t\r") == std::string::npos; }
};

// toml++ 3.3 reaches undefined behaviour on some characters beyond ASCII between tokens, and
// where toml++ sees a token is not for us to guess: a settings file is ASCII (other characters
// are written as \uXXXX in strings), and a line that is not is refused before toml++ sees it.
bool beyondAscii(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string_view fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

}  // namespace

// ---- rules ---------------------------------------------------------------------------------------

SettingRule SettingRule::integer(long long min, long long max) {
    SettingRule r;
    r.kind_ = Kind::Integer;
    r.min_ = min;
    r.max_ = max;
    return r;
}

SettingRule SettingRule::number(double above, double atMost) {
    SettingRule r;
    r.kind_ = Kind::Number;
    r.above_ = above;
    r.atMost_ = atMost;
    return r;
}

SettingRule SettingRule::oneOf(std::vector<std::string> allowed) {
    SettingRule r;
    r.kind_ = Kind::OneOf;
    r.allowed_ = std::move(allowed);
    return r;
}

std::string SettingRule::check(std::string_view value) const {
    switch (kind_) {
        case Kind::Any: return {};
        case Kind::Integer: {
            long long v = 0;
            if (readNumber(value, v) && v >= min_ && v <= max_) return {};
            return "must be a whole number from " + std::to_string(min_) + " to " + std::to_string(max_) + ", not " +
                   quoted(value);
        }
        case Kind::Number: {
            double v = 0;
            if (readNumber(value, v) && v > above_ && v <= atMost_) return {};
            return "must be a number above " + numberText(above_) + " and at most " + numberText(atMost_) + ", not " +
                   quoted(value);
        }
        case Kind::OneOf: {
            if (std::find(allowed_.begin(), allowed_.end(), value) != allowed_.end()) return {};
            std::string names;
            for (const std::string& a : allowed_) names += (names.empty() ? "" : ", ") + quoted(a);
            return "must be one of " + names + ", not " + quoted(value);
        }
    }
    return {};
}

// ---- loading ---------------------------------------------------------------------------------

bool Settings::loadFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(std::string(fileNameOf(path)) + ": cannot read " + path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        errors.push_back(std::string(fileNameOf(path)) + ": cannot read " + path);
        return false;
    }
    return loadText(text.str(), fileNameOf(path), errors);
}

bool Settings::loadText(std::string_view text, std::string_view fileName, std::vector<std::string>& errors) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Lines lines(text);
    Loader loader;
    std::vector<std::pair<int, std::string>> faults;
    // Each round empties or replaces one line, so this ends; a cap keeps a hostile text cheap.
    constexpr int kMaxFaults = 100;
    for (std::size_t n = 0; n < lines.lines.size(); ++n)
        if (beyondAscii(lines.lines[n])) {
            faults.emplace_back(static_cast<int>(n + 1), "a character beyond ASCII (write it as \\uXXXX in a string)");
            lines.lines[n].clear();
        }
    std::optional<toml::table> table;
    for (int round = 0; round <= kMaxFaults && !table; ++round) {
        toml::parse_result result = toml::parse(lines.join(), std::string_view(fileName));
        if (result) {
            table = std::move(result).table();
            break;
        }
        const toml::parse_error& err = result.error();
        const std::size_t at = std::clamp<std::size_t>(err.source().begin.line, 1, lines.lines.size()) - 1;
        std::pair<int, std::string> fault{static_cast<int>(at + 1), std::string(err.description())};
        if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
        if (round == kMaxFaults) {
            faults.emplace_back(static_cast<int>(at + 1), "too many faults; nothing of the file is used");
            break;
        }
        // The fault's own line, else (a construct left open) the nearest written line before it.
        std::size_t target = at;
        while (lines.blank(target) && target > 0) --target;
        if (lines.blank(target)) {
            faults.emplace_back(static_cast<int>(at + 1), "nothing of the file is used");
            break;
        }
        const std::string_view trimmed = trimBlanks(lines.lines[target]);
        const bool header = target == at && !trimmed.empty() && trimmed.front() == '[' &&
                            lines.lines[target].find("#broken header ") == std::string::npos;
        if (header) {
            const std::string name = "#broken header " + std::to_string(at + 1);
            loader.brokenHeaders[name] = static_cast<int>(at + 1);
            lines.lines[target] = "[\"" + name + "\"]";
        } else {
            lines.lines[target].clear();
        }
    }
    if (table) loader.walk(*table, "", 0);

    auto all = std::move(faults);
    all.insert(all.end(), loader.problems.begin(), loader.problems.end());
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : all) errors.push_back(std::string(fileName) + ":" + std::to_string(line) + ": " + what);
    for (auto& [key, value] : loader.values) store()[std::move(key)] = std::move(value);
    return all.empty();
}

bool Settings::applyOverride(std::string_view keyEqualsValue, std::string& error) {
    const auto eq = keyEqualsValue.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : trimBlanks(keyEqualsValue.substr(0, eq));
    if (key.empty()) {
        error = "expected key=value, got " + quoted(keyEqualsValue);
        return false;
    }
    auto it = store().find(key);
    if (it == store().end()) {
        error = "unknown setting " + quoted(key);
        return false;
    }
    std::string_view value = keyEqualsValue.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (std::string why = refusal(key, value); !why.empty()) {
        error = std::move(why);
        return false;
    }
    it->second.assign(value);
    return true;
}

void Settings::declare(std::string_view key, std::string_view defaultValue, SettingRule rule) {
    auto& values = store();
    auto it = values.find(key);
    if (it == values.end()) it = values.emplace(std::string(key), std::string(defaultValue)).first;
    rules()[std::string(key)] = std::move(rule);
    if (std::string why = refusal(key, it->second); !why.empty()) {
        Log::error(why + "; " + quoted(defaultValue) + " is used");
        it->second.assign(defaultValue);
    }
}

bool Settings::has(std::string_view key) { return store().find(key) != store().end(); }

std::string Settings::get(std::string_view key, std::string_view def) {
    const auto it = store().find(key);
    return it == store().end() ? std::string(def) : it->second;
}

int Settings::getInt(std::string_view key, int def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    int v = 0;
    if (!readNumber(it->second, v)) {
        Log::warn("setting " + quoted(key) + " is not an integer: " + quoted(it->second) + ", using " + std::to_string(def));
        return def;
    }
    return v;
}

float Settings::getFloat(std::string_view key, float def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    float v = 0.0f;
    if (!readNumber(it->second, v)) {
        std::ostringstream d;
        d << def;
        Log::warn("setting " + quoted(key) + " is not a number: " + quoted(it->second) + ", using " + d.str());
        return def;
    }
    return v;
}

bool Settings::getBool(std::string_view key, bool def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    std::string text(trimBlanks(it->second));
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "off") return false;
    Log::warn("setting " + quoted(key) + " is not a yes/no value: " + quoted(it->second) + ", using " +
              (def ? "true" : "false"));
    return def;
}

bool Settings::set(std::string_view key, std::string_view value) {
    if (std::string why = refusal(key, value); !why.empty()) {
        Log::error(why + "; the setting keeps " + quoted(get(key)));
        return false;
    }
    store()[std::string(key)] = std::string(value);
    return true;
}

std::vector<std::string> Settings::keys() {
    std::vector<std::string> out;
    out.reserve(store().size());
    for (const auto& [key, value] : store()) out.push_back(key);
    return out;
}

void Settings::reset() { store().clear(); }

}  // namespace engine
