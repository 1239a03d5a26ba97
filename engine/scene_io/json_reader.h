// A small strict JSON reader for scene and template files: one pass over the text into a flat,
// read-only node table, members kept in file order. Scene files are large (thousands of objects)
// and a full nlohmann document costs more to build and to free than the whole load may take, so the
// structure is read here and only field values are handed to the codecs as nlohmann::json.
// Never throws; a broken text gives false and a message with line and column.
// Depends on nlohmann-json (for the field values) only.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class JsonKind : std::uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    std::uint32_t next = 0;   // the next member or element of the same container; 0 = none
    std::uint32_t first = 0;  // first member or element of a container; 0 = empty
    std::uint32_t count = 0;  // members or elements of a container
    std::uint32_t keyAt = 0, keyLen = 0;  // member name (inside an object)
    union {
        struct {
            std::uint32_t at, len;
        } str;
        std::int64_t i;
        std::uint64_t u;
        double d;
    } v{};

    bool isObject() const { return kind == JsonKind::Object; }
    bool isArray() const { return kind == JsonKind::Array; }
    bool isString() const { return kind == JsonKind::String; }
};

class JsonDoc {
public:
    // Reads the text (kept inside). False when it is not JSON; error() then says where and why.
    bool parse(std::string text);
    const std::string& error() const { return error_; }

    const JsonNode& root() const { return nodes_[0]; }
    std::string_view key(const JsonNode& n) const { return {pool_.data() + n.keyAt, n.keyLen}; }
    std::string_view text(const JsonNode& n) const { return {pool_.data() + n.v.str.at, n.v.str.len}; }

    template <class F>
    void forEach(const JsonNode& container, F&& f) const {
        for (std::uint32_t i = container.first; i != 0; i = nodes_[i].next) f(nodes_[i]);
    }
    const JsonNode* member(const JsonNode& object, std::string_view name) const;
    const JsonNode* element(const JsonNode& array, std::size_t index) const;
    // True when no earlier member of `object` has the same name as `m`.
    bool firstOfName(const JsonNode& object, const JsonNode& m) const;

    // The value as nlohmann::json, the way nlohmann itself would have read it (whole numbers
    // without a sign are unsigned). Repeated member names keep the first.
    nlohmann::json toJson(const JsonNode& n) const;
    static const char* kindName(const JsonNode& n);

private:
    friend class JsonParser;
    std::string pool_;  // the text, then unescaped strings appended
    std::vector<JsonNode> nodes_;
    std::string error_;
};

}  // namespace engine
