// libFuzzer target of the settings reader (toml++ behind Settings::loadText): whatever the text,
// every problem is one "settings.toml:LINE: what" line naming a line of the text, in line order,
// the answer says whether there were any, and a value that loaded reads back through the getters.
// Built with clang and -fsanitize=fuzzer,address,undefined; needs the toml++ headers.
#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "fuzz/fuzz_check.h"

using zvfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Log::setEchoLevel(engine::LogLevel::Error);  // the getters warn about every odd value
    engine::Log::clear();
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    engine::Settings::reset();
    std::vector<std::string> errors;
    const bool ok = engine::Settings::loadText(text, "settings.toml", errors);
    check(ok == errors.empty());
    std::size_t last = 0;
    for (const std::string& e : errors) {
        const std::string prefix = "settings.toml:";
        check(e.rfind(prefix, 0) == 0);
        const std::size_t line = std::stoul(e.substr(prefix.size()));
        check(line >= 1 && line <= lines && line >= last);
        last = line;
    }
    for (const std::string& key : engine::Settings::keys()) {
        check(!key.empty());
        (void)engine::Settings::getInt(key);
        (void)engine::Settings::getFloat(key);
        (void)engine::Settings::getBool(key);
    }
    return 0;
}
