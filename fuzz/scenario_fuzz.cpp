// libFuzzer target of the scenario script check (engine::checkScript) with the commands of the real
// program: every command the test kit registers, layer by layer, as the program does. Whatever the text,
// every problem is "LINE: what" naming a line of the text, in line order, every line it keeps has
// its command, and the same text checks the same way twice.
// Unlike the other targets it links the project's libraries as the project's compiler built them
// (the command table needs the whole engine), so only this file is instrumented for coverage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/register_types.h"
#include "app/scenario_script.h"
#include "fuzz/fuzz_check.h"
#include "testkit/register_types.h"

using zvfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (testkit::registerTypes(), app::registerTypes(), true);
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    const engine::Script script = engine::checkScript(text);
    std::size_t last = 0;
    for (const std::string& e : script.errors) {
        const std::size_t colon = e.find(": ");
        check(colon != std::string::npos && colon > 0);
        const std::size_t line = std::stoul(e.substr(0, colon));
        check(line >= 1 && line <= lines && line >= last);
        last = line;
    }
    int previous = 0;
    for (const engine::ScriptLine& l : script.lines) {
        check(l.command != nullptr && l.line > previous && static_cast<std::size_t>(l.line) <= lines);
        previous = l.line;
    }
    const engine::Script again = engine::checkScript(text);
    check(again.errors == script.errors && again.lines.size() == script.lines.size());
    return 0;
}
