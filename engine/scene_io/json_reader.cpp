// JSON for scene files through simdjson. Its DOM parser says what is wrong but not where, so a
// text it refuses is walked once more to find the place: strings and UTF-8 by a small scan (the
// faults simdjson finds before it builds anything), structure by its on-demand parser, which
// knows where it stopped.
#include "engine/scene_io/json_reader.h"

#include <cstdint>

namespace engine {

namespace {

// One limit for both parsers: parse() hands it to the DOM parser, and walkOnDemand() compares its
// own depth with it, so a text refused for its nesting is also stopped at this depth when walked
// again.
constexpr std::size_t kMaxDepth = 256;

// One parser serves every JsonDoc. It lends only its working buffers: parse() has the result
// written into the JsonDoc's own document, so a later parse leaves earlier documents intact.
simdjson::dom::parser& domParser() {
    static simdjson::dom::parser p;  // reused: its buffers grow to the largest file
    return p;
}

// The offset of the first fault inside a string or of bad UTF-8, or npos.
std::size_t firstTextFault(std::string_view s) {
    // The bounds test comes first, so a sequence cut off by the end of the text counts as a fault
    // and is never read past.
    auto cont = [&](std::size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    // Reads exactly four hex digits at i, either case: "00e9" gives 0xE9. Fewer than four
    // characters left is a failure.
    auto hex4 = [&](std::size_t i, unsigned& out) {
        if (i + 4 > s.size()) return false;
        out = 0;
        for (std::size_t k = i; k < i + 4; ++k) {
            const char c = s[k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            out = out * 16 + static_cast<unsigned>(d);
        }
        return true;
    };
    bool inString = false;
    std::size_t opened = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {  // one UTF-8 sequence, shortest form, no surrogates, at most U+10FFFF
            // Zero marks a byte that cannot start a sequence: a stray continuation byte (0x80 to
            // 0xBF), or 0xC0 and 0xC1, which could only spell ASCII in two bytes.
            const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (n == 0 || c > 0xF4) return i;
            for (std::size_t k = 1; k < n; ++k)
                if (!cont(i + k)) return i;
            const auto c1 = static_cast<unsigned char>(s[i + 1]);
            // The first byte alone cannot settle these four cases. E0 80 80, for example, would
            // spell U+0000 in three bytes, and ED A0 80 would be the surrogate U+D800. Reading s[i
            // + 1] is in range because the loop above has checked it.
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
                return i;
            i += n;
            continue;
        }
        // Outside strings only the opening quote matters here; misplaced brackets, commas and
        // words are left to structureFault().
        if (!inString) {
            if (c == '"') {
                inString = true;
                // Kept so that a string that never closes is reported at its opening quote, not at
                // the end of the text where the scan runs out.
                opened = i;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return i;
        } else if (c == '\\') {
            // A backslash as the very last byte yields '\0' here, which the escape check below
            // refuses.
            const char e = i + 1 < s.size() ? s[i + 1] : '\0';
            if (e == 'u') {
                unsigned u = 0, low = 0;
                if (!hex4(i + 2, u) || (u >= 0xDC00 && u <= 0xDFFF)) return i;
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (s.substr(i + 6, 2) != "\\u" || !hex4(i + 8, low) || low < 0xDC00 || low > 0xDFFF) return i;
                    i += 6;
                }
                i += 6;
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') return i;
            i += 2;
            continue;
        }
        ++i;
    }
    return inString ? opened : std::string_view::npos;
}

// Reads every value on demand; the parser's position when it fails is the place of the fault.
simdjson::error_code walkOnDemand(simdjson::ondemand::value v, std::size_t depth) {
    using simdjson::ondemand::json_type;
    // Also bounds the recursion, since each level of nesting costs a stack frame.
    if (depth > kMaxDepth) return simdjson::DEPTH_ERROR;
    json_type t{};
    if (auto e = v.type().get(t)) return e;
    switch (t) {
        case json_type::array: {
            simdjson::ondemand::array a;
            if (auto e = v.get_array().get(a)) return e;
            for (auto item : a) {
                simdjson::ondemand::value iv;
                // Faults between elements, such as a missing comma, surface here as the item's
                // error, so the loop has to look at each item before descending.
                if (auto e = item.get(iv)) return e;
                if (auto e = walkOnDemand(iv, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case json_type::object: {
            simdjson::ondemand::object o;
            if (auto e = v.get_object().get(o)) return e;
            for (auto field : o) {
                std::string_view key;
                if (auto e = field.unescaped_key().get(key)) return e;
                simdjson::ondemand::value fv;
                if (auto e = field.value().get(fv)) return e;
                if (auto e = walkOnDemand(fv, depth + 1)) return e;
            }
            return simdjson::SUCCESS;
        }
        case json_type::number: {
            double d;
            // The number itself is dropped; converting it is what checks its spelling. The string
            // and boolean cases work the same way.
            return v.get_double().get(d);
        }
        case json_type::string: {
            std::string_view s;
            return v.get_string().get(s);
        }
        case json_type::boolean: {
            bool b;
            return v.get_bool().get(b);
        }
        case json_type::null: {
            bool isNull = false;
            if (auto e = v.is_null().get(isNull)) return e;
            // The type is judged from the first character, so a misspelt null can get this far and
            // must be turned into an error here.
            return isNull ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
        }
    }
    return simdjson::SUCCESS;
}

// Where the on-demand parser stops in a padded text (npos when it finds nothing wrong).
std::size_t structureFault(const std::string& padded, std::size_t len) {
    simdjson::ondemand::parser p;
    simdjson::ondemand::document doc;
    // If the text cannot even be indexed there is no position to ask for; parse() then falls back
    // to the end of the text.
    if (p.iterate(padded.data(), len, padded.size()).get(doc)) return std::string::npos;
    simdjson::ondemand::json_type t{};
    simdjson::error_code e = doc.type().get(t);
    // Only a list or an object can be taken as a value from the document and walked; for a bare
    // scalar the current position has to do.
    if (!e && (t == simdjson::ondemand::json_type::array || t == simdjson::ondemand::json_type::object)) {
        simdjson::ondemand::value v;
        e = doc.get_value().get(v);
        if (!e) e = walkOnDemand(v, 1);
    }
    const char* at = nullptr;
    // Without a position, a failed walk is placed at the end of the text, while a clean one gives
    // npos.
    if (doc.current_location().get(at) || !at) return e ? len : std::string::npos;
    return static_cast<std::size_t>(at - padded.data());
}

std::string lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Replaces the previous document, so elements and text views taken from this JsonDoc before the
// call must no longer be used. The new ones do not depend on `text`, as the document keeps its own
// copy of the strings.
bool JsonDoc::parse(std::string text) {
    error_.clear();
    const std::size_t len = text.size();
    text.append(simdjson::SIMDJSON_PADDING, ' ');  // simdjson reads whole blocks past the end
    doc_ = std::make_unique<simdjson::dom::document>();
    simdjson::dom::parser& p = domParser();
    // Allocates only when the depth is not set yet or the buffers are too small; a smaller file
    // after a large one reuses them.
    simdjson::error_code err = p.max_depth() == kMaxDepth && p.capacity() >= len ? simdjson::SUCCESS : p.allocate(len, kMaxDepth);
    // The false tells simdjson not to copy the text for padding, which is right only because the
    // padding was appended above.
    if (!err) err = p.parse_into_document(*doc_, text.data(), len, false).get(root_);
    if (!err) return true;

    std::size_t at = std::string::npos;
    if (err == simdjson::EMPTY) at = len;
    // The order matters: the structure walk relies on strings that close, so it runs only when the
    // text scan finds nothing.
    if (at == std::string::npos) at = firstTextFault(std::string_view(text.data(), len));
    if (at == std::string::npos) at = structureFault(text, len);
    // The on-demand parser may stop in the padding, which is no place in the caller's text.
    if (at == std::string::npos || at > len) at = len;
    std::string what = err == simdjson::DEPTH_ERROR ? std::string("nested too deeply") : simdjson::error_message(err);
    if (!what.empty()) what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    error_ = lineAndColumn(std::string_view(text.data(), len), at) + ": " + what;
    doc_.reset();
    // An element points into its document, so the root is cleared together with it. After a
    // failure only error() is of use.
    root_ = JsonValue();
    return false;
}

bool JsonDoc::isNumber(JsonValue v) {
    using T = simdjson::dom::element_type;
    const T t = v.type();
    return t == T::INT64 || t == T::UINT64 || t == T::DOUBLE;
}

// Repeated names are counted each time, so an object's count can exceed the number of members
// toValue() keeps.
std::size_t JsonDoc::count(JsonValue v) {
    if (isArray(v)) return elements(v).size();
    if (isObject(v)) return members(v).size();
    return 0;
}

// Anything but an object gives nullopt, so callers may ask before checking the kind. A member
// written as null is still found.
std::optional<JsonValue> JsonDoc::member(JsonValue object, std::string_view name) {
    if (!isObject(object)) return std::nullopt;
    for (simdjson::dom::key_value_pair m : JsonDoc::members(object))
        if (m.key == name) return m.value;
    return std::nullopt;
}

Value JsonDoc::toValue(JsonValue v) {
    using T = simdjson::dom::element_type;
    switch (v.type()) {
        case T::NULL_VALUE: return {};
        case T::BOOL: return v.get_bool().value_unsafe();
        case T::INT64: {
            const std::int64_t i = v.get_int64().value_unsafe();
            // 16777217 stays exact as an int, while 3000000001 is out of range and becomes the
            // float 3000000000. A number written 3.0 is a DOUBLE and stays a float.
            if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int>(i);
            return static_cast<float>(i);
        }
        case T::UINT64: return static_cast<float>(v.get_uint64().value_unsafe());  // beyond int64 already
        case T::DOUBLE: return static_cast<float>(v.get_double().value_unsafe());
        case T::STRING: return std::string(text(v));
        case T::ARRAY: {
            simdjson::dom::array a = JsonDoc::elements(v);
            ValueList list;
            list.reserve(a.size());
            for (JsonValue item : a) list.push_back(toValue(item));
            return list;
        }
        case T::OBJECT: {
            simdjson::dom::object o = JsonDoc::members(v);
            ValueMap map;
            map.reserve(o.size());
            for (simdjson::dom::key_value_pair m : o) {
                bool repeated = false;
                // emplace_back would accept a second entry of the same name, hence the search:
                // {"a":1,"b":2,"a":3} becomes a = 1, b = 2.
                for (const auto& [k, x] : map) repeated = repeated || k == m.key;
                if (!repeated) map.emplace_back(std::string(m.key), toValue(m.value));
            }
            return map;
        }
    }
    return {};
}

// The names carry their article because they are put into messages after "found", as in "needs a
// list, found a number".
const char* JsonDoc::kindName(JsonValue v) {
    using T = simdjson::dom::element_type;
    switch (v.type()) {
        case T::NULL_VALUE: return "null";
        case T::BOOL: return "a boolean";
        case T::STRING: return "a text";
        case T::ARRAY: return "a list";
        case T::OBJECT: return "an object";
        case T::INT64:
        case T::UINT64:
        case T::DOUBLE: return "a number";
    }
    return "an odd value";
}

}  // namespace engine
