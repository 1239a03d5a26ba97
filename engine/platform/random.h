// The engine's one random number generator (std::mt19937, seeded by --seed).
// Ranges are mapped here rather than with the standard distributions, whose output differs
// between standard libraries, so a seed replays the same run on every machine.
// Class-wide, main thread. Depends on the standard library only.
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    static constexpr std::uint32_t DefaultSeed = 5489u;

    static void seed(std::uint32_t value);
    // min .. max-1, uniform; min when max <= min.
    static int range(int min, int max);
    // min .. max with both ends included.
    static float range(float min, float max);
    // 0 .. 1, both ends included.
    static float value();

    // The float mapping of one raw draw: 0 gives min, 0xFFFFFFFF gives max.
    static float floatFromBits(std::uint32_t bits, float min, float max);
};

}  // namespace engine
