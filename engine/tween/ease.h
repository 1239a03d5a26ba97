// Numbered ease curves of the tween layer (the usual Penner set plus spring and linear).
// Scene data and game code pass curves by number or by name, so the numbering is fixed.
// Depends on the standard library only.
#pragma once
#include <string_view>

namespace engine {

// One family a line: in, out, in-out.
enum class EaseType : int {
    easeInQuad = 0, easeOutQuad = 1, easeInOutQuad = 2,
    easeInCubic = 3, easeOutCubic = 4, easeInOutCubic = 5,
    easeInQuart = 6, easeOutQuart = 7, easeInOutQuart = 8,
    easeInQuint = 9, easeOutQuint = 10, easeInOutQuint = 11,
    easeInSine = 12, easeOutSine = 13, easeInOutSine = 14,
    easeInExpo = 15, easeOutExpo = 16, easeInOutExpo = 17,
    easeInCirc = 18, easeOutCirc = 19, easeInOutCirc = 20,
    linear = 21, spring = 22,
    easeInBounce = 23, easeOutBounce = 24, easeInOutBounce = 25,
    easeInBack = 26, easeOutBack = 27, easeInOutBack = 28,
    easeInElastic = 29, easeOutElastic = 30, easeInOutElastic = 31,
};

inline constexpr int EaseTypeCount = 32;

// Value of curve `type` between start and end at progress t (clamped to 0..1). Exactly `start`
// at t = 0 and exactly `end` at t = 1 for every curve; an unknown number is linear.
float ease(int type, float start, float end, float t);
inline float ease(EaseType type, float start, float end, float t) {
    return ease(static_cast<int>(type), start, end, t);
}

// Curve by its name ("easeOutBack", "linear", "spring"; "bounce" is easeOutBounce).
bool easeTypeFromName(std::string_view name, int& out);
// The name of a curve number, or "" when unknown.
std::string_view easeTypeName(int type);

}  // namespace engine
