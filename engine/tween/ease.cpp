// Ease curves as functions of progress 0..1 giving the covered fraction of the way (which may
// leave 0..1 for back, elastic and spring). The ends are snapped so a tween lands exactly on its
// target whatever rounding the curve does.
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

using std::numbers::pi;

// Sets how far the back curves swing past their ends: with this value easeInBack dips to about
// -0.1 near t = 0.42.
constexpr double BackOvershoot = 1.70158;
constexpr double ElasticPeriod = 0.3;

// Four arcs of one parabola, each shifted so that neighbours meet at 1. The second has its low
// point 0.75 at t = 1.5/2.75, and half a unit of 1/2.75 to either side it has gained 7.5625 *
// (0.5/2.75)^2 = 0.25, which brings it back to 1.
double outBounce(double t) {
    constexpr double k = 7.5625;
    if (t < 1.0 / 2.75) return k * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

double inBounce(double t) { return 1.0 - outBounce(1.0 - t); }

// The quarter-period shift makes the wave -1 at u = 0. The elastic curves rely on this to reach
// their end or, for the in-out one, to join at the middle.
double elasticWave(double u, double period) {
    const double s = period / 4.0;
    return std::sin((u - s) * (2.0 * pi) / period);
}

// Expects t strictly between 0 and 1, as ease() passes it. Some curves miss their ends slightly,
// and the roots and the fractional power would give NaN for t above 1.
double fraction(int type, double t) {
    const double u = t - 1.0;   // progress measured from the end
    const double t2 = 2.0 * t;  // progress within each half of the in-out curves
    switch (static_cast<EaseType>(type)) {
        case EaseType::easeInQuad: return t * t;
        case EaseType::easeOutQuad: return -t * (t - 2.0);
        case EaseType::easeInOutQuad:
            if (t2 < 1.0) return 0.5 * t2 * t2;
            // Both halves meet at 0.5 when t2 is 1. At t = 0.75, t2 is 1.5 and this gives -0.5 *
            // (0.5 * -1.5 - 1) = 0.875.
            return -0.5 * ((t2 - 1.0) * (t2 - 3.0) - 1.0);
        case EaseType::easeInCubic: return t * t * t;
        case EaseType::easeOutCubic: return u * u * u + 1.0;
        case EaseType::easeInOutCubic:
            if (t2 < 1.0) return 0.5 * t2 * t2 * t2;
            return 0.5 * (std::pow(t2 - 2.0, 3) + 2.0);
        case EaseType::easeInQuart: return std::pow(t, 4);
        case EaseType::easeOutQuart: return 1.0 - std::pow(u, 4);
        case EaseType::easeInOutQuart:
            if (t2 < 1.0) return 0.5 * std::pow(t2, 4);
            return -0.5 * (std::pow(t2 - 2.0, 4) - 2.0);
        case EaseType::easeInQuint: return std::pow(t, 5);
        case EaseType::easeOutQuint: return std::pow(u, 5) + 1.0;
        case EaseType::easeInOutQuint:
            if (t2 < 1.0) return 0.5 * std::pow(t2, 5);
            return 0.5 * (std::pow(t2 - 2.0, 5) + 2.0);
        case EaseType::easeInSine: return 1.0 - std::cos(t * pi / 2.0);
        case EaseType::easeOutSine: return std::sin(t * pi / 2.0);
        case EaseType::easeInOutSine: return -0.5 * (std::cos(pi * t) - 1.0);
        // At t = 0 this would be 2^-10, about 0.001, not 0; ease() returns the start there without
        // calling it.
        case EaseType::easeInExpo: return std::pow(2.0, 10.0 * u);
        case EaseType::easeOutExpo: return 1.0 - std::pow(2.0, -10.0 * t);
        case EaseType::easeInOutExpo:
            if (t2 < 1.0) return 0.5 * std::pow(2.0, 10.0 * (t2 - 1.0));
            return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t2 - 1.0)));
        case EaseType::easeInCirc: return 1.0 - std::sqrt(1.0 - t * t);
        case EaseType::easeOutCirc: return std::sqrt(1.0 - u * u);
        case EaseType::easeInOutCirc:
            if (t2 < 1.0) return -0.5 * (std::sqrt(1.0 - t2 * t2) - 1.0);
            return 0.5 * (std::sqrt(1.0 - (t2 - 2.0) * (t2 - 2.0)) + 1.0);
        case EaseType::linear: return t;
        case EaseType::spring:
            // The swing of the sine dies away with the power of 1 - t while the added t takes
            // over, so the product comes to 1 at t = 1.
            return (std::sin(t * pi * (0.2 + 2.5 * t * t * t)) * std::pow(1.0 - t, 2.2) + t) *
                   (1.0 + 1.2 * (1.0 - t));
        case EaseType::easeInBounce: return inBounce(t);
        case EaseType::easeOutBounce: return outBounce(t);
        case EaseType::easeInOutBounce:
            // Each half runs a whole bounce curve at half height. At t = 0.25, inBounce(0.5) is 1
            // - 0.765625 = 0.234375, so the result is about 0.117.
            if (t < 0.5) return 0.5 * inBounce(t2);
            return 0.5 * outBounce(t2 - 1.0) + 0.5;
        case EaseType::easeInBack: {
            const double s = BackOvershoot;
            return t * t * ((s + 1.0) * t - s);
        }
        case EaseType::easeOutBack: {
            const double s = BackOvershoot;
            // u is negative here. At t = 0.5 this is 0.25 * (2.70158 * -0.5 + 1.70158) + 1, about
            // 1.088, already past the target.
            return u * u * ((s + 1.0) * u + s) + 1.0;
        }
        case EaseType::easeInOutBack: {
            // Each half is drawn at half height, so the larger constant is needed to keep the
            // overshoot near a tenth of the whole way.
            const double s = BackOvershoot * 1.525;
            if (t2 < 1.0) return 0.5 * (t2 * t2 * ((s + 1.0) * t2 - s));
            const double v = t2 - 2.0;
            return 0.5 * (v * v * ((s + 1.0) * v + s) + 2.0);
        }
        case EaseType::easeInElastic:
            return -std::pow(2.0, 10.0 * u) * elasticWave(u, ElasticPeriod);
        case EaseType::easeOutElastic:
            return std::pow(2.0, -10.0 * t) * elasticWave(t, ElasticPeriod) + 1.0;
        case EaseType::easeInOutElastic: {
            const double period = ElasticPeriod * 1.5;
            const double v = t2 - 1.0;
            // v runs from -1 to 1 with the swing largest in the middle. At v = 0 the wave is -1,
            // so both formulas give 0.5 and the halves join.
            if (v < 0.0) return -0.5 * std::pow(2.0, 10.0 * v) * elasticWave(v, period);
            return 0.5 * std::pow(2.0, -10.0 * v) * elasticWave(v, period) + 1.0;
        }
    }
    return t;  // unknown numbers ease linearly
}

// The position in this table is the ease number, for lookups in both directions, so the order must
// follow the EaseType values.
constexpr std::array<std::string_view, EaseTypeCount> Names = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",   "easeOutCubic",
    "easeInOutCubic", "easeInQuart",   "easeOutQuart",     "easeInOutQuart", "easeInQuint",
    "easeOutQuint",  "easeInOutQuint", "easeInSine",       "easeOutSine",   "easeInOutSine",
    "easeInExpo",    "easeOutExpo",    "easeInOutExpo",    "easeInCirc",    "easeOutCirc",
    "easeInOutCirc", "linear",         "spring",           "easeInBounce",  "easeOutBounce",
    "easeInOutBounce", "easeInBack",   "easeOutBack",      "easeInOutBack", "easeInElastic",
    "easeOutElastic", "easeInOutElastic",
};

}  // namespace

float ease(int type, float start, float end, float t) {
    if (!(t > 0.0f)) return start;  // also catches NaN
    if (t >= 1.0f) return end;
    const double v = fraction(type, static_cast<double>(t));
    // The fraction is not clamped: from 0 to 100, easeOutBack at t = 0.5 gives about 108.8.
    return static_cast<float>(static_cast<double>(start) +
                              (static_cast<double>(end) - static_cast<double>(start)) * v);
}

bool easeTypeFromName(std::string_view name, int& out) {
    // An extra name for easeOutBounce; easeTypeName() gives back the table's spelling, not this
    // one.
    if (name == "bounce") {
        out = static_cast<int>(EaseType::easeOutBounce);
        return true;
    }
    // Names must match exactly, case included; when none does, out is left as it was.
    for (int i = 0; i < EaseTypeCount; ++i) {
        if (Names[static_cast<std::size_t>(i)] == name) {
            out = i;
            return true;
        }
    }
    return false;
}

std::string_view easeTypeName(int type) {
    // An unknown number has an empty name, though ease() still accepts it and runs linearly.
    if (type < 0 || type >= EaseTypeCount) return {};
    return Names[static_cast<std::size_t>(type)];
}

}  // namespace engine
