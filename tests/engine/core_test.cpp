// Engine core: the component lifecycle, Ref liveness across deferred destroys, scene loads,
// instantiate with its reference re-pointing, names at run time (fields, operations, messages) and
// delayed calls. Probe components write every callback into one log, "<object>.<hook>".
// Depends on engine/core and the engine log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Log;
using engine::OpArg;
using engine::Ref;
using engine::Registry;
using engine::Time;
using Lines = std::vector<std::string>;

// Shared by the probes and the lambdas in the tests, and it outlives them, so the lines of a
// destroyed component can still be read after it is gone.
Lines gLog;
void note(const std::string& s) { gLog.push_back(s); }
// Swapping leaves gLog empty, so each call returns just the lines written since the previous one.
// A bare take() therefore discards the lines of the set-up before the step under test.
Lines take() {
    Lines out;
    out.swap(gLog);
    return out;
}
int countOf(const Lines& lines, const std::string& s) { return static_cast<int>(std::count(lines.begin(), lines.end(), s)); }
bool has(const Lines& lines, const std::string& s) { return countOf(lines, s) > 0; }
// Matches a part of a line, where has() needs the whole line. That suits engine log lines whose
// full wording the tests do not fix, and checks such as "no Ping from anyone".
bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Four of these make exactly 1 s, so a test can name the very frame on which a delay falls due.
// Frames of 1.0 / 60 serve the tests that look at order alone.
constexpr double kQuarter = 0.25;  // a frame length that sums exactly in binary

class CoreProbe : public engine::Behaviour {
public:
    std::string suffix;  // tells several probes on one object apart
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    // Both run after the probe has noted its own line, so whatever they trigger is logged behind
    // "X.Awake" or "X.Update". onAwake has to be set before the component wakes, that is during a
    // build or while its object is inactive.
    std::function<void(CoreProbe&)> onAwake, onUpdate;
    // One value for the whole process, so it would carry over from test to test; the fixture sets
    // it back to 0.
    static inline int total = 0;

    // Put together on each call, so a suffix set after addComponent changes later lines only: a
    // second probe on "A" wakes as "A.Awake" and then answers as "A#2.Ping".
    std::string key() const { return name() + suffix; }
    void Awake() override {
        note(key() + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { note(key() + ".OnEnable"); }
    void Start() override { note(key() + ".Start"); }
    void Update() override {
        note(key() + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { note(key() + ".OnDisable"); }
    void OnDestroy() override { note(key() + ".OnDestroy"); }

    void Ping() { note(key() + ".Ping"); }
    void Pong() { note(key() + ".Pong"); }
    // The line is noted only if the call really arrives with a converted value. Tests need it to
    // tell a refused argument from an accepted one, because callOperation returns true for both.
    void SetCount(int v) {
        count = v;
        note(key() + ".SetCount");
    }
    void SetSpeed(float v) {
        speed = v;
        note(key() + ".SetSpeed");
    }
    void SetLabel(std::string v) {
        label = std::move(v);
        note(key() + ".SetLabel");
    }
    void SetFlag(bool v) {
        flag = v;
        note(key() + ".SetFlag");
    }
    // The class-wide operations have no object and so no name to log; their effect is read from
    // total.
    static void ResetTotal() { total = 0; }
    static void AddTotal(int v) { total += v; }
};

// A second type answering the same message, and one that answers nothing.
class CoreOther : public engine::Behaviour {
public:
    // The extra ".Other" keeps these lines apart from those of a CoreProbe on the same object,
    // which would otherwise read the same.
    void Awake() override { note(name() + ".Other.Awake"); }
    void OnEnable() override { note(name() + ".Other.OnEnable"); }
    void Start() override { note(name() + ".Other.Start"); }
    void Ping() { note(name() + ".Other.Ping"); }
};
class CoreSilent : public engine::Behaviour {};

// A derived script: operations of the registered base are found through it.
class CoreDerived : public CoreProbe {
public:
    void Shout() { note(key() + ".Shout"); }
};

// Fields of every reference kind, to see what a copy re-points.
class CoreCloneProbe : public engine::Behaviour {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    Ref<GameObject> inside, outside;
    Ref<CoreProbe> insideProbe, outsideProbe;
    // The test fills it with a reference into the copied tree, one out of it and an empty one, so
    // a single list covers the three cases.
    std::vector<Ref<GameObject>> mixed;
    // Holds what inside pointed to at the moment of Awake, so a test can tell references
    // re-pointed before waking from references re-pointed afterwards. It is not among the fields
    // registered below.
    GameObject* insideSeenAtAwake = nullptr;
    void Awake() override {
        insideSeenAtAwake = inside.get();
        note(name() + ".Clone.Awake");
    }
};

// The strings are the names that findField, callOperation, SendMessage and invoke look up at run
// time, so renaming one breaks callers without a compile error. The four setters take int, float,
// string and bool, which gives the argument conversions one operation for each kind.
ZV_TYPE(CoreProbe, engine::Behaviour) {
    t.field("count", &CoreProbe::count);
    t.field("speed", &CoreProbe::speed);
    t.field("label", &CoreProbe::label);
    t.field("flag", &CoreProbe::flag);
    t.op("Ping", &CoreProbe::Ping);
    t.op("Pong", &CoreProbe::Pong);
    t.op("SetCount", &CoreProbe::SetCount);
    t.op("SetSpeed", &CoreProbe::SetSpeed);
    t.op("SetLabel", &CoreProbe::SetLabel);
    t.op("SetFlag", &CoreProbe::SetFlag);
    t.staticField("total", &CoreProbe::total);
    t.staticOp("ResetTotal", &CoreProbe::ResetTotal);
    t.staticOp("AddTotal", &CoreProbe::AddTotal);
}
// Registers the same name as CoreProbe does, so that one message has two unrelated types to reach.
ZV_TYPE(CoreOther, engine::Behaviour) { t.op("Ping", &CoreOther::Ping); }
ZV_TYPE(CoreSilent, engine::Behaviour) {}
// The base named here is CoreProbe, not Behaviour. That link lets "Ping" be found on a CoreDerived
// and makes isA and getComponent accept it as a CoreProbe.
ZV_TYPE(CoreDerived, CoreProbe) { t.op("Shout", &CoreDerived::Shout); }
ZV_TYPE(CoreCloneProbe, engine::Behaviour) {
    t.field("count", &CoreCloneProbe::count);
    t.field("speed", &CoreCloneProbe::speed);
    t.field("label", &CoreCloneProbe::label);
    t.field("inside", &CoreCloneProbe::inside);
    t.field("outside", &CoreCloneProbe::outside);
    t.field("insideProbe", &CoreCloneProbe::insideProbe);
    t.field("outsideProbe", &CoreCloneProbe::outsideProbe);
    t.field("mixed", &CoreCloneProbe::mixed);
}

class Core : public ::testing::Test {
protected:
    // gLog and total outlive a single test, so both are reset here; otherwise leftover lines would
    // break the exact comparisons.
    void SetUp() override {
        gLog.clear();
        CoreProbe::total = 0;
    }
    void TearDown() override { gLog.clear(); }

    // An object with one probe; the probe logs under the object's name.
    CoreProbe* probe(Engine& e, const std::string& name, GameObject* parent = nullptr) {
        // With no build in progress and an active parent, the probe wakes inside addComponent, so
        // Awake and OnEnable are already in the log when this returns. Without a parent the object
        // becomes a root.
        return e.createObject(name, parent)->addComponent<CoreProbe>();
    }
    static Lines updatesOnly(const Lines& lines) {
        Lines out;
        // ".Update" has 7 characters. The size test comes first because size() - 7 is unsigned and
        // would wrap for a shorter line. "S0.Update" has 9, so the comparison starts at index 2.
        for (const auto& l : lines)
            if (l.size() > 7 && l.compare(l.size() - 7, 7, ".Update") == 0) out.push_back(l);
        return out;
    }
};

// ---- lifecycle ---------------------------------------------------------------------------------

TEST_F(Core, AwakeAndOnEnableAtOnceStartOnTheNextFrameBeforeTheFirstUpdate) {
    Engine e;
    probe(e, "A");
    // No frame has run yet: both hooks come from within addComponent, while Start waits for a
    // frame.
    EXPECT_EQ(take(), (Lines{"A.Awake", "A.OnEnable"}));
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.Start", "A.Update"}));
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.Update"}));
}

TEST_F(Core, ObjectCreatedDuringUpdateWakesAtOnceAndStartsOnTheNextFrame) {
    Engine e;
    auto* spawner = probe(e, "Spawner");
    spawner->onUpdate = [&e, this](CoreProbe& self) {
        // The count reads 1 during the first frame() call, so this fires in the second one and not
        // again. Without the test each frame would spawn another object.
        if (Time::frameCount() == 2) probe(e, "Spawned");
    };
    e.frame(1.0 / 60);
    take();
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"Spawner.Update", "Spawned.Awake", "Spawned.OnEnable"}));
    e.frame(1.0 / 60);
    // Pending Starts run before the first Update of the frame, which is why Spawned.Start precedes
    // even the older Spawner's Update.
    EXPECT_EQ(take(), (Lines{"Spawned.Start", "Spawner.Update", "Spawned.Update"}));
}

TEST_F(Core, SceneBuildWakesInCreationOrderDepthFirst) {
    Engine e;
    // From here to endBuild objects and components are created without running a hook, so the
    // whole tree exists before the first Awake.
    e.beginBuild();
    GameObject* r1 = e.createObject("R1");
    r1->addComponent<CoreProbe>();
    GameObject* c1 = e.createObject("C1", r1);
    c1->addComponent<CoreProbe>();
    e.createObject("G", c1)->addComponent<CoreProbe>();
    e.createObject("C2", r1)->addComponent<CoreProbe>();
    GameObject* r2 = e.createObject("R2");
    r2->addComponent<CoreProbe>();
    EXPECT_TRUE(take().empty()) << "nothing wakes while the scene is being built";
    // Just the roots are passed; the children are reached through them. Each component gets Awake
    // and OnEnable back to back before the next one wakes.
    e.endBuild({r1, r2});
    EXPECT_EQ(take(), (Lines{"R1.Awake", "R1.OnEnable", "C1.Awake", "C1.OnEnable", "G.Awake", "G.OnEnable",
                             "C2.Awake", "C2.OnEnable", "R2.Awake", "R2.OnEnable"}));
    e.frame(1.0 / 60);
    // The Starts of the whole tree come before the first Update, so an Update can count on its
    // neighbours having started.
    EXPECT_EQ(take(), (Lines{"R1.Start", "C1.Start", "G.Start", "C2.Start", "R2.Start", "R1.Update", "C1.Update",
                             "G.Update", "C2.Update", "R2.Update"}));
}

TEST_F(Core, ObjectsOfALoadedSceneStartInItsFirstFrameAndInactiveOnesStayAsleep) {
    Engine e;
    // The loader builds into the engine it is handed and reports whether it knows the name. A
    // false return makes loadSceneNow return false, as the check with "Nowhere" at the end shows.
    e.setSceneLoader([](Engine& eng, const std::string& name) {
        if (name != "Level") return false;
        GameObject* a = eng.createObject("A");
        a->addComponent<CoreProbe>();
        GameObject* off = eng.createObject("Off");
        off->addComponent<CoreProbe>();
        eng.createObject("OffKid", off)->addComponent<CoreProbe>();
        // Switched off after its probes were added, yet neither of them logs an Awake: components
        // made by a loader do not wake before it has returned.
        off->SetActive(false);
        eng.createObject("B")->addComponent<CoreProbe>();
        return true;
    });
    ASSERT_TRUE(e.loadSceneNow("Level"));
    EXPECT_EQ(take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.Start", "B.Start", "A.Update", "B.Update"}));

    // First switched on: Awake + OnEnable for the subtree then, Start on the next frame.
    e.find("A")->SetActive(false);
    take();
    GameObject* off = nullptr;
    // find() skips inactive objects, so the sleeping one has to be picked out of the roots by
    // name.
    for (auto& r : e.roots())
        if (r->name == "Off") off = r.get();
    ASSERT_NE(off, nullptr);
    off->SetActive(true);
    EXPECT_EQ(take(), (Lines{"Off.Awake", "Off.OnEnable", "OffKid.Awake", "OffKid.OnEnable"}));
    e.frame(1.0 / 60);
    // Off was created before B but woke later, so its Update comes after B's. A is missing because
    // it was switched off above.
    EXPECT_EQ(take(), (Lines{"Off.Start", "OffKid.Start", "B.Update", "Off.Update", "OffKid.Update"}));

    EXPECT_FALSE(e.loadSceneNow("Nowhere"));
}

TEST_F(Core, ComponentAddedToAnInactiveObjectWaitsForItToBeSwitchedOn) {
    Engine e;
    GameObject* g = e.createObject("A");
    g->SetActive(false);
    g->addComponent<CoreProbe>();
    // A whole frame passes while the object is off, which shows that the component waits for
    // activation and not merely for the next frame.
    e.frame(1.0 / 60);
    EXPECT_TRUE(take().empty());
    g->SetActive(true);
    EXPECT_EQ(take(), (Lines{"A.Awake", "A.OnEnable"}));
}

TEST_F(Core, DeactivationPairsOnDisableWithOnEnableAndNeverWakesOrStartsTwice) {
    Engine e;
    probe(e, "P");
    GameObject* p = e.find("P");
    probe(e, "K", p);
    e.frame(1.0 / 60);
    take();

    p->SetActive(false);
    // Switching off the parent reaches the child's component too, parent first.
    EXPECT_EQ(take(), (Lines{"P.OnDisable", "K.OnDisable"}));
    EXPECT_FALSE(e.find("P/K")) << "inactive objects are not found";
    e.frame(1.0 / 60);
    EXPECT_TRUE(take().empty()) << "no Update while inactive";
    // Repeating the current state runs no hook; otherwise OnDisable would come twice for one
    // OnEnable.
    p->SetActive(false);
    EXPECT_TRUE(take().empty());

    p->SetActive(true);
    EXPECT_EQ(take(), (Lines{"P.OnEnable", "K.OnEnable"}));
    e.frame(1.0 / 60);
    // No Start here: it already ran in the first frame and does not come back with a reactivation.
    EXPECT_EQ(take(), (Lines{"P.Update", "K.Update"}));

    // A child switched off on its own; its parent going off and on leaves it asleep.
    GameObject* k = p->findChild("K");
    k->SetActive(false);
    p->SetActive(false);
    p->SetActive(true);
    // One line for each of the three calls. K is already off when P goes off, so it gets no second
    // OnDisable, and its own inactive state keeps it from OnEnable when P returns.
    EXPECT_EQ(take(), (Lines{"K.OnDisable", "P.OnDisable", "P.OnEnable"}));
}

TEST_F(Core, DeactivatedBeforeItsFirstFrameStartsOnlyOnceActiveAgain) {
    Engine e;
    probe(e, "A");
    GameObject* a = e.find("A");
    a->SetActive(false);
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.Awake", "A.OnEnable", "A.OnDisable"}));
    a->SetActive(true);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    // Awake is not repeated, but the Start that never ran is still owed. It comes in the first
    // active frame, ahead of that frame's Update; the second frame adds just an Update.
    EXPECT_EQ(take(), (Lines{"A.OnEnable", "A.Start", "A.Update", "A.Update"}));
}

TEST_F(Core, SetEnabledRunsTheHooksAndGatesUpdate) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    e.frame(1.0 / 60);
    take();
    p->setEnabled(false);
    // The second call changes nothing, so the log below holds a single OnDisable.
    p->setEnabled(false);
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.OnDisable"}));
    p->setEnabled(true);
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"A.OnEnable", "A.Update"}));

    // Disabled in the scene file: wakes, but no OnEnable/Start/Update until enabled.
    e.beginBuild();
    GameObject* b = e.createObject("B");
    auto* q = b->addComponent<CoreProbe>();
    // Written as a plain field because nothing has woken yet; setEnabled is the call that runs the
    // hooks.
    q->enabled = false;
    e.endBuild({b});
    e.frame(1.0 / 60);
    EXPECT_EQ(take(), (Lines{"B.Awake", "A.Update"}));
    q->setEnabled(true);
    e.frame(1.0 / 60);
    // Start was held back through the disabled frame and now runs before both Updates, A's
    // included.
    EXPECT_EQ(take(), (Lines{"B.OnEnable", "B.Start", "A.Update", "B.Update"}));
}

TEST_F(Core, ComponentAddedDuringAnotherAwakeWakesOnceAndStarts) {
    // The two passes cover the two ways of waking, by a build and by switching an object on. Both
    // must give the same log although the component list grows while the object is being woken.
    for (bool viaBuild : {false, true}) {
        SCOPED_TRACE(viaBuild ? "scene build" : "addComponent");
        gLog.clear();
        Engine e;
        auto addOther = [](CoreProbe& self) { self.gameObject()->addComponent<CoreOther>(); };
        if (viaBuild) {
            e.beginBuild();
            GameObject* g = e.createObject("A");
            g->addComponent<CoreProbe>()->onAwake = addOther;
            e.endBuild({g});
        } else {
            GameObject* g = e.createObject("A");
            // onAwake must be in place before Awake runs: add while off, then switch on.
            g->SetActive(false);
            g->addComponent<CoreProbe>()->onAwake = addOther;
            g->SetActive(true);
        }
        // The added component wakes completely inside A's Awake, so its two lines fall between
        // A.Awake and A.OnEnable. Waking the object must not then reach it a second time; the
        // count of 0 below confirms that for the later frames.
        EXPECT_EQ(take(), (Lines{"A.Awake", "A.Other.Awake", "A.Other.OnEnable", "A.OnEnable"}));
        e.frame(1.0 / 60);
        e.frame(1.0 / 60);
        Lines log = take();
        EXPECT_EQ(countOf(log, "A.Start"), 1);
        EXPECT_EQ(countOf(log, "A.Other.Start"), 1);
        EXPECT_EQ(countOf(log, "A.Other.Awake"), 0);
        EXPECT_EQ(countOf(log, "A.Update"), 2);
    }
}

// ---- Ref liveness and destroys -------------------------------------------------------------------

TEST_F(Core, DestroyTakesEffectAtTheEndOfTheFrameForObjectChildrenAndComponents) {
    Engine e;
    CoreProbe* a = probe(e, "A");
    CoreProbe* kid = probe(e, "Kid", a->gameObject());
    auto* other = a->gameObject()->addComponent<CoreOther>();
    CoreProbe* b = probe(e, "B");
    // Taken while everything is alive. After the destroying frame the plain pointers a, kid, other
    // and b no longer point to live components, so the checks go through these Refs.
    Ref<GameObject> refA(a->gameObject()), refKid(kid->gameObject()), refB(b->gameObject());
    Ref<CoreProbe> refProbeA(a), refProbeKid(kid), refProbeB(b);
    Ref<CoreOther> refOther(other);
    e.frame(1.0 / 60);
    take();

    bool liveDuringFrame = false;
    // A destroys its own object from inside its own Update, and of B just the probe. This covers
    // an object with children and a single component in one frame.
    a->onUpdate = [&](CoreProbe& self) {
        engine::Destroy(self.gameObject());
        engine::Destroy(refProbeB.get());
    };
    // Render comes after Update in the same frame, so the hook sees the state between the Destroy
    // calls and their effect. The flag starts as false, so the check also fails if the hook does
    // not run.
    e.addHook(engine::Phase::Render, "check", [&] {
        liveDuringFrame = refA && refKid && refProbeA && refProbeKid && refOther && refProbeB;
    });
    e.frame(1.0 / 60);
    EXPECT_TRUE(liveDuringFrame) << "still there for the rest of the frame of the Destroy";
    Lines log = take();
    // Kid was never destroyed by name; its single OnDisable and OnDestroy come from its parent.
    // CoreOther logs neither hook, so its end is checked through refOther instead.
    for (const char* s : {"A.OnDisable", "A.OnDestroy", "Kid.OnDisable", "Kid.OnDestroy", "B.OnDisable", "B.OnDestroy"})
        EXPECT_EQ(countOf(log, s), 1) << s;
    EXPECT_TRUE(has(log, "Kid.Update")) << "updated in the frame of the Destroy";

    EXPECT_FALSE(refA);
    EXPECT_FALSE(refKid) << "children go with their parent";
    EXPECT_FALSE(refProbeA);
    EXPECT_FALSE(refProbeKid);
    EXPECT_FALSE(refOther);
    EXPECT_FALSE(refProbeB) << "a destroyed component reads as gone";
    EXPECT_TRUE(refB) << "its object stays";
    // get() answers by liveness and turns null once the target is gone, whereas raw() hands out
    // the stored address regardless and must not be dereferenced then.
    EXPECT_EQ(refA.get(), nullptr);
    EXPECT_NE(refA.raw(), nullptr) << "the old address is kept for identity";
    EXPECT_TRUE(refA == nullptr);
    EXPECT_EQ(refB->getComponent<CoreProbe>(), nullptr);
    ASSERT_EQ(e.roots().size(), 1u);
    EXPECT_EQ(e.roots()[0]->name, "B");

    // A new object in the freed memory never revives an old Ref.
    for (int i = 0; i < 8; ++i) probe(e, "New" + std::to_string(i));
    // Must hold whether or not the new objects landed on the old addresses, so a Ref cannot judge
    // liveness by the address alone.
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refProbeA);
}

TEST_F(Core, TimedDestroyWaitsForThatMuchGameTime) {
    struct Case {
        double scale;
        int framesAlive;  // frames of 0.25 s after which the object is still there
    };
    // The delay is 1 s of game time and a frame adds 0.25 s times the scale. At 1.0 the 4th frame
    // reaches it, so 3 leave the object alive; at 0.5 a frame adds 0.125 s and the 8th does; at
    // 2.0 it adds 0.5 s and the 2nd does.
    for (Case c : {Case{1.0, 3}, Case{0.5, 7}, Case{2.0, 1}}) {
        SCOPED_TRACE("time scale " + std::to_string(c.scale));
        Engine e;
        Time::setTimeScale(static_cast<float>(c.scale));
        Ref<GameObject> g(e.createObject("Doomed"));
        engine::Destroy(g.get(), 1.0f);
        for (int i = 0; i < c.framesAlive; ++i) e.frame(kQuarter);
        EXPECT_TRUE(g) << "still there after " << c.framesAlive << " frames";
        e.frame(kQuarter);
        EXPECT_FALSE(g);
    }
    Engine e;
    Time::setTimeScale(0);
    Ref<GameObject> g(e.createObject("Frozen"));
    Ref<CoreProbe> rp(g->addComponent<CoreProbe>());
    engine::Destroy(rp.get(), 0.5f);
    for (int i = 0; i < 40; ++i) e.frame(kQuarter);
    EXPECT_TRUE(rp) << "no game time passes at time scale 0";
    // The 40 frozen frames counted for nothing, so the full 0.5 s is still to come: alive after
    // one frame of 0.25 s, gone after the second.
    Time::setTimeScale(1);
    e.frame(kQuarter);
    EXPECT_TRUE(rp);
    e.frame(kQuarter);
    EXPECT_FALSE(rp);
    // The timed Destroy named the component, so its object stays.
    EXPECT_TRUE(g);
}

TEST_F(Core, CreateAndDestroyInsideUpdateNeverDisturbTheLoop) {
    Engine e;
    CoreProbe* spawner = probe(e, "Spawner");
    probe(e, "Victim");
    Ref<GameObject> spawnerRef(spawner->gameObject());
    Ref<GameObject> victim(e.find("Victim"));
    e.frame(1.0 / 60);
    take();
    spawner->onUpdate = [&](CoreProbe& self) {
        // Enough new behaviours to make the update list grow while it is walked.
        for (int i = 0; i < 200; ++i) probe(e, "S" + std::to_string(i));
        // Victim was created after Spawner and updates after it, so its Update for this frame is
        // still ahead when this runs.
        engine::Destroy(victim.get());
        engine::Destroy(self.gameObject());
    };
    e.frame(1.0 / 60);
    Lines log = take();
    // The full log also holds an Awake and an OnEnable for each of the 200 new probes, so just the
    // Update lines are compared.
    Lines updates = updatesOnly(log);
    EXPECT_EQ(updates, (Lines{"Spawner.Update", "Victim.Update"}))
        << "the victim still updates in the frame of its Destroy; the new ones wait";
    EXPECT_EQ(countOf(log, "S199.Awake"), 1);
    EXPECT_FALSE(victim);
    EXPECT_FALSE(spawnerRef);
    e.frame(1.0 / 60);
    log = take();
    // Exactly the 200 spawned probes: Spawner and Victim are gone, and each new one updates once.
    EXPECT_EQ(updatesOnly(log).size(), 200u);
    EXPECT_EQ(countOf(log, "S0.Start"), 1);
    EXPECT_EQ(countOf(log, "Victim.Update"), 0);
}

// ---- scene loads ---------------------------------------------------------------------------------

TEST_F(Core, SceneLoadDestroysEverythingButTheSurvivorsWhichKeepTheirState) {
    Engine e;
    // Object names begin with the scene's name, so "One" gives OneRoot and OneKid, and a log line
    // shows which scene it came from.
    e.setSceneLoader([](Engine& eng, const std::string& name) {
        GameObject* root = eng.createObject(name + "Root");
        root->addComponent<CoreProbe>();
        eng.createObject(name + "Kid", root)->addComponent<CoreProbe>();
        return name == "One" || name == "Two";
    });
    ASSERT_TRUE(e.loadSceneNow("One"));
    CoreProbe* keeper = probe(e, "Keeper");
    // Set on the root of the survivor's tree alone; KeeperKid below it stays as well without a
    // mark of its own.
    keeper->gameObject()->survivesSceneLoads = true;
    probe(e, "KeeperKid", keeper->gameObject());
    keeper->count = 7;
    Ref<GameObject> oneRoot(e.find("OneRoot")), oneKid(e.find("OneRoot/OneKid")), keeperRef(keeper->gameObject());
    oneRoot->getComponent<CoreProbe>()->invoke(0.5f, "Ping");
    e.frame(kQuarter);
    take();

    // Only requests the load, where loadSceneNow loads before it returns. The old scene therefore
    // still gets its Update in the coming frame.
    e.loadScene("Two");
    EXPECT_EQ(e.activeSceneName(), "One") << "a requested load waits for the end of the frame";
    // The old scene's last Update, its destruction and the waking of the new one fall into this
    // single call, so one log shows them together.
    e.frame(kQuarter);
    Lines log = take();
    EXPECT_TRUE(has(log, "OneRoot.Update")) << "the old scene runs its last frame";
    for (const char* s : {"OneRoot.OnDisable", "OneRoot.OnDestroy", "OneKid.OnDestroy", "TwoRoot.Awake", "TwoKid.Awake"})
        EXPECT_EQ(countOf(log, s), 1) << s;
    // Lines that do not begin with "Keeper" pass through the last condition; of those that do,
    // just the two Update lines are allowed. A second Awake or an OnDisable on a survivor would
    // fail here.
    for (const auto& l : log)
        EXPECT_TRUE(l == "Keeper.Update" || l == "KeeperKid.Update" || l.rfind("Keeper", 0) != 0)
            << "a survivor sees no lifecycle: " << l;
    EXPECT_EQ(e.activeSceneName(), "Two");
    EXPECT_FALSE(oneRoot);
    EXPECT_FALSE(oneKid);
    ASSERT_TRUE(keeperRef);
    EXPECT_EQ(keeper->count, 7);
    EXPECT_TRUE(keeperRef->findChild("KeeperKid"));

    e.frame(kQuarter);
    log = take();
    // The new scene starts first, as Starts precede Updates. Among the Updates the survivors lead,
    // because they were awake before the new objects.
    EXPECT_EQ(log, (Lines{"TwoRoot.Start", "TwoKid.Start", "Keeper.Update", "KeeperKid.Update", "TwoRoot.Update",
                          "TwoKid.Update"}));
    EXPECT_FALSE(anyContains(log, "Ping")) << "a delayed call of a destroyed scene is dropped";
}

// ---- instantiate ---------------------------------------------------------------------------------

TEST_F(Core, InstantiateCopiesFieldValuesAndRepointsReferencesInsideTheCopy) {
    Engine e;
    CoreProbe* world = probe(e, "World");
    // The build lets parent and child wake together at endBuild. The fields are filled in
    // afterwards, so the original's Awake saw an empty inside and only a copy can have seen a
    // target.
    e.beginBuild();
    GameObject* orig = e.createObject("Orig");
    auto* cp = orig->addComponent<CoreCloneProbe>();
    GameObject* child = e.createObject("Child", orig);
    CoreProbe* childProbe = child->addComponent<CoreProbe>();
    e.endBuild({orig});
    childProbe->count = 3;
    childProbe->label = "kid";
    cp->count = 42;
    cp->speed = 1.5f;
    cp->label = "hello";
    cp->inside = child;
    cp->outside = world->gameObject();
    cp->insideProbe = childProbe;
    cp->outsideProbe = world;
    // The first entry refers to the root of the copied tree itself, which must count as inside
    // just as the child does.
    cp->mixed = {Ref<GameObject>(orig), Ref<GameObject>(world->gameObject()), Ref<GameObject>()};
    orig->transform.localPosition = {1, 2, 3};
    orig->tag = "Enemy";
    // Lets the original start now and clears the log. Copies keep the original's names, so without
    // this their lines could not be told apart below.
    e.frame(1.0 / 60);
    take();

    GameObject* copy = e.instantiate(orig);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, orig);
    EXPECT_EQ(copy->name, "Orig");
    EXPECT_EQ(copy->tag, "Enemy");
    EXPECT_FLOAT_EQ(copy->transform.localPosition.y, 2);
    // The copy's child has the same name as the original's, so the address has to show that it is
    // a new object and not a shared one.
    GameObject* copyChild = copy->findChild("Child");
    ASSERT_NE(copyChild, nullptr);
    ASSERT_NE(copyChild, child);
    auto* cc = copy->getComponent<CoreCloneProbe>();
    auto* ccp = copyChild->getComponent<CoreProbe>();
    ASSERT_NE(cc, nullptr);
    ASSERT_NE(ccp, nullptr);
    EXPECT_EQ(cc->count, 42);
    EXPECT_FLOAT_EQ(cc->speed, 1.5f);
    EXPECT_EQ(cc->label, "hello");
    EXPECT_EQ(ccp->count, 3);
    EXPECT_EQ(ccp->label, "kid");
    EXPECT_EQ(cc->inside.get(), copyChild) << "inside the copied tree: points to the copy";
    EXPECT_EQ(cc->insideProbe.get(), ccp);
    EXPECT_EQ(cc->outside.get(), world->gameObject()) << "outside the tree: unchanged";
    EXPECT_EQ(cc->outsideProbe.get(), world);
    ASSERT_EQ(cc->mixed.size(), 3u);
    EXPECT_EQ(cc->mixed[0].get(), copy);
    EXPECT_EQ(cc->mixed[1].get(), world->gameObject());
    EXPECT_FALSE(cc->mixed[2]);
    EXPECT_EQ(cc->insideSeenAtAwake, copyChild) << "references are re-pointed before the copy wakes";
    EXPECT_EQ(cp->inside.get(), child) << "the original is untouched";
    // The line for "Orig" comes from the copy. It has no OnEnable line because CoreCloneProbe logs
    // nothing but Awake.
    EXPECT_EQ(take(), (Lines{"Orig.Clone.Awake", "Child.Awake", "Child.OnEnable"}));
    e.frame(1.0 / 60);
    EXPECT_EQ(countOf(take(), "Child.Start"), 1) << "only the copy starts; the original started already";

    // An inactive original gives an inactive copy that has not woken.
    orig->SetActive(false);
    take();
    GameObject* sleeper = e.instantiate(orig);
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->activeSelf());
    EXPECT_TRUE(take().empty());
    sleeper->SetActive(true);
    // Awake appears now since the copy had never woken; the original, which had, would give
    // OnEnable alone.
    EXPECT_EQ(take(), (Lines{"Orig.Clone.Awake", "Child.Awake", "Child.OnEnable"}));
}

// ---- names at run time -------------------------------------------------------------------------

TEST_F(Core, FieldsAndOperationsAreFoundByName) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    const engine::TypeInfo* ti = Registry::find("CoreProbe");
    ASSERT_NE(ti, nullptr);
    // Looking a type up by name and by C++ type gives the same TypeInfo object, so types can be
    // compared by pointer.
    EXPECT_EQ(ti, Registry::of<CoreProbe>());
    EXPECT_EQ(p->typeInfo(), ti);

    const engine::FieldInfo* count = ti->findField("count");
    ASSERT_NE(count, nullptr);
    p->count = 4;
    // A field is reached in two steps: address() finds the member inside this instance, and the
    // codec converts between that memory and a Value.
    EXPECT_EQ(count->codec->toValue(count->address(p)), engine::Value(4));
    ASSERT_TRUE(count->codec->fromValue(count->address(p), engine::Value(9)));
    EXPECT_EQ(p->count, 9);
    EXPECT_FALSE(count->codec->fromValue(count->address(p), engine::Value(std::string("nine"))));
    EXPECT_EQ(p->count, 9) << "a value of the wrong kind changes nothing";
    const engine::FieldInfo* label = ti->findField("label");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->codec->fromValue(label->address(p), engine::Value(std::string("x y"))));
    EXPECT_EQ(p->label, "x y");
    EXPECT_NE(ti->findField("enabled"), nullptr) << "fields of the base types are found too";
    EXPECT_EQ(ti->findField("nothing"), nullptr);

    take();
    // The result says whether the name was found, not whether the argument was accepted.
    EXPECT_TRUE(p->callOperation("Ping"));
    EXPECT_FALSE(p->callOperation("Nothing"));
    EXPECT_EQ(take(), (Lines{"A.Ping"}));

    // A registered subclass answers its own operations and those of its base.
    GameObject* d = e.createObject("D");
    auto* derived = d->addComponent<CoreDerived>();
    take();
    EXPECT_TRUE(derived->callOperation("Shout"));
    EXPECT_TRUE(derived->callOperation("Ping"));
    EXPECT_EQ(take(), (Lines{"D.Shout", "D.Ping"}));
    EXPECT_TRUE(Registry::of<CoreDerived>()->isA(ti));
    // Asked for the base type, the object returns its derived component; D holds no plain
    // CoreProbe that could answer instead.
    EXPECT_EQ(d->getComponent(ti), derived);
}

TEST_F(Core, SendMessageCallsEveryComponentThatHasTheOperationAndIgnoresUnknownNames) {
    Engine e;
    GameObject* g = e.createObject("A");
    g->addComponent<CoreProbe>();
    g->addComponent<CoreSilent>();
    g->addComponent<CoreOther>();
    auto* second = g->addComponent<CoreProbe>();
    second->suffix = "#2";
    probe(e, "Kid", g);
    take();

    g->SendMessage("Ping");
    // Components answer in the order they were added. CoreSilent, which has no such operation, is
    // passed over without stopping the message.
    EXPECT_EQ(take(), (Lines{"A.Ping", "A.Other.Ping", "A#2.Ping"})) << "children are not reached";
    g->SendMessage("NoSuchOperation");
    g->SendMessage("");
    EXPECT_TRUE(take().empty());
    g->BroadcastMessage("Ping");
    EXPECT_EQ(take(), (Lines{"A.Ping", "A.Other.Ping", "A#2.Ping", "Kid.Ping"}));
    g->SendMessage("SetCount", OpArg::of(5));
    EXPECT_EQ(second->count, 5);
}

TEST_F(Core, OperationArgumentsAreConvertedOrRefusedWithALogLine) {
    struct Case {
        const char* op;
        OpArg arg;
        // Whether the operation itself should run. callOperation returns true either way, so the
        // log line of the setter decides.
        bool called;
    };
    // The whole text must convert, so "12abc" is refused, as is 99999999999, which lies beyond a
    // 32-bit int. An empty text is a valid label but not a number, and it differs from none(). Row
    // order matters: the checks after the loop expect the last accepted value of each setter.
    const Case cases[] = {
        {"SetCount", OpArg::of("12"), true},
        {"SetCount", OpArg::of("-7"), true},
        {"SetCount", OpArg::of("+3"), true},
        {"SetCount", OpArg::of(8), true},
        {"SetCount", OpArg::of("1.5"), false},
        {"SetCount", OpArg::of("abc"), false},
        {"SetCount", OpArg::of("12abc"), false},
        {"SetCount", OpArg::of(""), false},
        {"SetCount", OpArg::of("99999999999"), false},
        {"SetCount", OpArg::none(), false},
        {"SetSpeed", OpArg::of("2.5"), true},
        {"SetSpeed", OpArg::of("-1e3"), true},
        {"SetSpeed", OpArg::of(0.125f), true},
        {"SetSpeed", OpArg::of("fast"), false},
        {"SetSpeed", OpArg::of("nan"), false},
        {"SetSpeed", OpArg::of("inf"), false},
        {"SetSpeed", OpArg::none(), false},
        {"SetLabel", OpArg::of("hello world"), true},
        {"SetLabel", OpArg::of(""), true},
        {"SetFlag", OpArg::of("true"), true},
        {"SetFlag", OpArg::of("0"), true},
        {"SetFlag", OpArg::of("yes"), false},
    };
    Engine e;
    CoreProbe* p = probe(e, "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "(" + (c.arg.present ? "\"" + c.arg.text + "\"" : "nothing") + ")");
        take();
        // Remembers how many engine log lines exist, so that since(mark) returns just those this
        // one call adds.
        std::size_t mark = Log::total();
        EXPECT_TRUE(p->callOperation(c.op, c.arg));
        EXPECT_EQ(has(take(), std::string("A.") + c.op), c.called);
        bool logged = anyContains(Log::since(mark), c.op);
        EXPECT_EQ(logged, !c.called) << "a refused argument is reported, an accepted one is not";
    }
    // Values after the table: the last accepted of each.
    EXPECT_EQ(p->count, 8);
    EXPECT_FLOAT_EQ(p->speed, 0.125f);
    EXPECT_EQ(p->label, "");
    EXPECT_FALSE(p->flag);
    p->callOperation("SetCount", OpArg::of("-7"));
    EXPECT_EQ(p->count, -7);
}

TEST_F(Core, ClassWideFieldsAndOperations) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    const engine::TypeInfo* ti = Registry::of<CoreProbe>();
    const engine::FieldInfo* total = ti->findField("total");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->isStatic());
    // A class-wide field has one address, so the instance passed in makes no difference and may be
    // null.
    EXPECT_EQ(total->address(nullptr), &CoreProbe::total);
    EXPECT_EQ(total->address(p), &CoreProbe::total);

    EXPECT_TRUE(p->callOperation("AddTotal", OpArg::of(4)));
    const engine::OpInfo* add = ti->findOp("AddTotal");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isStatic);
    add->call(nullptr, OpArg::of("3"));  // no instance needed
    // 4 through the instance and 3 without one add up to 7, so both routes reach the same
    // variable.
    EXPECT_EQ(CoreProbe::total, 7);
    EXPECT_EQ(total->codec->toValue(total->address(nullptr)), engine::Value(7));
    // Text that is not a number is refused before the call, so total keeps its 7.
    add->call(nullptr, OpArg::of("x"));
    EXPECT_EQ(CoreProbe::total, 7);
    EXPECT_TRUE(p->callOperation("ResetTotal"));
    EXPECT_EQ(CoreProbe::total, 0);
}

// ---- delayed calls -------------------------------------------------------------------------------

TEST_F(Core, DelayedCallRunsOnceAfterThatMuchGameTime) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    Ref<CoreProbe> keep(p);
    p->invoke(1.0f, "Ping");
    int lambdaRuns = 0;
    // A callable has no name, so isInvoking and cancelInvoke with a name cannot find it.
    p->invoke(0.5f, [&] { ++lambdaRuns; });
    EXPECT_TRUE(p->isInvoking("Ping"));
    EXPECT_FALSE(p->isInvoking("Pong"));
    std::vector<int> pingFrames;
    // With 0.25 s a frame the lambda's 0.5 s is reached in frame 2 and Ping's 1 s in frame 4.
    // Running on to frame 8 shows that neither call repeats.
    for (int f = 1; f <= 8; ++f) {
        e.frame(kQuarter);
        if (has(take(), "A.Ping")) pingFrames.push_back(f);
        if (f == 2) {
            EXPECT_EQ(lambdaRuns, 1);
        }
    }
    EXPECT_EQ(pingFrames, (std::vector<int>{4})) << "1 s of game time = the 4th frame of 0.25 s";
    EXPECT_EQ(lambdaRuns, 1);
    EXPECT_FALSE(p->isInvoking("Ping"));

    // An unknown operation is reported when it falls due, not called.
    std::size_t mark = Log::total();
    p->invoke(0, "NoSuchOp");
    e.frame(kQuarter);
    EXPECT_TRUE(anyContains(Log::since(mark), "NoSuchOp"));
}

TEST_F(Core, DelayedCallNeverRunsInTheFrameThatScheduledIt) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    e.frame(kQuarter);
    take();
    p->onUpdate = [](CoreProbe& self) {
        if (Time::frameCount() != 2) return;
        self.invoke(0.0f, "Ping");
        // A negative delay counts as already due and behaves like 0: next frame, not at once.
        self.invoke(-1.0f, "Pong");
        self.invoke(0.0f, [&self] {
            note("first");
            self.invoke(0.0f, [] { note("second"); });  // scheduled from a delayed call: a later frame
        });
    };
    e.frame(kQuarter);
    EXPECT_EQ(take(), (Lines{"A.Update"}));
    e.frame(kQuarter);
    // Delayed calls run after the frame's Update, and those due together run in the order they
    // were scheduled.
    EXPECT_EQ(take(), (Lines{"A.Update", "A.Ping", "A.Pong", "first"}));
    e.frame(kQuarter);
    EXPECT_EQ(take(), (Lines{"A.Update", "second"}));

    // Scheduled between frames with delay 0: the next frame.
    p->invoke(0.0f, "Ping");
    e.frame(kQuarter);
    EXPECT_EQ(take(), (Lines{"A.Update", "A.Ping"}));
}

TEST_F(Core, DelayedCallIsDroppedWhenItsComponentOrObjectIsDestroyed) {
    Engine e;
    CoreProbe* a = probe(e, "A");
    CoreProbe* b = probe(e, "B");
    CoreProbe* kid = probe(e, "Kid", b->gameObject());
    a->invoke(0.5f, "Ping");
    kid->invoke(0.5f, "Ping");
    int lambdaRuns = 0;
    a->invoke(0.5f, [&] { ++lambdaRuns; });
    // Two ways for a call to lose its component: a is destroyed alone while its object stays, and
    // Kid goes along with its parent object.
    engine::Destroy(a);
    engine::Destroy(b->gameObject());
    // One frame carries out the destroys at 0.25 s, while the calls due at 0.5 s are still
    // pending.
    e.frame(kQuarter);
    // Fresh components likely reuse the freed memory; the old calls must not reach them.
    CoreProbe* reuse1 = probe(e, "R1");
    CoreProbe* reuse2 = probe(e, "R2");
    EXPECT_FALSE(reuse1->isInvoking("Ping"));
    EXPECT_FALSE(reuse2->isInvoking("Ping"));
    // Four more frames bring game time to 1.25 s, well past the moment the dropped calls would
    // have run.
    for (int i = 0; i < 4; ++i) e.frame(kQuarter);
    EXPECT_FALSE(anyContains(take(), "Ping"));
    EXPECT_EQ(lambdaRuns, 0);
}

TEST_F(Core, CancelInvokeDropsPendingCalls) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    CoreProbe* q = probe(e, "B");
    e.frame(kQuarter);
    p->invoke(0.5f, "Ping");
    p->invoke(0.5f, "Pong");
    q->invoke(0.5f, "Ping");
    // SetCount is a real operation, but nothing scheduled it: the question is about pending calls,
    // not about known names.
    EXPECT_FALSE(p->isInvoking("SetCount"));
    p->cancelInvoke("Ping");
    EXPECT_FALSE(p->isInvoking("Ping"));
    EXPECT_TRUE(p->isInvoking("Pong"));
    EXPECT_TRUE(q->isInvoking("Ping")) << "another component's calls are its own";
    // Three frames make 0.75 s, enough for the calls due at 0.5 s to have run if they were not
    // cancelled.
    for (int i = 0; i < 3; ++i) e.frame(kQuarter);
    Lines log = take();
    EXPECT_FALSE(has(log, "A.Ping"));
    EXPECT_TRUE(has(log, "A.Pong"));
    EXPECT_TRUE(has(log, "B.Ping"));

    int lambdaRuns = 0;
    p->invoke(0.5f, "Ping");
    p->invoke(0.5f, [&] { ++lambdaRuns; });
    // Without a name it drops the component's pending calls of both kinds, including the lambda
    // that no name could select.
    p->cancelInvoke();
    EXPECT_FALSE(p->isInvoking("Ping"));
    for (int i = 0; i < 3; ++i) e.frame(kQuarter);
    EXPECT_FALSE(has(take(), "A.Ping"));
    EXPECT_EQ(lambdaRuns, 0);
}

// The typed form of a component's calls to itself: found and cancelled by the operation, apart
// from calls by name and from other components; dropped with its component.
TEST_F(Core, TypedDelayedCallsAreFoundAndCancelledByTheirOperation) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    CoreProbe* q = probe(e, "B");
    e.frame(kQuarter);
    // The operation is a template argument, so a wrong one fails to compile, whereas a wrong name
    // is reported when the call falls due.
    p->invoke<&CoreProbe::Ping>(0.5f);
    p->invoke<&CoreProbe::Pong>(0.5f);
    q->invoke<&CoreProbe::Ping>(0.5f);
    EXPECT_TRUE(p->isInvoking<&CoreProbe::Ping>());
    EXPECT_FALSE(p->isInvoking("Ping")) << "a typed call is not a call by name";
    p->cancelInvoke<&CoreProbe::Ping>();
    EXPECT_FALSE(p->isInvoking<&CoreProbe::Ping>());
    EXPECT_TRUE(p->isInvoking<&CoreProbe::Pong>());
    EXPECT_TRUE(q->isInvoking<&CoreProbe::Ping>()) << "another component's calls are its own";
    e.frame(kQuarter);
    EXPECT_FALSE(has(take(), "A.Pong")) << "not before its time";
    e.frame(kQuarter);
    Lines log = take();
    EXPECT_FALSE(has(log, "A.Ping"));
    EXPECT_TRUE(has(log, "A.Pong"));
    EXPECT_TRUE(has(log, "B.Ping"));
    EXPECT_FALSE(p->isInvoking<&CoreProbe::Pong>()) << "done once it ran";

    q->invoke<&CoreProbe::Pong>(0.5f);
    // The object goes at the end of the first frame, at 0.25 s, before the pending call is due at
    // 0.5 s.
    e.destroy(q->gameObject());
    for (int i = 0; i < 3; ++i) e.frame(kQuarter);
    EXPECT_FALSE(has(take(), "B.Pong")) << "dropped with its component";
}

TEST_F(Core, CancelInvokeInsideADelayedCallDropsAnotherDueInTheSameFrame) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    // Scheduled before Ping and thus run before it. Both are due in the same frame, so a cancel
    // must still take effect on a call whose time has already come. Swapping the two invokes would
    // let Ping run first.
    p->invoke(0.25f, [p] {
        note("first");
        p->cancelInvoke("Ping");
    });
    p->invoke(0.25f, "Ping");
    e.frame(kQuarter);
    Lines log = take();
    EXPECT_TRUE(has(log, "first"));
    EXPECT_FALSE(has(log, "A.Ping")) << "cancelled before it ran";
}

TEST_F(Core, DelayedCallsStandStillAtTimeScaleZero) {
    Engine e;
    CoreProbe* p = probe(e, "A");
    Time::setTimeScale(0);
    p->invoke(0.5f, "Ping");
    p->invoke(0.0f, "Pong");
    // 50 frames of 0.25 s are 12.5 s of frame time but no game time, so the 0.5 s of Ping do not
    // shrink at all.
    for (int i = 0; i < 50; ++i) e.frame(kQuarter);
    Lines log = take();
    EXPECT_FALSE(has(log, "A.Ping"));
    EXPECT_TRUE(has(log, "A.Pong")) << "a delay of 0 still runs on the next frame";
    EXPECT_TRUE(p->isInvoking("Ping"));
    Time::setTimeScale(1);
    // The wait begins here: 0.25 s after this frame is too little, and the next one reaches 0.5 s.
    e.frame(kQuarter);
    EXPECT_FALSE(has(take(), "A.Ping"));
    e.frame(kQuarter);
    EXPECT_TRUE(has(take(), "A.Ping"));
}

}  // namespace
