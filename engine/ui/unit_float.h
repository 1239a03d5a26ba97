// A float field that always holds a value in 0..1 (fill amounts, volumes). Every write clamps, so
// scene files, the scenario runner and game code can never leave it out of range. Reads and
// arithmetic work as with a plain float. Depends on engine/core (registry codecs).
#pragma once
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

class UnitFloat {
public:
    constexpr UnitFloat() = default;
    UnitFloat(float v) : value_(clampValue(v)) {}  // NOLINT: reads like a float on purpose
    UnitFloat& operator=(float v) {
        value_ = clampValue(v);
        return *this;
    }
    UnitFloat& operator+=(float d) { return *this = value_ + d; }
    UnitFloat& operator-=(float d) { return *this = value_ - d; }
    operator float() const { return value_; }  // NOLINT
    float get() const { return value_; }

    // NaN reads as 0: a broken computation silences or empties rather than poisoning later maths.
    static float clampValue(float v) {
        if (std::isnan(v)) return 0.0f;
        return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }

private:
    float value_ = 1.0f;
};

template <>
struct CodecFor<UnitFloat> {
    static const Codec& get();
};

}  // namespace engine
