// libFuzzer target of the ghost file form: any bytes, read as they come and again sealed with a
// right checksum (so the mutations reach the sample stream), never crash decode(); whatever it
// accepts is a ride with times in order that encodes to bytes reading back the same.
// Built with clang and -fsanitize=fuzzer,address,undefined; needs only the standard library.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "game/play/ghost_recording.h"

using zvfuzz::check;

namespace {
void checkAccepted(const game::GhostRecording& g) {
    check(g.sampleCount() > 0);
    for (std::size_t i = 1; i < g.sampleCount(); ++i) check(g.samples()[i].ms >= g.samples()[i - 1].ms);
    std::string why;
    auto again = game::GhostRecording::decode(g.encode(), why);
    check(again.has_value());
    check(again->sampleCount() == g.sampleCount());
    check(again->encode() == g.encode());
    (void)g.at(g.duration() / 2);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto g = game::GhostRecording::decode(bytes, why)) checkAccepted(*g);
    const std::uint32_t c = game::crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((c >> (8 * i)) & 0xff));
    if (auto g = game::GhostRecording::decode(bytes, why)) checkAccepted(*g);
    return 0;
}
