// Scene and template files as JSON: simdjson's DOM (the fastest of the readers we measured on a
// 5,000-object scene) read strictly, nested at most 256 deep, its values handed to the codecs as
// engine::Value. A broken text gives false and a message with line and column.
// Depends on simdjson and engine/core/registry.h (Value). Never throws.
#pragma once
#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/registry.h"

namespace engine {

using JsonValue = simdjson::dom::element;

class JsonDoc {
public:
    // Reads the text. False when it is not JSON; error() then says where and why.
    bool parse(std::string text);
    const std::string& error() const { return error_; }
    JsonValue root() const { return root_; }

    static bool isObject(JsonValue v) { return v.type() == simdjson::dom::element_type::OBJECT; }
    static bool isArray(JsonValue v) { return v.type() == simdjson::dom::element_type::ARRAY; }
    static bool isString(JsonValue v) { return v.type() == simdjson::dom::element_type::STRING; }
    static bool isNumber(JsonValue v);
    static std::string_view text(JsonValue v) { return v.get_string().value_unsafe(); }
    // Elements of an array, members of an object (0 for anything else).
    static std::size_t count(JsonValue v);
    // For range-for over an array's elements or an object's members (the value must be one).
    static simdjson::dom::array elements(JsonValue v) { return v.get_array().value_unsafe(); }
    static simdjson::dom::object members(JsonValue v) { return v.get_object().value_unsafe(); }
    // The first member of that name of an object.
    static std::optional<JsonValue> member(JsonValue object, std::string_view name);
    // The value as the codecs take it: whole numbers within 32 bits as int, other numbers as
    // float, members in file order with repeated names keeping the first.
    static Value toValue(JsonValue v);
    static const char* kindName(JsonValue v);

private:
    std::unique_ptr<simdjson::dom::document> doc_;
    JsonValue root_;
    std::string error_;
};

}  // namespace engine
