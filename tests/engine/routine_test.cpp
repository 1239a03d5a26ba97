// Routines: started on a component they run at once to their first wait; every wait lasts at
// least one frame; game-time waits stand still at time scale 0; they end by handle, with their
// object (deactivated or destroyed) and with their own hand. Frames are 0.25 s so game time sums
// exactly; log lines carry the frame they were written in ("R.end@3").
// Depends on engine/core and engine/routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/routine/routine.h"
#include "engine/time/time.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Ref;
using engine::RoutineHandle;
using engine::Time;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitRoutine;
using engine::WaitUntil;
using Lines = std::vector<std::string>;

// A power of two, so repeated sums of it stay exact in binary. The sixty-frames-a-second test
// below steps by 1.0 / 60 instead, where rounding does matter.
constexpr double kDt = 0.25;

// Shared by every coroutine, destructor and callback in these tests. Lines pile up until take() or
// clear() empties it.
Lines gLog;
void note(const std::string& s) { gLog.push_back(s + "@" + std::to_string(Time::frameCount())); }
// The swap leaves gLog empty, so each call returns only the lines written since the last one. The
// exact comparisons in the tests rely on that.
Lines take() {
    Lines out;
    out.swap(gLog);
    return out;
}
// Matches a whole line including its "@frame" suffix, so a negative check rules out that line in
// that one frame only. Tests that must rule out a step in whatever frame compare prefixes instead.
bool has(const Lines& lines, const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); }

// A global so that the captureless lambdas in the case table can read it. They read it when make()
// is called, by which time the current engine has set it.
RoutineHandle gEnded;  // a routine that has run to its end

// Notes the end of the routine's frame: a routine that is ended must have its frame destroyed.
struct Sentinel {
    std::string name;
    // Runs when the coroutine frame goes, whether the body ran to its end or was cut short at a
    // wait. A cleanup line therefore says that the frame is gone, not why.
    ~Sentinel() { note(name + ".cleanup"); }
};

// Both parameters are taken by value, which stores them in the coroutine frame. A reference to the
// temporary string made from "R" would dangle after the first suspension.
template <class Wait>
engine::Routine around(std::string name, Wait wait) {
    note(name + ".begin");
    co_await wait;
    note(name + ".end");
}

// Calls fn from inside a resumed routine, one frame after the start. That gives the tests a way to
// start another routine while the scheduler is at work.
engine::Routine thenCall(std::function<void()> fn) {
    co_await engine::nextFrame();
    fn();
}

// Step i is noted i frames after the start: started in frame 0 with count 3, it writes step1@1,
// step2@2 and step3@3, then its cleanup, also in frame 3.
engine::Routine steps(std::string name, int count) {
    Sentinel s{name};
    for (int i = 1; i <= count; ++i) {
        co_await engine::nextFrame();
        note(name + ".step" + std::to_string(i));
    }
}

class RoutineProbe : public engine::Behaviour {
public:
    // Read by StopsItself after its first wait, so the test has to store the handle before it runs
    // the next frame.
    RoutineHandle handle;
    std::function<void(RoutineProbe&)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { note(name() + ".OnDisable"); }

    engine::Routine Child(float seconds) {
        note("child.begin");
        co_await WaitForSeconds{seconds};
        note("child.end");
    }
    // Awaits the child directly, without starting it through startRoutine. The child runs to its
    // own first wait inside this co_await, and the parent goes on after the child has ended.
    engine::Routine Parent(float seconds) {
        note("parent.begin");
        co_await Child(seconds);
        note("parent.after");
    }
    engine::Routine Instant() {
        note("instant.run");
        // Needed to make this function a coroutine, since its body has no wait.
        co_return;
    }
    engine::Routine AwaitInstantChild() {
        co_await Instant();
        note("parent.after");
    }
    engine::Routine StopsItself() {
        Sentinel s{"self"};
        co_await engine::nextFrame();
        // A running body can't have its frame destroyed under it, so this only marks the end: the
        // handle reads as not running at once, the next line still executes, and the cleanup comes
        // when the body reaches its next wait.
        stopRoutine(handle);
        note(std::string("self.stopped.running=") + (handle.running() ? "yes" : "no"));
        co_await engine::nextFrame();
        note("self.never");
    }
    engine::Routine SwitchesItselfOff() {
        Sentinel s{"off"};
        co_await engine::nextFrame();
        // Ends this routine from within, by way of its object. As with stopRoutine, the code up to
        // the next wait still runs, so "off.switched" is noted and "off.never" is not.
        gameObject()->SetActive(false);
        note("off.switched");
        co_await engine::nextFrame();
        note("off.never");
    }
    engine::Routine DestroysItsObject() {
        Sentinel s{"doom"};
        co_await engine::nextFrame();
        // The destroy takes effect at the end of the frame, so the body carries on to its next
        // wait and is ended there.
        engine::Destroy(gameObject());
        note("doom.asked");
        co_await engine::nextFrame();
        note("doom.never");
    }
};

// Has the same name as engine::Routine, so a using-declaration for that type would clash here. The
// coroutines above spell it out in full.
class Routine : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    // Runs after the test body has destroyed its Engine, so cleanup lines written by routines that
    // were still alive then don't reach the next test.
    void TearDown() override { gLog.clear(); }
    // Creates an object with one probe on it. Tests that need a second component on the same
    // object add it themselves.
    RoutineProbe* probe(Engine& e, const std::string& name, GameObject* parent = nullptr) {
        return e.createObject(name, parent)->addComponent<RoutineProbe>();
    }
    static void frames(Engine& e, int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
};
// The start happens in frame 0, so the begin line must be there before any frame has run. One
// frame later the wait is over and the body finishes.
TEST_F(Routine, StartRunsAtOnceUpToTheFirstWait) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    RoutineHandle h = p->startRoutine(around("R", engine::nextFrame()), "R");
    EXPECT_EQ(take(), (Lines{"R.begin@0"})) << "synchronous up to the first wait";
    EXPECT_TRUE(h);
    EXPECT_TRUE(h.running());
    e.frame(kDt);
    EXPECT_EQ(take(), (Lines{"R.end@1"}));
    EXPECT_FALSE(h.running()) << "the handle stays, reading as ended";

    // A routine that never waits ends inside start.
    RoutineHandle quick = p->startRoutine(p->Instant(), "Instant");
    EXPECT_EQ(take(), (Lines{"instant.run@1"}));
    EXPECT_FALSE(quick.running());
}

// Runs each kind of wait from three starting points and expects the same length from all of them.
// A start inside Update or inside a resumed routine must not let the wait finish in that same
// frame.
TEST_F(Routine, EveryWaitLastsAtLeastOneFrameAndGameSecondsAreGameTime) {
    struct Case {
        const char* what;
        std::function<engine::Routine()> make;
        int framesLater;  // frames of 0.25 s after the one it was started in
    };
    // A game-time wait ends on the first frame at which enough time has passed: for 0.3 s, one
    // frame gives 0.25, which is short, and two give 0.5, so the answer is 2. Zero, negative and
    // tiny delays, and conditions already met, still cost one frame.
    const Case cases[] = {
        {"WaitForSeconds 0", [] { return around("R", WaitForSeconds{0}); }, 1},
        {"WaitForSeconds -1", [] { return around("R", WaitForSeconds{-1}); }, 1},
        {"WaitForSeconds 0.001", [] { return around("R", WaitForSeconds{0.001f}); }, 1},
        {"WaitForSeconds 0.25", [] { return around("R", WaitForSeconds{0.25f}); }, 1},
        {"WaitForSeconds 0.3", [] { return around("R", WaitForSeconds{0.3f}); }, 2},
        {"WaitForSeconds 1", [] { return around("R", WaitForSeconds{1.0f}); }, 4},
        {"WaitForSecondsRealtime 0", [] { return around("R", WaitForSecondsRealtime{0}); }, 1},
        {"WaitForSecondsRealtime 0.5", [] { return around("R", WaitForSecondsRealtime{0.5f}); }, 2},
        {"nextFrame", [] { return around("R", engine::nextFrame()); }, 1},
        {"WaitUntil already true", [] { return around("R", WaitUntil{[] { return true; }}); }, 1},
        {"WaitRoutine of nothing", [] { return around("R", WaitRoutine{RoutineHandle{}}); }, 1},
        {"WaitRoutine of an ended one", [] { return around("R", WaitRoutine{gEnded}); }, 1},
    };
    // Started between frames, inside an Update, and inside a routine resumed by the scheduler.
    for (int where = 0; where < 3; ++where) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (where == 0 ? ", between frames" : where == 1 ? ", in Update" : ", in a routine"));
            gLog.clear();
            Engine e;
            RoutineProbe* p = probe(e, "A");
            gEnded = p->startRoutine(p->Instant(), "Instant");
            ASSERT_FALSE(gEnded.running());
            // Moves the start away from frame 0, so an absolute frame number can't pass for a
            // number of frames waited.
            frames(e, 2);
            // Stays -1 until begin() has run. The Update hook uses that to start the routine just
            // once, and the assertion after the loop uses it to prove that a start took place.
            std::int64_t startFrame = -1;
            auto begin = [&] {
                startFrame = Time::frameCount();
                p->startRoutine(c.make(), "R");
            };
            if (where == 0) {
                begin();
            } else if (where == 1) {
                p->onUpdate = [&](RoutineProbe&) {
                    if (startFrame < 0) begin();
                };
            } else {
                p->startRoutine(thenCall(begin), "Starter");
            }
            int endFrame = -1;
            // Twelve frames leave room for the longest case, four frames, plus the one that the
            // Update and routine starts need first. If the routine never ends, endFrame stays -1
            // and the comparison fails.
            for (int f = 0; f < 12 && endFrame < 0; ++f) {
                e.frame(kDt);
                for (const auto& l : gLog)
                    if (l.rfind("R.end@", 0) == 0) endFrame = std::stoi(l.substr(6));
            }
            ASSERT_GE(startFrame, 0);
            EXPECT_EQ(endFrame - startFrame, c.framesLater);
        }
    }
}

// At 60 frames a second a delay lands on the frame it names: 0.1 s is six frames, whatever the
// float that carries it rounds to and however the frame steps sum up. Routine waits, delayed
// calls and timed destroys alike, started a few frames into the run.
TEST_F(Routine, DelaysLandOnTheFrameTheyNameAtSixtyFramesASecond) {
    // The float 0.1f is slightly above 0.1, by about 1.5e-9, while six steps of 1/60 add up to
    // about 0.1 in double. A plain "elapsed >= delay" would then wait for a seventh frame. Others,
    // such as 0.35f, round down. The 6006-frame case lets the summing error build up.
    const std::pair<float, int> cases[] = {{0.1f, 6},  {0.2f, 12},   {0.35f, 21},     {0.45f, 27},
                                           {1.0f, 60}, {2.45f, 147}, {100.1f, 6006}, {1.0f / 60, 1}};
    for (auto [seconds, frames] : cases) {
        SCOPED_TRACE(seconds);
        gLog.clear();
        Engine e;
        RoutineProbe* p = probe(e, "A");
        GameObject* doomed = e.createObject("Doomed");
        Ref<GameObject> doomedRef(doomed);
        // Written out because the structured binding named frames hides the fixture's helper of
        // that name inside this loop.
        for (int i = 0; i < 7; ++i) e.frame(1.0 / 60);
        const std::int64_t start = Time::frameCount();
        p->startRoutine(around("R", WaitForSeconds{seconds}), "R");
        int invokedAt = -1;
        p->invoke(seconds, [&] { invokedAt = static_cast<int>(Time::frameCount() - start); });
        engine::Destroy(doomed, seconds);
        int resumedAt = -1, destroyedAt = -1;
        // Goes two frames past the expected one, so that a late arrival shows up as a wrong number
        // and not just as -1.
        for (int f = 1; f <= frames + 2; ++f) {
            e.frame(1.0 / 60);
            // The log isn't emptied inside the loop, so the end line is seen again on later
            // passes. The resumedAt < 0 check keeps the first reading.
            for (const auto& l : gLog)
                if (resumedAt < 0 && l.rfind("R.end@", 0) == 0) resumedAt = std::stoi(l.substr(6)) - static_cast<int>(start);
            // The reference reads as empty once the object is destroyed. Looking after frame()
            // returns catches a destroy done at the end of that frame.
            if (destroyedAt < 0 && !doomedRef) destroyedAt = f;
        }
        EXPECT_EQ(resumedAt, frames) << "routine wait";
        EXPECT_EQ(invokedAt, frames) << "delayed call";
        EXPECT_EQ(destroyedAt, frames) << "timed destroy";
    }
}

TEST_F(Routine, TimeScaleZeroHoldsGameSecondsButNotRealtimeSeconds) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    // Half speed gives 0.125 game seconds a frame, so one game second is reached on frame 8. After
    // seven frames the log holds only the begin line.
    Time::setTimeScale(0.5f);
    p->startRoutine(around("Half", WaitForSeconds{1.0f}), "Half");
    frames(e, 7);
    EXPECT_TRUE(take().size() == 1u) << "1 game second at half speed is 8 frames of 0.25 s";
    e.frame(kDt);
    EXPECT_EQ(take(), (Lines{"Half.end@8"}));

    Time::setTimeScale(0);
    p->startRoutine(around("Game", WaitForSeconds{0.5f}), "Game");
    p->startRoutine(around("Real", WaitForSecondsRealtime{0.5f}), "Real");
    take();
    // Both routines start in frame 8. The realtime one needs two frames and ends in frame 10,
    // while the game-time one gains nothing through frame 48. Back at scale 1, two more frames
    // supply its 0.5 s, hence frame 50.
    frames(e, 40);
    EXPECT_EQ(take(), (Lines{"Real.end@10"}));
    Time::setTimeScale(1);
    frames(e, 2);
    EXPECT_EQ(take(), (Lines{"Game.end@50"}));
}

TEST_F(Routine, WaitRoutineAndChildRoutinesGoOnOnlyOnceTheAwaitedOneEnded) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    p->startRoutine(p->Parent(0.5f), "Parent");
    EXPECT_EQ(take(), (Lines{"parent.begin@0", "child.begin@0"})) << "a child runs at once too";
    frames(e, 1);
    EXPECT_TRUE(take().empty());
    frames(e, 3);
    Lines log = take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "child.end@2");
    // Only the order is checked here, by prefix. The next test pins the exact frame in which the
    // parent resumes.
    EXPECT_EQ(log[1].rfind("parent.after@", 0), 0u);

    // A child that ends at once still costs its parent one frame.
    p->startRoutine(p->AwaitInstantChild(), "Quick");
    EXPECT_EQ(take(), (Lines{"instant.run@4"}));
    frames(e, 1);
    EXPECT_EQ(take(), (Lines{"parent.after@5"}));

    // WaitRoutine on a routine of another component.
    RoutineProbe* q = probe(e, "B");
    // Starts in frame 5 and needs three frames of 0.25 s, so it ends in frame 8. The waiter
    // belongs to another component and must come after it in the log.
    engine::RoutineHandle work = q->startRoutine(around("Work", WaitForSeconds{0.75f}), "Work");
    p->startRoutine(around("Waiter", WaitRoutine{work}), "Waiter");
    take();
    frames(e, 5);
    log = take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Work.end@8");
    EXPECT_EQ(log[1].rfind("Waiter.end@", 0), 0u);
}

// Waiting on a routine adds no frame of its own: a loop of `co_await Blink()` keeps its pace.
TEST_F(Routine, WaiterResumesInTheFrameTheAwaitedRoutineEnds) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    p->startRoutine(p->Parent(0.5f), "Parent");
    RoutineProbe* q = probe(e, "B");
    engine::RoutineHandle work = q->startRoutine(around("Work", WaitForSeconds{0.75f}), "Work");
    p->startRoutine(around("Waiter", WaitRoutine{work}), "Waiter");
    take();
    frames(e, 4);
    // The full list fixes the order as well as the frames: in each pair the awaited routine writes
    // its line first and its waiter follows within the same frame.
    EXPECT_EQ(take(), (Lines{"child.end@2", "parent.after@2", "Work.end@3", "Waiter.end@3"}));
}

TEST_F(Routine, WaitUntilIsPolledOnceAFrameLikeAWebRequest) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    bool requestDone = false;
    int polls = 0;
    p->startRoutine(around("Request", WaitUntil{[&] {
                        ++polls;
                        return requestDone;
                    }}),
                    "Request");
    EXPECT_EQ(polls, 0) << "not polled in the frame the wait began";
    frames(e, 3);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(take(), (Lines{"Request.begin@0"}));
    // The fourth poll, in frame 4, is the first to see true and ends the wait. The three idle
    // frames afterwards must leave the count at 4.
    requestDone = true;
    e.frame(kDt);
    EXPECT_EQ(take(), (Lines{"Request.end@4"}));
    frames(e, 3);
    EXPECT_EQ(polls, 4) << "never polled again once done";
}

// A condition is game code: it may start routines that poll too, or switch its own object off.
TEST_F(Routine, PolledConditionsMayStartOrEndRoutines) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    int polls = 0, idlePolls = 0;
    p->startRoutine(around("Spawner", WaitUntil{[&] {
                        // Adds forty waiting routines while the scheduler is in the middle of
                        // polling, so its bookkeeping has to cope with growing during the pass.
                        for (int i = 0; i < 40; ++i)
                            p->startRoutine(around("Idle", WaitUntil{[&] {
                                                ++idlePolls;
                                                return false;
                                            }}),
                                            "Idle");
                        return ++polls == 3;
                    }}),
                    "Spawner");
    frames(e, 4);
    EXPECT_TRUE(has(take(), "Spawner.end@3"));
    EXPECT_EQ(polls, 3);
    // The spawner is polled in frames 1, 2 and 3 and adds 40 each time. Idle polls are 0 in frame
    // 1, 40 in frame 2, 80 in frame 3 and 120 in frame 4. Polling new routines in the frame they
    // were started would give more.
    EXPECT_EQ(idlePolls, 40 + 80 + 120) << "each waiting condition is polled once a frame from the frame after";
    EXPECT_EQ(e.routines().count(), 120u);

    RoutineProbe* b = probe(e, "B");
    // The condition ends the very routine it is being polled for, because switching the object off
    // ends its routines. Its false result must not keep that routine waiting.
    RoutineHandle off = b->startRoutine(around("Off", WaitUntil{[b] {
                                            b->gameObject()->SetActive(false);
                                            return false;
                                        }}),
                                        "Off");
    frames(e, 2);
    EXPECT_FALSE(off.running());
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(Routine, StopByHandleEndsItAndStoppingAnEndedOneDoesNothing) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    RoutineHandle slow = p->startRoutine(steps("Slow", 10), "Slow");
    RoutineHandle other = p->startRoutine(steps("Other", 3), "Other");
    RoutineHandle waiter = p->startRoutine(around("Waiter", WaitRoutine{slow}), "Waiter");
    frames(e, 1);
    take();
    // Called from outside while the routine is suspended at a wait, so its frame can be destroyed
    // on the spot. A routine that stops itself is cleaned up only at its next wait.
    p->stopRoutine(slow);
    EXPECT_FALSE(slow.running());
    EXPECT_EQ(take(), (Lines{"Slow.cleanup@1"})) << "the routine's frame is gone at once";
    frames(e, 4);
    Lines log = take();
    EXPECT_FALSE(has(log, "Slow.step2@2"));
    EXPECT_TRUE(has(log, "Waiter.end@2")) << "waiting on a stopped routine ends the wait";
    EXPECT_TRUE(has(log, "Other.step3@3"));
    EXPECT_FALSE(other.running());
    EXPECT_FALSE(waiter.running());

    // Stopping again, stopping an ended routine or nothing at all changes nothing else.
    RoutineHandle live = p->startRoutine(steps("Live", 2), "Live");
    p->stopRoutine(slow);
    p->stopRoutine(other);
    p->stopRoutine(RoutineHandle{});
    EXPECT_TRUE(live.running());
    frames(e, 2);
    EXPECT_TRUE(has(take(), "Live.step2@7"));
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(Routine, RoutinesEndWithTheirObjectDeactivatedOrDestroyed) {
    Engine e;
    RoutineProbe* p = probe(e, "Parent");
    RoutineProbe* kid = probe(e, "Kid", p->gameObject());
    RoutineProbe* d = probe(e, "Doomed");
    // A second probe on the same object, used to tell destroying one component from destroying the
    // whole object.
    auto* other = d->gameObject()->addComponent<RoutineProbe>();
    RoutineProbe* survivor = probe(e, "Survivor");
    RoutineHandle hp = p->startRoutine(steps("P", 10), "P");
    RoutineHandle hk = kid->startRoutine(steps("K", 10), "K");
    RoutineHandle hd = d->startRoutine(steps("D", 10), "D");
    RoutineHandle ho = other->startRoutine(steps("O", 10), "O");
    survivor->startRoutine(steps("S", 10), "S");
    frames(e, 1);
    take();

    p->gameObject()->SetActive(false);
    EXPECT_FALSE(hp.running());
    EXPECT_FALSE(hk.running()) << "a child's routines end with its parent's deactivation";
    Lines log = take();
    EXPECT_TRUE(has(log, "P.cleanup@1"));
    EXPECT_TRUE(has(log, "K.cleanup@1"));
    // Switching the object back on must not revive the ended routines. The prefix checks at the
    // end would catch a later "P.step" or "K.step".
    p->gameObject()->SetActive(true);
    EXPECT_EQ(p->startRoutine(around("Again", engine::nextFrame()), "Again").running(), true)
        << "a switched-on object can start routines again";

    engine::Destroy(d);  // the component only
    e.frame(kDt);
    log = take();
    EXPECT_TRUE(has(log, "D.step2@2")) << "still runs in the frame of the Destroy";
    EXPECT_TRUE(has(log, "D.cleanup@2"));
    EXPECT_FALSE(hd.running());
    EXPECT_TRUE(ho.running()) << "the other component on the object goes on";
    // This destroy falls in frame 3, so "O.step3" may still be written there, and "O.step4" is the
    // first line that must not appear.
    engine::Destroy(other->gameObject());
    e.frame(kDt);
    EXPECT_FALSE(ho.running());
    frames(e, 4);
    log = take();
    for (const char* gone : {"P.step", "K.step", "D.step3", "O.step4"})
        for (const auto& l : log) EXPECT_EQ(l.rfind(gone, 0), std::string::npos) << l;
    EXPECT_TRUE(has(log, "S.step6@6"));
}

TEST_F(Routine, ARoutineCanStopDeactivateOrDestroyItsOwnOwner) {
    Engine e;
    RoutineProbe* a = probe(e, "A");
    // The body runs to its first wait before startRoutine returns, and so before handle is
    // assigned. That is fine because it reads handle only after that wait.
    a->handle = a->startRoutine(a->StopsItself(), "StopsItself");
    RoutineProbe* b = probe(e, "B");
    RoutineHandle hb = b->startRoutine(b->SwitchesItselfOff(), "Off");
    RoutineProbe* c = probe(e, "C");
    Ref<GameObject> cRef(c->gameObject());
    RoutineHandle hc = c->startRoutine(c->DestroysItsObject(), "Doom");
    frames(e, 1);
    Lines log = take();
    // Code after the stop runs on to the next wait; nothing after it.
    EXPECT_TRUE(has(log, "self.stopped.running=no@1"));
    EXPECT_TRUE(has(log, "self.cleanup@1"));
    EXPECT_TRUE(has(log, "B.OnDisable@1"));
    EXPECT_TRUE(has(log, "off.switched@1"));
    EXPECT_TRUE(has(log, "off.cleanup@1"));
    EXPECT_TRUE(has(log, "doom.asked@1"));
    EXPECT_TRUE(has(log, "doom.cleanup@1")) << "ended by the end-of-frame destroy";
    EXPECT_FALSE(a->handle.running());
    EXPECT_FALSE(hb.running());
    EXPECT_FALSE(hc.running());
    EXPECT_FALSE(cRef);
    // Makes the object active again to check that the routine it ended stays ended. The following
    // frames must bring no "never" line, and the scheduler must hold nothing.
    b->gameObject()->SetActive(true);
    frames(e, 3);
    log = take();
    for (const auto& l : log) EXPECT_EQ(l.find("never"), std::string::npos) << l;
    EXPECT_EQ(e.routines().count(), 0u);
}

TEST_F(Routine, StartOnAnInactiveObjectIsRefusedAndRunsNothing) {
    Engine e;
    RoutineProbe* p = probe(e, "A");
    p->gameObject()->SetActive(false);
    // Drops the OnDisable line written by the switch-off, so the final check for an empty log sees
    // only what the refused start might add.
    take();
    // Remembers how many log messages there were, so that the check below sees only what the
    // refusal itself reported.
    std::size_t mark = engine::Log::total();
    RoutineHandle h = p->startRoutine(around("R", engine::nextFrame()), "R");
    // A refused start gives an empty handle, and the missing begin line shows that making the
    // coroutine object doesn't by itself run its body.
    EXPECT_FALSE(h);
    EXPECT_FALSE(h.running());
    EXPECT_FALSE(engine::Log::since(mark).empty());
    frames(e, 2);
    EXPECT_TRUE(take().empty());
}

TEST_F(Routine, TheSchedulerNamesWhatEachRoutineWaitsFor) {
    Engine e;
    RoutineProbe* p = probe(e, "Lamp");
    // The name in the description comes from the second argument of startRoutine, not from the "R"
    // used in log lines. No frame is needed first, since both routines are already at their waits
    // when it returns.
    p->startRoutine(around("R", WaitForSeconds{5}), "Blink");
    p->startRoutine(around("R", WaitUntil{[] { return false; }}), "Download");
    std::string d = e.routines().describe();
    EXPECT_NE(d.find("Blink on Lamp waits game time"), std::string::npos) << d;
    EXPECT_NE(d.find("Download on Lamp waits a condition"), std::string::npos) << d;
}

}  // namespace
