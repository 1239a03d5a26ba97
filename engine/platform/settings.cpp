// Settings store and its TOML-subset reader.
// Supported: comments, blank lines, [section] / [a.b] headers, bare or quoted (dotted) keys, basic
// strings with escapes, literal strings, integers, floats, booleans. Every value is kept as text;
// the typed getters convert on read so a --set override goes through the same path as the file.
// Depends on engine/platform/log.h.
#include "engine/platform/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBareKeyChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One line being read; `error` is set by the first thing that goes wrong.
struct LineReader {
    std::string_view s;
    std::size_t i = 0;
    std::string error{};

    bool atEnd() const { return i >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s[i]; }
    void skipBlanks() {
        while (!atEnd() && isBlank(s[i])) ++i;
    }
    bool fail(std::string what) {
        if (error.empty()) error = std::move(what);
        return false;
    }

    // Only comments or nothing may follow a complete header or value.
    bool expectLineEnd(const char* after) {
        skipBlanks();
        if (atEnd() || s[i] == '#') return true;
        return fail(std::string("unexpected text after the ") + after + ": " +
                    quoted(s.substr(i)));
    }

    bool basicString(std::string& out) {
        if (s.substr(i, 3) == "\"\"\"") return fail("multi-line strings are not supported");
        ++i;  // opening quote
        while (!atEnd()) {
            const char c = s[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (isControl(c)) return fail("control character in a string");
            if (c != '\\') {
                out += c;
                ++i;
                continue;
            }
            ++i;
            if (atEnd()) break;
            const char e = s[i++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u':
                case 'U': {
                    const std::size_t digits = e == 'u' ? 4 : 8;
                    if (s.size() - i < digits) return fail("\\" + std::string(1, e) +
                                                           " needs " + std::to_string(digits) +
                                                           " hex digits");
                    std::uint32_t cp = 0;
                    const auto hex = s.substr(i, digits);
                    const auto r = std::from_chars(hex.data(), hex.data() + hex.size(), cp, 16);
                    if (r.ec != std::errc() || r.ptr != hex.data() + hex.size())
                        return fail("\\" + std::string(1, e) + " needs " +
                                    std::to_string(digits) + " hex digits");
                    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                        return fail("\\" + std::string(1, e) + std::string(hex) +
                                    " is not a valid character");
                    appendUtf8(out, cp);
                    i += digits;
                    break;
                }
                default: return fail("unknown escape \\" + std::string(1, e));
            }
        }
        return fail("unterminated string");
    }

    bool literalString(std::string& out) {
        if (s.substr(i, 3) == "'''") return fail("multi-line strings are not supported");
        ++i;
        while (!atEnd()) {
            const char c = s[i++];
            if (c == '\'') return true;
            if (isControl(c)) return fail("control character in a string");
            out += c;
        }
        return fail("unterminated string");
    }

    // A possibly dotted key; segments are bare or quoted. Stops at the first character that can
    // not continue the key.
    bool key(std::string& out) {
        out.clear();
        for (;;) {
            skipBlanks();
            std::string part;
            const char c = peek();
            if (c == '"') {
                if (!basicString(part)) return false;
            } else if (c == '\'') {
                if (!literalString(part)) return false;
            } else {
                const std::size_t from = i;
                while (!atEnd() && isBareKeyChar(s[i])) ++i;
                if (i == from) {
                    if (atEnd() || c == '=' || c == ']') return fail("missing key");
                    return fail("invalid character '" + std::string(1, c) + "' in a key");
                }
                part.assign(s.substr(from, i - from));
                const char next = peek();
                if (!atEnd() && !isBlank(next) && next != '.' && next != '=' && next != ']')
                    return fail("invalid character '" + std::string(1, next) + "' in a key");
            }
            if (part.empty()) return fail("empty key");
            if (!out.empty()) out += '.';
            out += part;
            skipBlanks();
            if (peek() != '.') return true;
            ++i;
        }
    }

    bool value(std::string& out) {
        skipBlanks();
        const char c = peek();
        if (atEnd() || c == '#') return fail("missing value");
        if (c == '"') return basicString(out) && expectLineEnd("value");
        if (c == '\'') return literalString(out) && expectLineEnd("value");
        if (c == '[' || c == '{') return fail("arrays and inline tables are not supported");
        const std::size_t from = i;
        while (!atEnd() && !isBlank(s[i]) && s[i] != '#') ++i;
        const std::string_view token = s.substr(from, i - from);
        if (token == "true" || token == "false") {
            out.assign(token);
        } else if (auto number = normaliseNumber(token)) {
            out = *number;
        } else if (error.empty()) {
            return fail("invalid value " + quoted(token));
        } else {
            return false;
        }
        return expectLineEnd("value");
    }

    // Digits with single underscores between them; no leading zero unless the part is "0".
    static bool digitRun(std::string_view t, std::size_t& k, std::string& out, bool intPart) {
        const std::size_t from = k;
        bool lastDigit = false;
        while (k < t.size()) {
            const char c = t[k];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                out += c;
                lastDigit = true;
            } else if (c == '_' && lastDigit && k + 1 < t.size() &&
                       std::isdigit(static_cast<unsigned char>(t[k + 1]))) {
                lastDigit = false;
            } else {
                break;
            }
            ++k;
        }
        if (k == from) return false;
        if (intPart && t[from] == '0' && k - from > 1) return false;
        return true;
    }

    // An integer or float token in its stored form (no '+', no underscores), or nothing.
    std::optional<std::string> normaliseNumber(std::string_view t) {
        std::string out;
        std::size_t k = 0;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) {
            if (t[k] == '-') out += '-';
            ++k;
        }
        const std::string_view rest = t.substr(k);
        if (rest == "inf" || rest == "nan") return out + std::string(rest);
        if (!digitRun(t, k, out, true)) return std::nullopt;
        bool isFloat = false;
        if (k < t.size() && t[k] == '.') {
            out += t[k++];
            if (!digitRun(t, k, out, false)) return std::nullopt;
            isFloat = true;
        }
        if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
            out += t[k++];
            if (k < t.size() && (t[k] == '+' || t[k] == '-')) out += t[k++];
            if (!digitRun(t, k, out, false)) return std::nullopt;
            isFloat = true;
        }
        if (k != t.size()) return std::nullopt;
        if (!isFloat) {
            std::int64_t v = 0;
            const auto r = std::from_chars(out.data(), out.data() + out.size(), v);
            if (r.ec != std::errc()) {
                fail("integer out of range: " + std::string(t));
                return std::nullopt;
            }
        }
        return out;
    }
};

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view fileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

}  // namespace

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

bool Settings::loadText(std::string_view text, std::string_view fileName,
                        std::vector<std::string>& errors) {
    const std::size_t errorsBefore = errors.size();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::string section;
    bool sectionValid = true;
    int badHeaderLine = 0;
    std::set<std::string, std::less<>> seen;  // duplicates within this file
    auto report = [&](int line, const std::string& what) {
        errors.push_back(std::string(fileName) + ":" + std::to_string(line) + ": " + what);
    };

    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        LineReader r{line};
        r.skipBlanks();
        if (r.atEnd() || r.peek() == '#') continue;

        if (r.peek() == '[') {
            if (line.substr(r.i, 2) == "[[") {
                report(lineNo, "arrays of tables are not supported");
            } else {
                ++r.i;
                std::string name;
                if (r.key(name)) {
                    r.skipBlanks();
                    if (r.peek() != ']') {
                        r.fail("expected ] to close the section header");
                    } else {
                        ++r.i;
                        r.expectLineEnd("section header");
                    }
                }
                if (r.error.empty()) {
                    section = std::move(name);
                    sectionValid = true;
                    continue;
                }
                report(lineNo, r.error);
            }
            // Keys below a broken header must not land in the previous section.
            sectionValid = false;
            badHeaderLine = lineNo;
            continue;
        }

        std::string key;
        std::string value;
        if (r.key(key)) {
            r.skipBlanks();
            if (r.peek() != '=') {
                r.fail("expected key = value");
            } else {
                ++r.i;
                r.value(value);
            }
        }
        if (!r.error.empty()) {
            report(lineNo, r.error);
            continue;
        }
        if (!sectionValid) {
            report(lineNo, "key " + quoted(key) + " is under the broken section header of line " +
                               std::to_string(badHeaderLine));
            continue;
        }
        std::string full = section.empty() ? key : section + "." + key;
        if (seen.count(full) != 0) {
            report(lineNo, "duplicate key " + quoted(full));
            continue;
        }
        seen.insert(full);
        store()[std::move(full)] = std::move(value);
    }
    return errors.size() == errorsBefore;
}

bool Settings::applyOverride(std::string_view keyEqualsValue, std::string& error) {
    const auto eq = keyEqualsValue.find('=');
    const std::string_view key =
        eq == std::string_view::npos ? std::string_view() : trimBlanks(keyEqualsValue.substr(0, eq));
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
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    it->second.assign(value);
    return true;
}

void Settings::declare(std::string_view key, std::string_view defaultValue) {
    auto& values = store();
    if (values.find(key) == values.end()) values.emplace(std::string(key), std::string(defaultValue));
}

bool Settings::has(std::string_view key) { return store().find(key) != store().end(); }

std::string Settings::get(std::string_view key, std::string_view def) {
    const auto it = store().find(key);
    return it == store().end() ? std::string(def) : it->second;
}

int Settings::getInt(std::string_view key, int def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    std::string_view text = trimBlanks(it->second);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        Log::warn("setting " + quoted(key) + " is not an integer: " + quoted(it->second) +
                  ", using " + std::to_string(def));
        return def;
    }
    return v;
}

float Settings::getFloat(std::string_view key, float def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    std::string_view text = trimBlanks(it->second);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float v = 0.0f;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        std::ostringstream d;
        d << def;
        Log::warn("setting " + quoted(key) + " is not a number: " + quoted(it->second) +
                  ", using " + d.str());
        return def;
    }
    return v;
}

bool Settings::getBool(std::string_view key, bool def) {
    const auto it = store().find(key);
    if (it == store().end()) return def;
    const std::string text = lowerAscii(trimBlanks(it->second));
    if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "0" || text == "no" || text == "off") return false;
    Log::warn("setting " + quoted(key) + " is not a yes/no value: " + quoted(it->second) +
              ", using " + (def ? "true" : "false"));
    return def;
}

void Settings::set(std::string_view key, std::string_view value) {
    store()[std::string(key)] = std::string(value);
}

std::vector<std::string> Settings::keys() {
    std::vector<std::string> out;
    out.reserve(store().size());
    for (const auto& [key, value] : store()) out.push_back(key);
    return out;
}

void Settings::reset() { store().clear(); }

}  // namespace engine
