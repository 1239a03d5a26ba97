// The strict JSON reader behind scene files: recursive descent over the text with a nesting limit,
// strings checked as UTF-8, escapes decoded (\uXXXX with surrogate pairs), numbers read with
// from_chars so the result does not depend on the locale.
// Depends on nlohmann-json for toJson only.
#include "engine/scene_io/json_reader.h"

#include <charconv>
#include <cmath>

namespace engine {

class JsonParser {
public:
    JsonParser(JsonDoc& doc, std::size_t textSize) : doc_(doc), end_(textSize) {}

    bool run() {
        std::uint32_t root = 0;
        skipSpace();
        if (!value(root, 0)) return false;
        skipSpace();
        if (p_ != end_) return fail("unexpected text after the end of the document");
        return true;
    }

private:
    static constexpr int kMaxDepth = 256;

    char at(std::size_t i) const { return doc_.pool_[i]; }
    bool more() const { return p_ < end_; }

    bool fail(const char* what) {
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < p_ && i < end_; ++i) {
            if (at(i) == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        doc_.error_ = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
        return false;
    }

    void skipSpace() {
        while (p_ < end_) {
            char c = at(p_);
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++p_;
        }
    }

    std::uint32_t add(JsonKind kind) {
        doc_.nodes_.emplace_back();
        doc_.nodes_.back().kind = kind;
        return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
    }

    bool value(std::uint32_t& out, int depth) {
        if (!more()) return fail("a value is missing");
        char c = at(p_);
        switch (c) {
            case '{': return object(out, depth);
            case '[': return array(out, depth);
            case '"': {
                out = add(JsonKind::String);
                std::uint32_t s = 0, n = 0;
                if (!string(s, n)) return false;
                doc_.nodes_[out].v.str = {s, n};
                return true;
            }
            case 't': return literal(out, "true", JsonKind::Bool, true);
            case 'f': return literal(out, "false", JsonKind::Bool, false);
            case 'n': return literal(out, "null", JsonKind::Null, false);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return number(out);
                return fail("unexpected character");
        }
    }

    bool literal(std::uint32_t& out, std::string_view word, JsonKind kind, bool b) {
        if (end_ - p_ < word.size() || std::string_view(doc_.pool_.data() + p_, word.size()) != word)
            return fail("unknown word (true, false or null expected)");
        p_ += word.size();
        out = add(kind);
        doc_.nodes_[out].boolean = b;
        return true;
    }

    bool object(std::uint32_t& out, int depth) {
        if (depth >= kMaxDepth) return fail("nested too deeply");
        out = add(JsonKind::Object);
        ++p_;
        skipSpace();
        if (more() && at(p_) == '}') {
            ++p_;
            return true;
        }
        std::uint32_t prev = 0;
        for (;;) {
            skipSpace();
            if (!more() || at(p_) != '"') return fail("a member name in double quotes is expected");
            std::uint32_t ks = 0, kn = 0;
            if (!string(ks, kn)) return false;
            skipSpace();
            if (!more() || at(p_) != ':') return fail("':' is expected after a member name");
            ++p_;
            skipSpace();
            std::uint32_t child = 0;
            if (!value(child, depth + 1)) return false;
            JsonNode& cn = doc_.nodes_[child];
            cn.keyAt = ks;
            cn.keyLen = kn;
            if (prev) doc_.nodes_[prev].next = child;
            else doc_.nodes_[out].first = child;
            prev = child;
            ++doc_.nodes_[out].count;
            skipSpace();
            if (!more()) return fail("the object is not closed");
            char c = at(p_++);
            if (c == '}') return true;
            if (c != ',') {
                --p_;
                return fail("',' or '}' is expected");
            }
        }
    }

    bool array(std::uint32_t& out, int depth) {
        if (depth >= kMaxDepth) return fail("nested too deeply");
        out = add(JsonKind::Array);
        ++p_;
        skipSpace();
        if (more() && at(p_) == ']') {
            ++p_;
            return true;
        }
        std::uint32_t prev = 0;
        for (;;) {
            skipSpace();
            std::uint32_t child = 0;
            if (!value(child, depth + 1)) return false;
            if (prev) doc_.nodes_[prev].next = child;
            else doc_.nodes_[out].first = child;
            prev = child;
            ++doc_.nodes_[out].count;
            skipSpace();
            if (!more()) return fail("the list is not closed");
            char c = at(p_++);
            if (c == ']') return true;
            if (c != ',') {
                --p_;
                return fail("',' or ']' is expected");
            }
        }
    }

    // Length of a valid UTF-8 sequence starting at p_, or 0.
    std::size_t utf8Length() const {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(at(i)); };
        unsigned char c = byte(p_);
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) n = 2;
        else if (c == 0xE0) n = 3, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) n = 3;
        else if (c == 0xED) n = 3, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) n = 3;
        else if (c == 0xF0) n = 4, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) n = 4;
        else if (c == 0xF4) n = 4, hi = 0x8F;
        else return 0;
        if (end_ - p_ < n) return 0;
        if (byte(p_ + 1) < lo || byte(p_ + 1) > hi) return 0;
        for (std::size_t k = 2; k < n; ++k)
            if (byte(p_ + k) < 0x80 || byte(p_ + k) > 0xBF) return 0;
        return n;
    }

    bool hex4(unsigned& out) {
        if (end_ - p_ < 4) return fail("\\u needs four hex digits");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            char c = at(p_++);
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<unsigned>(c - 'A' + 10);
            else {
                --p_;
                return fail("\\u needs four hex digits");
            }
        }
        return true;
    }

    static void appendUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A string at p_ (on its opening quote). Strings without escapes stay where they are in the
    // text; others are decoded and appended after it.
    bool string(std::uint32_t& outAt, std::uint32_t& outLen) {
        ++p_;
        std::size_t start = p_;
        // Fast scan while nothing needs decoding.
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(at(p_));
            if (c == '"') {
                outAt = static_cast<std::uint32_t>(start);
                outLen = static_cast<std::uint32_t>(p_ - start);
                ++p_;
                return true;
            }
            if (c == '\\') break;
            if (c < 0x20) return fail("a control character inside a text (write it as an escape)");
            if (c < 0x80) {
                ++p_;
                continue;
            }
            std::size_t n = utf8Length();
            if (!n) return fail("the text is not valid UTF-8");
            p_ += n;
        }
        if (p_ >= end_) return fail("the text is not closed");
        std::string decoded(doc_.pool_.data() + start, p_ - start);
        while (p_ < end_) {
            unsigned char c = static_cast<unsigned char>(at(p_));
            if (c == '"') {
                ++p_;
                outAt = static_cast<std::uint32_t>(doc_.pool_.size());
                outLen = static_cast<std::uint32_t>(decoded.size());
                doc_.pool_ += decoded;
                return true;
            }
            if (c < 0x20) return fail("a control character inside a text (write it as an escape)");
            if (c >= 0x80) {
                std::size_t n = utf8Length();
                if (!n) return fail("the text is not valid UTF-8");
                decoded.append(doc_.pool_, p_, n);
                p_ += n;
                continue;
            }
            if (c != '\\') {
                decoded += static_cast<char>(c);
                ++p_;
                continue;
            }
            ++p_;
            if (p_ >= end_) return fail("the text is not closed");
            char e = at(p_++);
            switch (e) {
                case '"': decoded += '"'; break;
                case '\\': decoded += '\\'; break;
                case '/': decoded += '/'; break;
                case 'b': decoded += '\b'; break;
                case 'f': decoded += '\f'; break;
                case 'n': decoded += '\n'; break;
                case 'r': decoded += '\r'; break;
                case 't': decoded += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lowHalf = 0;
                        if (end_ - p_ < 2 || at(p_) != '\\' || at(p_ + 1) != 'u')
                            return fail("a \\u surrogate needs its second half");
                        p_ += 2;
                        if (!hex4(lowHalf)) return false;
                        if (lowHalf < 0xDC00 || lowHalf > 0xDFFF) return fail("a \\u surrogate needs its second half");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lowHalf - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("a lone \\u surrogate half");
                    }
                    appendUtf8(decoded, cp);
                    break;
                }
                default:
                    --p_;
                    return fail("unknown escape in a text");
            }
        }
        return fail("the text is not closed");
    }

    bool number(std::uint32_t& out) {
        std::size_t start = p_;
        bool negative = false, whole = true;
        auto digit = [&] { return more() && at(p_) >= '0' && at(p_) <= '9'; };
        if (at(p_) == '-') {
            negative = true;
            ++p_;
        }
        if (!digit()) return fail("a number needs digits");
        if (at(p_) == '0') {
            ++p_;
            if (digit()) return fail("a number may not start with 0");
        } else {
            while (digit()) ++p_;
        }
        if (more() && at(p_) == '.') {
            whole = false;
            ++p_;
            if (!digit()) return fail("a number needs digits after '.'");
            while (digit()) ++p_;
        }
        if (more() && (at(p_) == 'e' || at(p_) == 'E')) {
            whole = false;
            ++p_;
            if (more() && (at(p_) == '+' || at(p_) == '-')) ++p_;
            if (!digit()) return fail("a number needs digits in its exponent");
            while (digit()) ++p_;
        }
        const char* b = doc_.pool_.data() + start;
        const char* e = doc_.pool_.data() + p_;
        if (whole) {
            if (negative) {
                std::int64_t i = 0;
                if (auto r = std::from_chars(b, e, i); r.ec == std::errc() && r.ptr == e) {
                    out = add(JsonKind::Int);
                    doc_.nodes_[out].v.i = i;
                    return true;
                }
            } else {
                std::uint64_t u = 0;
                if (auto r = std::from_chars(b, e, u); r.ec == std::errc() && r.ptr == e) {
                    out = add(JsonKind::Uint);
                    doc_.nodes_[out].v.u = u;
                    return true;
                }
            }
        }
        double d = 0;
        auto r = std::from_chars(b, e, d);
        if (r.ec == std::errc::result_out_of_range) {
            // Too small reads as zero; too large is refused, as nlohmann does.
            bool tiny = false;
            for (const char* q = b; q != e; ++q)
                if (*q == 'e' || *q == 'E') tiny = q + 1 != e && q[1] == '-';
            if (!tiny) return fail("the number is too large");
            d = negative ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != e) {
            return fail("the number cannot be read");
        }
        out = add(JsonKind::Float);
        doc_.nodes_[out].v.d = d;
        return true;
    }

    JsonDoc& doc_;
    std::size_t p_ = 0;
    std::size_t end_;
};

bool JsonDoc::parse(std::string text) {
    pool_ = std::move(text);
    nodes_.clear();
    error_.clear();
    if (pool_.size() >= 0xFFFFFFF0u) {
        error_ = "the file is too large";
        return false;
    }
    // Node 0 is the root; containers use 0 for "no child", which the root never is.
    nodes_.reserve(pool_.size() / 12 + 16);
    std::size_t textSize = pool_.size();
    JsonParser parser(*this, textSize);
    if (!parser.run()) {
        nodes_.clear();
        nodes_.emplace_back();
        return false;
    }
    return true;
}

const JsonNode* JsonDoc::member(const JsonNode& object, std::string_view name) const {
    if (!object.isObject()) return nullptr;
    for (std::uint32_t i = object.first; i != 0; i = nodes_[i].next)
        if (key(nodes_[i]) == name) return &nodes_[i];
    return nullptr;
}

const JsonNode* JsonDoc::element(const JsonNode& array, std::size_t index) const {
    if (!array.isArray()) return nullptr;
    std::size_t k = 0;
    for (std::uint32_t i = array.first; i != 0; i = nodes_[i].next, ++k)
        if (k == index) return &nodes_[i];
    return nullptr;
}

bool JsonDoc::firstOfName(const JsonNode& object, const JsonNode& m) const {
    std::string_view name = key(m);
    for (std::uint32_t i = object.first; i != 0; i = nodes_[i].next) {
        if (&nodes_[i] == &m) return true;
        if (key(nodes_[i]) == name) return false;
    }
    return true;
}

nlohmann::json JsonDoc::toJson(const JsonNode& n) const {
    using nlohmann::json;
    switch (n.kind) {
        case JsonKind::Null: return nullptr;
        case JsonKind::Bool: return n.boolean;
        case JsonKind::Int: return n.v.i;
        case JsonKind::Uint: return n.v.u;
        case JsonKind::Float: return n.v.d;
        case JsonKind::String: return std::string(text(n));
        case JsonKind::Array: {
            json a = json::array();
            auto& list = a.get_ref<json::array_t&>();
            list.reserve(n.count);
            forEach(n, [&](const JsonNode& c) { list.push_back(toJson(c)); });
            return a;
        }
        case JsonKind::Object: {
            json o = json::object();
            auto& map = o.get_ref<json::object_t&>();
            forEach(n, [&](const JsonNode& c) { map.emplace(std::string(key(c)), toJson(c)); });
            return o;
        }
    }
    return nullptr;
}

const char* JsonDoc::kindName(const JsonNode& n) {
    switch (n.kind) {
        case JsonKind::Null: return "null";
        case JsonKind::Bool: return "a boolean";
        case JsonKind::String: return "a text";
        case JsonKind::Array: return "a list";
        case JsonKind::Object: return "an object";
        case JsonKind::Int:
        case JsonKind::Uint:
        case JsonKind::Float: return "a number";
    }
    return "an odd value";
}

}  // namespace engine
