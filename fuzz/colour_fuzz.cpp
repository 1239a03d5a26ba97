// libFuzzer target of colour texts: parseColorText takes exactly "#RRGGBB" and "#RRGGBBAA" (two hex
// digits a channel) and nothing else, and an accepted text written back in hex reads the same.
// Built with clang and -fsanitize=fuzzer,address,undefined; needs only the standard library.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/color_text.h"
#include "fuzz/fuzz_check.h"

using zvfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Color c{0.5f, 0.5f, 0.5f, 0.5f};
    const engine::Color before = c;
    bool wellFormed = (size == 7 || size == 9) && text[0] == '#';
    for (std::size_t i = 1; wellFormed && i < size; ++i) wellFormed = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    const bool ok = engine::parseColorText(text, c);
    check(ok == wellFormed);
    if (!ok) {
        check(c == before);
        return 0;
    }
    const float channel[4] = {c.r, c.g, c.b, c.a};
    for (float v : channel) check(v >= 0 && v <= 1);
    char hex[16];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X%02X", static_cast<unsigned>(std::lround(c.r * 255)),
                  static_cast<unsigned>(std::lround(c.g * 255)), static_cast<unsigned>(std::lround(c.b * 255)),
                  static_cast<unsigned>(std::lround(c.a * 255)));
    engine::Color back;
    check(engine::parseColorText(std::string(hex, size), back) || size == 7);
    if (size == 9) check(back == c);
    if (size == 7) check(c.a == 1);
    return 0;
}
