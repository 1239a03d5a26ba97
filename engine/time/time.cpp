// Time scale guard and the device clock's text form.
#include "engine/time/time.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/platform/log.h"

namespace engine {

void Time::setTimeScale(float scale) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too;
    // infinity needs the second test. The old scale stays in force.
    if (!(scale >= 0) || !std::isfinite(scale)) {
        Log::warn("time scale " + std::to_string(scale) + " refused; it must be 0 or more");
        return;
    }
    s().timeScale = scale;
}

double Time::delaySeconds(float seconds) {
    if (!std::isfinite(seconds)) return seconds;
    // The shortest text that reads back as this float is the value that was written.
    char buf[32];
    // For 0.1f the buffer holds "0.1", which reads back as the double nearest 0.1. If the
    // conversion fails, d keeps the plain widened value.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    double d = seconds;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

namespace {
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC: the years the text form can show.
constexpr std::int64_t kFirstSecond = -62135596800;
constexpr std::int64_t kLastSecond = 253402300799;
}  // namespace

std::int64_t DeviceClock::now() {
    // A pin wins over an installed source, and the offset counts in every case, so advance() also
    // moves a pinned clock.
    if (pinned_) return pinnedAt_ + offset_;
    if (source_) return source_() + offset_;
    auto t = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(t).count() + offset_;
}

bool DeviceClock::advance(std::int64_t seconds) {
    const std::int64_t reading = now();  // within the years unless pinned outside them
    std::int64_t moved = 0;
    // The sum is tested for overflow before the range, and nothing has changed yet when the move
    // is refused.
    if (__builtin_add_overflow(reading, seconds, &moved) || moved < kFirstSecond || moved > kLastSecond) {
        Log::warn("device clock: a move of " + std::to_string(seconds) + " s refused; the date would leave the years 1 to 9999");
        return false;
    }
    offset_ += seconds;
    return true;
}

void DeviceClock::setSystemSource(std::int64_t (*source)()) { source_ = source; }

void DeviceClock::pin(std::int64_t epochSeconds) {
    pinned_ = true;
    pinnedAt_ = epochSeconds;
    // Earlier moves are dropped so that the next reading is exactly epochSeconds.
    offset_ = 0;
}

void DeviceClock::reset() {
    // source_ is left alone: once unpinned, readings come from it again if one is installed.
    pinned_ = false;
    offset_ = 0;
}

std::string DeviceClock::format(std::int64_t epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return "1970-01-01 00:00:00";
    char buf[64];  // roomy: the compiler cannot bound tm's fields
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool DeviceClock::parse(std::string_view text, std::int64_t& epochSeconds) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (text.size() != 19) return false;
    // Each 'd' stands for a digit; other characters must match exactly. This lets num() below
    // convert without checks.
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (std::size_t i = 0; i < 19; ++i) {
        char p = pattern[i], c = text[i];
        if (p == 'd' ? (c < '0' || c > '9') : c != p) return false;
    }
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v * 10 + (text[at + i] - '0');
        return v;
    };
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
    if (y < 1 || mo < 1 || mo > 12 || h > 23 || mi > 59 || s > 59 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February 2024 gives 28 + 1 = 29; 1900 is no leap year but 2000 is.
    int maxDay = days[mo - 1] + (mo == 2 && leap ? 1 : 0);
    if (d > maxDay) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value makes mktime work out whether daylight saving applies on that local date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    // mktime reports failure as -1, but -1 is also a real moment, one second before the epoch.
    // Local time puts that moment in 1969 or 1970 depending on the zone, so only in those years is
    // -1 accepted.
    if (t == static_cast<std::time_t>(-1) && !(y == 1969 || y == 1970)) return false;
    epochSeconds = static_cast<std::int64_t>(t);
    return true;
}

}  // namespace engine
