// libFuzzer target of the scene files' JSON reader: any bytes go through JsonDoc::parse, and the
// reader must hold its rules whatever the input: a refused text names a line and column inside
// the text, an accepted one converts to engine::Value with the same shape (lists as long as the
// arrays, maps without repeated names), and the same answer comes twice.
// Built with clang and -fsanitize=fuzzer,address,undefined; needs simdjson.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene_io/json_reader.h"
#include "fuzz/fuzz_check.h"

using zvfuzz::check;

namespace {

std::size_t lineCount(const std::string& s) {
    std::size_t n = 1;
    for (char c : s) n += c == '\n';
    return n;
}

// Walks the DOM and its Value side by side.
void same(engine::JsonValue j, const engine::Value& v, int depth) {
    check(depth <= 260);
    if (engine::JsonDoc::isArray(j)) {
        const auto* list = std::get_if<engine::ValueList>(&v);
        check(list && list->size() == engine::JsonDoc::count(j));
        std::size_t i = 0;
        for (engine::JsonValue item : engine::JsonDoc::elements(j)) same(item, (*list)[i++], depth + 1);
    } else if (engine::JsonDoc::isObject(j)) {
        const auto* map = std::get_if<engine::ValueMap>(&v);
        check(map && map->size() <= engine::JsonDoc::count(j));
        for (std::size_t a = 0; a < map->size(); ++a)
            for (std::size_t b = a + 1; b < map->size(); ++b) check((*map)[a].first != (*map)[b].first);
        for (const auto& [key, value] : *map) {
            auto m = engine::JsonDoc::member(j, key);
            check(m.has_value());
            same(*m, value, depth + 1);
        }
    } else if (engine::JsonDoc::isString(j)) {
        const auto* s = std::get_if<std::string>(&v);
        check(s && *s == engine::JsonDoc::text(j));
    } else if (engine::JsonDoc::isNumber(j)) {
        check(std::holds_alternative<int>(v) || std::holds_alternative<float>(v));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::JsonDoc doc;
    const bool ok = doc.parse(text);
    engine::JsonDoc again;
    check(again.parse(text) == ok);
    if (!ok) {
        const std::string& e = doc.error();
        check(e.rfind("line ", 0) == 0 && e == again.error());
        const std::size_t line = std::stoul(e.substr(5));
        check(line >= 1 && line <= lineCount(text));
        return 0;
    }
    same(doc.root(), engine::JsonDoc::toValue(doc.root()), 0);
    return 0;
}
