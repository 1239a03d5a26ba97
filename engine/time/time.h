// Clocks: game time (scaled by the global time scale), unscaled time, the fixed step and the frame
// count; and the device's local date-time, which tests and the runner can move (`clock +S`).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct TimeState {
    double time = 0;               // game seconds since start
    double unscaledTime = 0;
    double deltaTime = 0;          // this frame, scaled
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double maximumDeltaTime = 1.0 / 3.0;  // a long hitch is not replayed as many fixed steps
    double accumulator = 0;
    std::int64_t frameCount = 0;
};

// Class-wide view of the running engine's clocks.
class Time {
public:
    static float time() { return static_cast<float>(s().time); }
    static double timeAsDouble() { return s().time; }
    static float deltaTime() { return static_cast<float>(s().deltaTime); }
    static float unscaledTime() { return static_cast<float>(s().unscaledTime); }
    static double unscaledTimeAsDouble() { return s().unscaledTime; }
    static float unscaledDeltaTime() { return static_cast<float>(s().unscaledDeltaTime); }
    static float timeScale() { return static_cast<float>(s().timeScale); }
    static void setTimeScale(float scale);  // negative or NaN is refused with a log line
    static float fixedDeltaTime() { return static_cast<float>(s().fixedDeltaTime); }
    static float fixedTime() { return static_cast<float>(s().fixedTime); }
    static std::int64_t frameCount() { return s().frameCount; }

    // Delays and due times. A float delay widened to double keeps the float's rounding (0.1f is
    // 0.10000000149 s), and game time summed from frame steps runs a hair short (six steps of
    // 1/60 s make 0.09999999999999999 s): either one lands a due time a frame late. So a delay
    // counts as the decimal the float stands for, and a due time is reached within a microsecond.
    static double delaySeconds(float seconds);
    static bool reached(double due, double now) { return due <= now + kDueSlack; }
    static constexpr double kDueSlack = 1e-6;

    static void bind(TimeState* state) { state_ = state; }
    static TimeState& s() { return state_ ? *state_ : fallback_; }

private:
    static inline TimeState* state_ = nullptr;
    static inline TimeState fallback_{};
};

// The device's local date and time, in whole seconds since the epoch. Reads the system clock plus
// an offset; tests may pin it. Text form "YYYY-MM-DD HH:MM:SS" in local time.
class DeviceClock {
public:
    static std::int64_t now();
    // Moves the clock (both directions); false, and the clock stays, when the reading would leave
    // the years 1 to 9999.
    static bool advance(std::int64_t seconds);
    static void pin(std::int64_t epochSeconds);  // freeze at this moment (advance still moves it)
    static void reset();                         // back to the system clock, no offset
    // Where unpinned readings come from, in place of the system clock (tests); null: the system.
    static void setSystemSource(std::int64_t (*source)());

    static std::string format(std::int64_t epochSeconds);
    static std::string nowText() { return format(now()); }
    // False when the text is not a valid date-time of that form; `epochSeconds` is then untouched.
    static bool parse(std::string_view text, std::int64_t& epochSeconds);

private:
    static inline std::int64_t offset_ = 0;
    static inline bool pinned_ = false;
    static inline std::int64_t pinnedAt_ = 0;
    static inline std::int64_t (*source_)() = nullptr;
};

}  // namespace engine
