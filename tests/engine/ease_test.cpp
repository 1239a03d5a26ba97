// Ease curves: exact ends for every curve, reference values of the standard formulas, the
// overshooting curves, names and the linear fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tween/ease.h"

namespace {

using engine::EaseType;
using engine::ease;

// Calls ease(type, from, to, t) with many inputs and compares the results with fixed numbers, so a
// changed curve shows up as a wrong value. Curves are picked by plain number in the loops up to
// EaseTypeCount and by EaseType in the tables. The two ends are compared exactly, points in
// between within a tolerance, because only the ends can be free of rounding for all the curves.
// The tests share no state, so they can run in any order.
TEST(Ease, EveryCurveStartsAndEndsExactly) {
    // Reversed, very wide and zero-length spans are here because from + (to - from) * f may miss
    // the end value by a rounding step.
    const std::pair<float, float> spans[] = {{0.0f, 1.0f}, {-3.7f, 12.25f}, {5.0f, -2.0f},
                                             {1e-4f, 1e4f}, {7.0f, 7.0f}};
    for (int type = 0; type < engine::EaseTypeCount; ++type) {
        for (const auto& [from, to] : spans) {
            SCOPED_TRACE(std::string(engine::easeTypeName(type)) + " " + std::to_string(from) +
                         " -> " + std::to_string(to));
            // A raw formula may miss its end: easeInExpo as 2^(10(t - 1)) gives 1/1024 at t = 0,
            // not 0, so the ends need handling of their own.
            EXPECT_EQ(ease(type, from, to, 0.0f), from);
            EXPECT_EQ(ease(type, from, to, 1.0f), to);
            // Progress outside 0..1 is held at the ends.
            EXPECT_EQ(ease(type, from, to, -0.5f), from);
            EXPECT_EQ(ease(type, from, to, 1.5f), to);
            // NaN makes both t < 0 and t > 1 false, so a clamp built from those two tests alone
            // would let it through.
            EXPECT_EQ(ease(type, from, to, NAN), from);
        }
    }
}

struct Reference {
    EaseType type;
    float t;
    // Can lie outside 0..1, such as -0.25 for easeInElastic at 0.9.
    double fraction;  // covered part of the way, from the standard formula
};

TEST(Ease, InteriorPointsMatchTheStandardFormulas) {
    // The bounce formula has four pieces, split at 1/2.75, 2/2.75 and 2.5/2.75, and the
    // easeOutBounce rows hit one each: 0.2 gives 7.5625 * 0.04 = 0.3025. An in curve mirrors its
    // out curve, so easeInBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Reference refs[] = {
        {EaseType::easeInQuad, 0.5f, 0.25},
        {EaseType::easeOutQuad, 0.5f, 0.75},
        {EaseType::easeInOutQuad, 0.25f, 0.125},
        {EaseType::easeInOutQuad, 0.75f, 0.875},
        {EaseType::easeInCubic, 0.5f, 0.125},
        {EaseType::easeOutCubic, 0.5f, 0.875},
        {EaseType::easeInOutCubic, 0.25f, 0.0625},
        {EaseType::easeInOutCubic, 0.75f, 0.9375},
        {EaseType::easeInQuart, 0.5f, 0.0625},
        {EaseType::easeOutQuart, 0.5f, 0.9375},
        {EaseType::easeInOutQuart, 0.25f, 0.03125},
        {EaseType::easeInOutQuart, 0.75f, 0.96875},
        {EaseType::easeInQuint, 0.5f, 0.03125},
        {EaseType::easeOutQuint, 0.5f, 0.96875},
        {EaseType::easeInOutQuint, 0.25f, 0.015625},
        {EaseType::easeInOutQuint, 0.75f, 0.984375},
        {EaseType::easeInSine, 0.5f, 1.0 - std::sqrt(0.5)},
        {EaseType::easeOutSine, 0.5f, std::sqrt(0.5)},
        {EaseType::easeInOutSine, 0.25f, 0.5 * (1.0 - std::sqrt(0.5))},
        {EaseType::easeInExpo, 0.5f, 1.0 / 32.0},
        {EaseType::easeOutExpo, 0.5f, 1.0 - 1.0 / 32.0},
        {EaseType::easeInOutExpo, 0.25f, 1.0 / 64.0},
        {EaseType::easeInOutExpo, 0.75f, 1.0 - 1.0 / 64.0},
        {EaseType::easeInCirc, 0.5f, 1.0 - std::sqrt(0.75)},
        {EaseType::easeOutCirc, 0.5f, std::sqrt(0.75)},
        {EaseType::easeInOutCirc, 0.25f, 0.5 * (1.0 - std::sqrt(0.75))},
        {EaseType::easeInOutCirc, 0.75f, 0.5 * (1.0 + std::sqrt(0.75))},
        {EaseType::linear, 0.3f, 0.3},
        {EaseType::spring, 0.25f, 0.66333670901566},
        {EaseType::spring, 0.5f, 1.0510158018655051},
        {EaseType::spring, 0.8f, 0.9723576306612717},
        {EaseType::easeOutBounce, 0.2f, 0.3025},
        {EaseType::easeOutBounce, 0.5f, 0.765625},
        {EaseType::easeOutBounce, 0.8f, 0.94},
        {EaseType::easeOutBounce, 0.95f, 0.98453125},
        {EaseType::easeInBounce, 0.5f, 0.234375},
        {EaseType::easeInOutBounce, 0.25f, 0.1171875},
        {EaseType::easeInOutBounce, 0.75f, 0.8828125},
        {EaseType::easeInBack, 0.5f, -0.0876975},
        {EaseType::easeOutBack, 0.5f, 1.0876975},
        {EaseType::easeInOutBack, 0.25f, -0.09968184375},
        {EaseType::easeInOutBack, 0.75f, 1.09968184375},
        {EaseType::easeInElastic, 0.5f, -0.015625},
        {EaseType::easeInElastic, 0.9f, -0.25},
        {EaseType::easeOutElastic, 0.1f, 1.25},
        {EaseType::easeOutElastic, 0.5f, 1.015625},
        {EaseType::easeInOutElastic, 0.25f, 0.011969444423734025},
        {EaseType::easeInOutElastic, 0.6f, 1.1174615775982386},
    };
    for (const auto& r : refs) {
        SCOPED_TRACE(std::string(engine::easeTypeName(static_cast<int>(r.type))) + " at " +
                     std::to_string(r.t));
        // An overshoot must carry over to the second span too: 1.25 for easeOutElastic at 0.1
        // becomes 10 - 5 = 5 there, past the end at 6.
        EXPECT_NEAR(ease(r.type, 0.0f, 1.0f, r.t), r.fraction, 1e-5);
        // The fraction scales to any span, reversed ones included.
        EXPECT_NEAR(ease(r.type, 10.0f, 6.0f, r.t), 10.0 - 4.0 * r.fraction, 1e-4);
    }
}

TEST(Ease, OvershootingCurvesLeaveTheSpanAndBounceStaysInside) {
    // Samples t from 0.001 to 0.999. Both results start at the span's ends, so lo is at most 0 and
    // hi at least 1, and they move only when a curve leaves the span.
    auto extremes = [](EaseType type) {
        float lo = 0.0f, hi = 1.0f;
        for (int i = 1; i < 1000; ++i) {
            const float v = ease(type, 0.0f, 1.0f, static_cast<float>(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    EXPECT_GT(extremes(EaseType::easeOutBack).second, 1.05f);
    EXPECT_LT(extremes(EaseType::easeInBack).first, -0.05f);
    // At t = 0.15 the curve is at 1 + 2^-1.5, about 1.354, so the sampling clears 1.3;
    // easeInElastic mirrors this at 0.85.
    EXPECT_GT(extremes(EaseType::easeOutElastic).second, 1.3f);
    EXPECT_LT(extremes(EaseType::easeInElastic).first, -0.3f);
    EXPECT_GT(extremes(EaseType::spring).second, 1.05f);
    for (EaseType type : {EaseType::easeInBounce, EaseType::easeOutBounce,
                          EaseType::easeInOutBounce, EaseType::easeInOutSine}) {
        const auto [lo, hi] = extremes(type);
        EXPECT_GE(lo, 0.0f);
        EXPECT_LE(hi, 1.0f);
    }
}

TEST(Ease, UnknownNumberIsLinear) {
    // One below the first number, the first past the last curve (easeInOutElastic is 31), and one
    // far beyond.
    for (int type : {-1, 32, 99}) {
        EXPECT_FLOAT_EQ(ease(type, 2.0f, 4.0f, 0.25f), 2.5f);
        EXPECT_FLOAT_EQ(ease(type, 2.0f, 4.0f, 0.9f), 3.8f);
    }
}

TEST(Ease, NamesMapToTheirNumbers) {
    for (int type = 0; type < engine::EaseTypeCount; ++type) {
        int out = -1;
        ASSERT_TRUE(engine::easeTypeFromName(engine::easeTypeName(type), out)) << type;
        EXPECT_EQ(out, type);
    }
    // The round trip above would still pass if the curves were renumbered; these fixed numbers
    // would not. Two names may share a number, as bounce and easeOutBounce do.
    const std::pair<const char*, int> named[] = {
        {"easeInQuad", 0}, {"easeOutSine", 13}, {"easeInCirc", 18}, {"linear", 21},
        {"spring", 22},    {"bounce", 24},      {"easeOutBounce", 24}, {"easeOutBack", 27},
        {"easeInOutElastic", 31}};
    for (const auto& [name, number] : named) {
        int out = -1;
        EXPECT_TRUE(engine::easeTypeFromName(name, out)) << name;
        EXPECT_EQ(out, number) << name;
    }
    // A failed lookup must leave the output alone, so 7 has to survive all three calls. The first
    // name differs from a real one only in the case of its first letter.
    int out = 7;
    EXPECT_FALSE(engine::easeTypeFromName("EaseOutBack", out));
    EXPECT_FALSE(engine::easeTypeFromName("", out));
    EXPECT_FALSE(engine::easeTypeFromName("punch", out));
    EXPECT_EQ(out, 7);
    EXPECT_EQ(engine::easeTypeName(32), "");
}

}  // namespace
