// Tweens: exact arrival on the target, curves by number and name, replacement of a running tween,
// delays (start value taken when the delay ends), time scale 0, completions by name (once, on the
// right object, with their argument, chained), local vs world targets, missing axes, unknown
// parameters, and objects destroyed mid-tween.
// Depends on engine/tween, engine/core.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace tween_test {

using engine::GameObject;
using engine::Tween;
using engine::Vec3;

// Receives completions by name. Done counts them and DoneWith keeps the arguments, so a test can
// see how often, on which object and with what a completion was sent.
class TweenProbe : public engine::Behaviour {
public:
    int done = 0;
    std::vector<std::string> args;
    void Done() { ++done; }
    void DoneWith(std::string a) { args.push_back(a); }
    // Starts a move from inside the completion of another move on the same object. Clearing away
    // the finished tween must not take this new one with it.
    void Chain() { Tween::moveTo(gameObject(), {{"x", 5.f}, {"islocal", true}, {"time", 0.1f}, {"oncomplete", "Done"}}); }
};
// Ties the names given as "oncomplete" to the member functions.
ZV_TYPE(TweenProbe, engine::Behaviour) {
    t.op("Done", &TweenProbe::Done);
    t.op("DoneWith", &TweenProbe::DoneWith);
    t.op("Chain", &TweenProbe::Chain);
}

struct TweenTest : ::testing::Test {
    engine::Engine e;
    GameObject* obj = nullptr;
    TweenProbe* probe = nullptr;
    void SetUp() override {
        obj = e.createObject("Panel");
        probe = obj->addComponent<TweenProbe>();
    }
    // Advances in whole frames. Ten sums of 0.1 give slightly less than 1, so without the 1e-9
    // margin run(1.0) would play an eleventh frame.
    void run(double seconds, double dt = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += dt) e.frame(dt);
    }
    float x() const { return obj->transform.localPosition.x; }
};

TEST_F(TweenTest, FollowsTheCurveAndEndsExactlyOnTarget) {
    Tween::moveTo(obj, {{"x", 100.f}, {"islocal", true}, {"time", 1.0}, {"easetype", 21}});
    // Five frames, half of the duration, where this curve is expected at half of the way.
    run(0.5);
    EXPECT_NEAR(x(), 50, 1e-3);
    // Runs past the 0.5 s that remain. The exact comparison below needs the target value itself,
    // not a computed point close to it.
    run(0.6);
    EXPECT_EQ(x(), 100);
    EXPECT_EQ(Tween::count(), 0u);

    // A curve by name that overshoots, over frame times that never add up to the duration exactly.
    Tween::moveTo(obj, {{"x", 123.456f}, {"islocal", true}, {"time", 0.7f}, {"easetype", "spring"}});
    // 50/60 is about 0.83 s, enough to pass the 0.7 s duration.
    for (int i = 0; i < 50; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(x(), 123.456f);
    EXPECT_EQ(Tween::count(), 0u);
}

TEST_F(TweenTest, NewMoveReplacesTheRunningMoveButNotTheScale) {
    Tween::moveTo(obj, {{"x", 100.f}, {"islocal", true}, {"time", 1.f}, {"oncomplete", "Done"}});
    Tween::scaleTo(obj, {{"x", 2.f}, {"y", 2.f}, {"z", 2.f}, {"time", 1.f}});
    run(0.5);
    float halfway = x();
    EXPECT_GT(halfway, 0);
    // Replaces the running move only; the count of 2 is this move and the scale tween.
    Tween::moveTo(obj, {{"x", -100.f}, {"islocal", true}, {"time", 1.f}, {"easetype", 21}});
    EXPECT_EQ(Tween::count(obj), 2u);
    run(0.5);
    // Half of the way from the old position to -100: from 60, for example, it would be -20.
    EXPECT_NEAR(x(), halfway + (-100 - halfway) * 0.5f, 1e-2) << "the new tween starts where the old one stopped";
    // Five frames before the replacement and five after fill its one second.
    EXPECT_EQ(obj->transform.localScale, Vec3(2, 2, 2)) << "the scale tween went on";
    run(1.0);
    EXPECT_EQ(x(), -100);
    EXPECT_EQ(probe->done, 0) << "a replaced tween never completes";
}

TEST_F(TweenTest, DelayThenStartsFromTheValueAtThatMoment) {
    Tween::moveTo(obj, {{"x", 100.f}, {"islocal", true}, {"time", 1.f}, {"delay", 0.5f}, {"easetype", "linear"}});
    run(0.3);
    EXPECT_EQ(x(), 0) << "nothing moves during the delay";
    obj->transform.localPosition.x = 50;  // moved by something else before the tween starts
    run(0.2);
    EXPECT_NEAR(x(), 50, 1e-3);
    run(0.5);
    // Half of the way from 50 to 100. Had the start been taken when the tween was made, at 0, this
    // would be 50.
    EXPECT_NEAR(x(), 75, 1e-3);
    run(0.6);
    EXPECT_EQ(x(), 100);
}

TEST_F(TweenTest, StandsStillAtTimeScaleZero) {
    Tween::moveTo(obj, {{"x", 100.f}, {"islocal", true}, {"time", 1.f}, {"delay", 0.2f}, {"easetype", 21}});
    GameObject* clock = e.createObject("Clock");
    Tween::moveTo(clock, {{"x", 10.f}, {"islocal", true}, {"time", 0.5f}, {"ignoretimescale", true}});
    // The first tween is now 0.2 s past its delay, while the unscaled one has 0.1 s left, which
    // the frozen stretch below covers.
    run(0.4);
    float before = x();
    engine::Time::setTimeScale(0);
    run(2.0);
    EXPECT_EQ(x(), before);
    EXPECT_EQ(Tween::count(obj), 1u);
    EXPECT_EQ(clock->transform.localPosition.x, 10) << "a tween on unscaled time runs on";
    engine::Time::setTimeScale(1);
    // Covers the 0.8 s that the first move still had left when time stopped.
    run(1.0);
    EXPECT_EQ(x(), 100);
}

TEST_F(TweenTest, CompletionIsSentByNameOnceToItsTarget) {
    GameObject* other = e.createObject("Other");
    auto* otherProbe = other->addComponent<TweenProbe>();
    // Two tweens of different kinds on one object, each with its own completion. This one goes to
    // the other object; the next names no target and goes to the tweened object.
    Tween::moveTo(obj, {{"x", 1.f}, {"time", 0.3f}, {"oncomplete", "Done"}, {"oncompletetarget", other}});
    Tween::scaleTo(obj, {{"x", 0.f}, {"time", 0.2f}, {"oncomplete", "DoneWith"}, {"oncompleteparams", "abc"}});
    // Far longer than both tweens, so a completion sent again on later frames would raise the
    // counts.
    run(2.0);
    EXPECT_EQ(otherProbe->done, 1);
    EXPECT_EQ(probe->done, 0);
    EXPECT_EQ(probe->args, (std::vector<std::string>{"abc"}));

    // A completion that starts the next step of a move on the same object.
    Tween::moveTo(obj, {{"x", 3.f}, {"islocal", true}, {"time", 0.2f}, {"oncomplete", "Chain"}});
    run(0.3);
    EXPECT_EQ(x(), 3);
    // The first move is finished, so the one tween left is the move started by Chain.
    EXPECT_EQ(Tween::count(obj), 1u);
    run(0.3);
    EXPECT_EQ(x(), 5);
    // This call comes from the chained move; the earlier Done went to the other object.
    EXPECT_EQ(probe->done, 1);

    // A zero-length tween lands and completes on the next tween pass.
    Tween::moveTo(obj, {{"x", 9.f}, {"islocal", true}, {"time", 0.f}, {"oncomplete", "Done"}});
    // With a duration of 0 there is no elapsed share to compute, yet the object must land on the
    // target.
    e.frame(0.1);
    EXPECT_EQ(x(), 9);
    EXPECT_EQ(probe->done, 2);
}

TEST_F(TweenTest, LocalAndWorldTargets) {
    GameObject* parent = e.createObject("Parent");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localScale = {2, 2, 2};
    obj->transform.setParent(&parent->transform, false);
    obj->transform.localPosition = {1, 1, 1};
    Tween::moveTo(obj, {{"x", 0.f}, {"time", 0.5f}});  // world by default
    run(1.0);
    EXPECT_NEAR(obj->transform.position().x, 0, 1e-4);
    // World x is 10 + 2 x local x, so world 0 needs local (0 - 10) / 2 = -5.
    EXPECT_NEAR(x(), -5, 1e-4);
    EXPECT_NEAR(obj->transform.localPosition.y, 1, 1e-4) << "axes not given keep their value";
    Tween::moveTo(obj, {{"x", 0.f}, {"y", 4.f}, {"islocal", true}, {"time", 0.5f}});
    run(1.0);
    EXPECT_EQ(obj->transform.localPosition, Vec3(0, 4, 1));
    // Local x 0 sits on the parent's own origin, at world x 10.
    EXPECT_NEAR(obj->transform.position().x, 10, 1e-4);
}

TEST_F(TweenTest, UnknownParametersAreIgnored) {
    obj->transform.localPosition = {1, 2, 3};
    // Neither "Movement" nor "eastype" is a known name. The tween is left without a target value,
    // must not move the object, and still has to end.
    Tween::moveTo(obj, {{"Movement", Vec3{22, 1, 0}}, {"time", 0.5f}, {"eastype", 21}});
    run(1.0);
    EXPECT_EQ(obj->transform.localPosition, Vec3(1, 2, 3));
    EXPECT_EQ(Tween::count(), 0u);
    // "position" sets the three axes and "z" then replaces one of them, which gives (4, 5, 0).
    Tween::moveTo(obj, {{"position", Vec3{4, 5, 6}}, {"z", 0.f}, {"islocal", true}, {"time", 0.2f}});
    run(0.5);
    EXPECT_EQ(obj->transform.localPosition, Vec3(4, 5, 0));
}

TEST_F(TweenTest, DestroyedObjectJustEnds) {
    GameObject* other = e.createObject("Other");
    auto* otherProbe = other->addComponent<TweenProbe>();
    Tween::moveTo(obj, {{"x", 100.f}, {"time", 0.5f}, {"oncomplete", "Done"}, {"oncompletetarget", other}});
    run(0.2);
    // Destroyed with 0.3 s of the move left. Its completion target is still alive, but must not be
    // called for a tween that did not arrive.
    engine::Destroy(obj);
    run(1.0);
    EXPECT_EQ(Tween::count(), 0u);
    EXPECT_EQ(otherProbe->done, 0);

    // The completion's target destroyed: the tween still lands, nothing is called.
    GameObject* third = e.createObject("Third");
    Tween::moveTo(third, {{"x", 7.f}, {"time", 0.3f}, {"oncomplete", "Done"}, {"oncompletetarget", other}});
    // The tween still refers to this object when it completes, so it has to notice that the target
    // is gone before calling it.
    engine::Destroy(other);
    run(0.5);
    EXPECT_EQ(third->transform.localPosition.x, 7);
    Tween::stop(third);
}

TEST_F(TweenTest, StopEndsWhereItIsWithoutCompletion) {
    Tween::moveTo(obj, {{"x", 100.f}, {"islocal", true}, {"time", 1.f}, {"oncomplete", "Done"}});
    run(0.3);
    // Stopping must leave the object here, neither at its start nor at its target.
    float at = x();
    Tween::stop(obj);
    EXPECT_EQ(Tween::count(), 0u);
    // Longer than the 0.7 s that were left, so a tween still running would have arrived.
    run(1.0);
    EXPECT_EQ(x(), at);
    EXPECT_EQ(probe->done, 0);
}

}  // namespace tween_test
