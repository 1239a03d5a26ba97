// Clocks and the frame: game time = frame time x time scale, unscaled time, fixed steps of 0.02 s
// for the game time accumulated, the fixed order of one frame, and the device's local date-time
// with its "YYYY-MM-DD HH:MM:SS" text form (round trips, unreadable texts, moving and pinning).
// Depends on engine/core, engine/time and engine/prefs (the end-of-frame commit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/routine/routine.h"
#include "engine/time/time.h"
#include "tests/temp_dir.h"

namespace {

using engine::DeviceClock;
using engine::Engine;
using engine::GameObject;
using Lines = std::vector<std::string>;

// Shared by the probes and by the hooks of the frame order test, so the order of its lines is the
// order of the calls.
Lines gLog;
void note(const std::string& s) { gLog.push_back(s); }

// Writes each engine callback into the shared log. OnDisable and OnDestroy carry the object's
// name, because the order test has to tell which of two objects went first. The other lines have
// no name, so two probes give two equal lines.
class TimeProbe : public engine::Behaviour {
public:
    int fixedCalls = 0;
    std::vector<float> fixedDeltas;
    // Runs after "Update" has been logged, so whatever it sets off shows up later in the log.
    // Empty means no extra work.
    std::function<void()> onUpdate;
    void Start() override { note("Start"); }
    void FixedUpdate() override {
        ++fixedCalls;
        // Read during the step: here deltaTime has to be the step length, not the length of the
        // frame.
        fixedDeltas.push_back(engine::Time::deltaTime());
        note("FixedUpdate");
    }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note(name() + ".OnDisable"); }
    void OnDestroy() override { note(name() + ".OnDestroy"); }
    // The note comes after the wait, so it marks when the routine is resumed, not when it is
    // started.
    engine::Routine NextFrameNote() {
        co_await engine::nextFrame();
        note("Routine");
    }
};

class Time : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    void TearDown() override { gLog.clear(); }
};

TEST_F(Time, GameTimeIsFrameTimeTimesTheScaleUnscaledTimeIsFrameTime) {
    // The clocks are read through static calls, yet a new engine is expected to show frame 0 and
    // time 0.
    Engine e;
    using T = engine::Time;
    EXPECT_EQ(T::frameCount(), 0);
    EXPECT_DOUBLE_EQ(T::timeAsDouble(), 0);
    // Frame times here are powers of two, so the sums are exact in binary.
    e.frame(0.25);
    EXPECT_EQ(T::frameCount(), 1);
    EXPECT_DOUBLE_EQ(T::timeAsDouble(), 0.25);
    EXPECT_FLOAT_EQ(T::deltaTime(), 0.25f);
    T::setTimeScale(0.5f);
    EXPECT_FLOAT_EQ(T::timeScale(), 0.5f);
    e.frame(0.25);
    // 0.25 from the first frame plus 0.25 x 0.5 from this one.
    EXPECT_DOUBLE_EQ(T::timeAsDouble(), 0.375);
    EXPECT_FLOAT_EQ(T::deltaTime(), 0.125f);
    EXPECT_FLOAT_EQ(T::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(T::unscaledTimeAsDouble(), 0.5);
    T::setTimeScale(0);
    // Ten frames add 2.5 s to the unscaled 0.5 s and bring the frame count from 2 to 12.
    for (int i = 0; i < 10; ++i) e.frame(0.25);
    EXPECT_DOUBLE_EQ(T::timeAsDouble(), 0.375) << "game time stands still at time scale 0";
    EXPECT_FLOAT_EQ(T::deltaTime(), 0);
    EXPECT_DOUBLE_EQ(T::unscaledTimeAsDouble(), 3.0);
    EXPECT_EQ(T::frameCount(), 12);
    T::setTimeScale(2);
    e.frame(0.125);
    // 0.375 plus 0.125 x 2.
    EXPECT_DOUBLE_EQ(T::timeAsDouble(), 0.625);
    // A scale below zero (or not a number) is refused and the old one kept.
    T::setTimeScale(-1);
    // Comparisons with NaN are false, so a plain "below zero" test would let it through.
    T::setTimeScale(NAN);
    EXPECT_FLOAT_EQ(T::timeScale(), 2);
    // The step length is not scaled: it stays 0.02 s although the time scale is 2.
    EXPECT_FLOAT_EQ(T::fixedDeltaTime(), 0.02f);
}

TEST_F(Time, FixedStepsOf20msCoverTheGameTimeAccumulated) {
    struct Case {
        int fps;
        float scale;
        // One second of frames gives scale / 0.02 steps: 0.5 gives 25, 2 gives 100, 0 gives none.
        int expected;  // FixedUpdate calls over one second of frames
    };
    const Case cases[] = {{60, 1, 50}, {30, 1, 50}, {50, 1, 50}, {144, 1, 50}, {10, 1, 50},
                          {60, 0.5f, 25}, {30, 2, 100}, {60, 0, 0}, {30, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps, time scale " + std::to_string(c.scale));
        // A new engine for each case, so no leftover part of a step carries over from the case
        // before.
        Engine e;
        int hookSteps = 0;
        e.addHook(engine::Phase::FixedStep, "count", [&] { ++hookSteps; });
        auto* p = e.createObject("A")->addComponent<TimeProbe>();
        engine::Time::setTimeScale(c.scale);
        // 1/60 and 1/30 have no exact binary form, so their sum may miss one second by a hair and
        // the last step must still run. At 10 fps each frame has to run five steps; at 144 fps a
        // frame lasts about 0.007 s, so many frames run none.
        for (int i = 0; i < c.fps; ++i) e.frame(1.0 / c.fps);
        EXPECT_EQ(p->fixedCalls, c.expected);
        EXPECT_EQ(hookSteps, c.expected) << "the physics hook runs once per step too";
        for (float d : p->fixedDeltas) EXPECT_FLOAT_EQ(d, 0.02f) << "deltaTime inside FixedUpdate is the step";
        EXPECT_NEAR(engine::Time::fixedTime(), 0.02 * c.expected, 1e-4);
    }
}

TEST_F(Time, OneFrameRunsItsPartsInTheFixedOrder) {
    // Declared before the engine and so destroyed after it: the directory outlives the prefs
    // opened in it.
    zvtest::TempDir dir("zv_frame_order");
    Engine e;
    ASSERT_TRUE(e.prefs().open(dir.path()));
    // Each hook keeps its own string copy of the label and logs it when its phase runs.
    for (auto [phase, label] : {std::pair{engine::Phase::Input, "Input"}, std::pair{engine::Phase::FixedStep, "FixedStep"},
                                std::pair{engine::Phase::Tweens, "Tweens"}, std::pair{engine::Phase::Render, "Render"},
                                std::pair{engine::Phase::SceneUnload, "SceneUnload"},
                                std::pair{engine::Phase::SceneLoaded, "SceneLoaded"}})
        e.addHook(phase, label, [l = std::string(label)] { note(l); });
    // Update writes a pref in this frame, so the text shows whether the commit comes before or
    // after this hook.
    e.addHook(engine::Phase::EndOfFrame, "EndOfFrame",
              [&e] { note(e.prefs().dirty() ? "EndOfFrame(uncommitted)" : "EndOfFrame(committed)"); });
    // Accepts the scene without building objects, so the switch adds no lines of its own beyond
    // teardown and the two scene phases.
    e.setSceneLoader([](Engine&, const std::string&) { return true; });

    GameObject* a = e.createObject("A");
    auto* p = a->addComponent<TimeProbe>();
    GameObject* victim = e.createObject("V");
    victim->addComponent<TimeProbe>();
    // A zero delay still waits for the frame: the call is expected after both Updates, not here.
    p->invoke(0.0f, [] { note("Invoke"); });
    p->startRoutine(p->NextFrameNote(), "NextFrameNote");
    // Three requests made in the middle of the frame. The log shows that each takes effect later:
    // V is torn down after Render, the scene changes after that, and the pref is committed after
    // the EndOfFrame hook.
    p->onUpdate = [&e, victim] {
        engine::Destroy(victim);
        e.loadScene("Next");
        e.prefs().setInt("frame.order", 1);
    };
    // Drops whatever was logged while setting up, so that the comparison covers one frame.
    gLog.clear();

    e.frame(0.02);  // exactly one fixed step
    // V is destroyed in A's Update but still gets its LateUpdate, hence two of those lines. A goes
    // with its scene, between SceneUnload and SceneLoaded.
    const Lines expected = {"Input",       "Start",       "Start",      "FixedUpdate", "FixedUpdate",
                            "FixedStep",   "Update",      "Update",     "Invoke",      "Routine",
                            "Tweens",      "LateUpdate",  "LateUpdate", "Render",      "V.OnDisable",
                            "V.OnDestroy", "SceneUnload", "A.OnDisable", "A.OnDestroy", "SceneLoaded",
                            "EndOfFrame(uncommitted)"};
    EXPECT_EQ(gLog, expected);
    EXPECT_FALSE(e.prefs().dirty()) << "prefs are committed last, at the end of the frame";
    e.prefs().close();
}

// ---- device clock -------------------------------------------------------------------------------

class TimeDeviceClock : public ::testing::Test {
protected:
    // TZ belongs to the whole process and the device clock is static, so both would leak into
    // other tests. The old zone is kept here and put back in TearDown.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        DeviceClock::reset();
    }
    void TearDown() override {
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        // The C library may keep using the old zone until tzset reads the variable again.
        tzset();
        DeviceClock::setSystemSource(nullptr);
        DeviceClock::reset();
    }
    static void zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    // Empty when TZ was not set at all, which is not the same as set to an empty text.
    std::optional<std::string> saved_;
};

struct Moment {
    const char* text;
    std::int64_t epoch;
};

TEST_F(TimeDeviceClock, FormatAndParseRoundTripInUtc) {
    zone("UTC");
    // Covers the epoch, a year's end, the leap day of a century year and 2^31, one more than a
    // signed 32-bit count can hold.
    const Moment moments[] = {{"1970-01-01 00:00:00", 0},
                              {"1999-12-31 23:59:59", 946684799},
                              {"2000-02-29 23:59:59", 951868799},
                              {"2024-12-31 12:00:00", 1735646400},
                              {"2038-01-19 03:14:08", 2147483648LL}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(DeviceClock::format(m.epoch), m.text);
        // Not 0, because 0 is the right answer for the first moment and an untouched value would
        // pass.
        std::int64_t back = -1;
        ASSERT_TRUE(DeviceClock::parse(m.text, back));
        EXPECT_EQ(back, m.epoch);
    }
}

TEST_F(TimeDeviceClock, TextIsLocalTimeInAnotherZone) {
    // In this POSIX notation the sign is reversed: -1 means one hour ahead of UTC. Summer time
    // runs from the last Sunday of March to the last Sunday of October, so epoch 0 reads 01:00 and
    // a July midnight in UTC reads 02:00.
    zone("CET-1CEST,M3.5.0,M10.5.0/3");  // UTC+1, summer UTC+2; needs no zone files
    const Moment moments[] = {{"1970-01-01 01:00:00", 0},
                              {"2024-07-01 02:00:00", 1719792000},
                              {"2024-12-31 13:00:00", 1735646400}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.text);
        EXPECT_EQ(DeviceClock::format(m.epoch), m.text);
        std::int64_t back = -1;
        ASSERT_TRUE(DeviceClock::parse(m.text, back));
        EXPECT_EQ(back, m.epoch);
    }
    // Every hour of a year survives the round trip (the repeated autumn hour aside).
    for (std::int64_t t = 1704067200; t < 1735689600; t += 3600) {
        // The loop covers 2024 hour by hour, 366 x 24 = 8784 texts.
        std::string text = DeviceClock::format(t);
        std::int64_t back = 0;
        ASSERT_TRUE(DeviceClock::parse(text, back)) << text;
        // On 27 October 2024, 00:00 and 01:00 UTC both read 02:00:00. Reading that text must give
        // the first: for the second hour it is then 3600 s too small, which is accepted, while the
        // later reading would be 3600 s too large for the first hour and fail.
        if (back != t) {
            EXPECT_EQ(back, t - 3600) << text << " may only be read as the earlier of two hours";
        }
    }
}

TEST_F(TimeDeviceClock, UnreadableTextIsReportedAndLeavesTheValueAlone) {
    zone("UTC");
    // Several entries have the full 19 characters but a shifted or signed field, so checking
    // length alone, or using a number reader that takes blanks and signs, is not enough.
    const char* bad[] = {
        "",
        "2024-01-01",
        "2024-01-01 00:00",
        "2024/01/01 00:00:00",
        "2024-01-01T00:00:00",
        "2024-01-01 00-00-00",
        "2024-01-01  00:00:0",
        "2024-13-01 00:00:00",
        "2024-00-10 00:00:00",
        "2024-02-30 00:00:00",
        "2023-02-29 00:00:00",
        "2024-04-31 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-01 24:00:00",
        "2024-01-01 23:60:00",
        "2024-01-01 23:59:60",
        "2024-01-01 00:00:00x",
        "2024-01-01 00:00:00 ",
        " 2024-01-01 00:00:00",
        "+024-01-01 00:00:00",
        "2024-1-01 00:00:00 ",
        "0000-01-01 00:00:00",
        "abcd-ef-gh ij:kl:mn",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        // A value no entry could leave by chance, to show that a failed parse does not write its
        // output.
        std::int64_t value = 12345;
        EXPECT_FALSE(DeviceClock::parse(text, value));
        EXPECT_EQ(value, 12345);
    }
    std::int64_t leap = 0;
    EXPECT_TRUE(DeviceClock::parse("2024-02-29 00:00:00", leap)) << "a real leap day reads";
    EXPECT_TRUE(DeviceClock::parse("2000-02-29 00:00:00", leap));
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has
    // one.
    EXPECT_FALSE(DeviceClock::parse("1900-02-29 00:00:00", leap));
}

// The system side of the clock, moved by hand.
std::int64_t gSystemNow = 0;
// Reads the global at each call, so the test can move system time between two checks.
std::int64_t systemNow() { return gSystemNow; }

TEST_F(TimeDeviceClock, AdvanceAndPinMoveTheDeviceClock) {
    zone("UTC");
    gSystemNow = 1700000000;
    DeviceClock::setSystemSource(systemNow);
    DeviceClock::pin(1719792000);
    EXPECT_EQ(DeviceClock::now(), 1719792000);
    EXPECT_EQ(DeviceClock::nowText(), "2024-07-01 00:00:00");
    EXPECT_TRUE(DeviceClock::advance(90));
    EXPECT_EQ(DeviceClock::now(), 1719792090);
    EXPECT_TRUE(DeviceClock::advance(-2 * 86400));
    // 90 s forward gives 00:01:30 on 1 July; two days back keeps that time on 29 June.
    EXPECT_EQ(DeviceClock::nowText(), "2024-06-29 00:01:30");
    gSystemNow += 3600;  // a pinned clock does not tick
    EXPECT_EQ(DeviceClock::now(), 1719792090 - 2 * 86400);
    DeviceClock::pin(0);
    EXPECT_EQ(DeviceClock::now(), 0) << "pinning again drops the earlier moves";

    // Drops the pin and the offset but keeps the installed source: now() follows gSystemNow again,
    // not the real clock.
    DeviceClock::reset();
    EXPECT_EQ(DeviceClock::now(), gSystemNow);
    EXPECT_TRUE(DeviceClock::advance(3600));
    gSystemNow += 5;
    EXPECT_EQ(DeviceClock::now(), gSystemNow + 3600) << "an unpinned clock ticks with the system and keeps its offset";

    // Moves that would leave the years 1 to 9999 (or overflow) are refused and change nothing.
    for (std::int64_t move : {std::int64_t{300} * 365 * 86400 * 30, -std::int64_t{3000} * 366 * 86400,
                              std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        // The first two moves go about 9000 years forward and 3000 back. The last two are the ends
        // of the 64-bit range, where a sum or a negation can overflow, so the check must not rely
        // on the wrapped result.
        SCOPED_TRACE(move);
        EXPECT_FALSE(DeviceClock::advance(move));
        EXPECT_EQ(DeviceClock::now(), gSystemNow + 3600);
    }
    DeviceClock::pin(253402300799 - 10);  // 9999-12-31 23:59:49
    // Lands on the last second allowed, so the limit itself is accepted and one second more is
    // refused.
    EXPECT_TRUE(DeviceClock::advance(10));
    EXPECT_EQ(DeviceClock::nowText(), "9999-12-31 23:59:59");
    EXPECT_FALSE(DeviceClock::advance(1));

    // A null source means the real system clock. The reset is needed as well, since the clock is
    // still pinned near the year 9999.
    DeviceClock::setSystemSource(nullptr);
    DeviceClock::reset();
    const std::int64_t system = static_cast<std::int64_t>(std::time(nullptr));
    // The two readings are taken one after the other and may fall in different seconds.
    EXPECT_NEAR(static_cast<double>(DeviceClock::now()), static_cast<double>(system), 2.0) << "the system clock again";
}

}  // namespace
