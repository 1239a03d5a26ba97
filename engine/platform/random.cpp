// Random ranges over std::mt19937, whose raw sequence the standard fixes for every library.
// Integer ranges reject the few raw values that would bias the low results.
#include "engine/platform/random.h"

#include <algorithm>
#include <random>

namespace engine {

namespace {

std::mt19937& generator() {
    static std::mt19937 gen(Random::DefaultSeed);
    return gen;
}

}  // namespace

void Random::seed(std::uint32_t value) { generator().seed(value); }

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Largest multiple of span that fits in 2^32 raw values; draws at or above it are redrawn.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t raw = 0;
    do {
        raw = generator()();
    } while (raw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(raw % span));
}

float Random::floatFromBits(std::uint32_t bits, float min, float max) {
    const double unit = static_cast<double>(bits) / 4294967295.0;
    const double lo = min;
    const double hi = max;
    const auto result = static_cast<float>(lo + (hi - lo) * unit);
    // Rounding to float must not step outside the range.
    return std::clamp(result, std::min(min, max), std::max(min, max));
}

float Random::range(float min, float max) {
    return floatFromBits(static_cast<std::uint32_t>(generator()()), min, max);
}

float Random::value() { return range(0.0f, 1.0f); }

}  // namespace engine
