// Tests of the world around the vehicles: the car hitting an obstacle reaches the car root's hook
// with the obstacle's tag; the scenario commands place, hold and release; the navigation agent;
// the exploder; and two runs of the same scripted drive ending bit-identical.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "kit_fixtures.h"
#include "engine/input/input.h"
#include "engine/nav/nav_agent.h"
#include "engine/platform/random.h"
#include "kits/effects/exploder.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

using namespace engine;
using namespace kits;
using namespace kitstest;

namespace {

// Records in call order what the engine reports to the object it sits on: the tag of the other
// collider for a hit, and name plus tag for a trigger.
struct HitProbe : Behaviour {
    std::vector<std::string> hits, triggers;
    void OnCollisionEnter(Collision& c) override { hits.push_back(c.collider->tag()); }
    void OnTriggerEnter(Collider& c) override { triggers.push_back(c.name() + ":" + c.tag()); }
};

// Counts only colliders tagged Player, so other bodies crossing the box leave entries alone. It is
// registered below because the place command looks the type up by name.
struct FinishLine : Behaviour {
    int entries = 0;
    std::string by;
    void OnTriggerEnter(Collider& c) override {
        if (c.compareTag("Player")) {
            ++entries;
            by = c.name();
        }
    }
};
ZV_TYPE(FinishLine, engine::Behaviour) { t.field("entries", &FinishLine::entries); }

}  // namespace

TEST(VehicleWorld, ObstacleHitReachesTheCarRootWithTheObstacleTag) {
    Engine e;
    flatGround(e);
    GameObject* cone = e.createObject("Cone");
    cone->tag = "Obstacle";
    cone->transform.localPosition = {0, 0.5f, 25};
    cone->addComponent<BoxCollider>()->size = {1, 1, 1};
    CarController* car = makeCar(e, {0, 0.6f, 0});
    auto* probe = car->gameObject()->addComponent<HitProbe>();
    // The first second runs without throttle, so contacts from the car dropping onto its wheels
    // would already be in the list by the time it drives off.
    runSeconds(e, 1);
    car->throttleInput = 1;
    runSeconds(e, 4);
    ASSERT_FALSE(probe->hits.empty());
    // Checking front() rather than searching the list also proves that no contact with another
    // tag, such as the ground, was reported before the cone.
    EXPECT_EQ(probe->hits.front(), "Obstacle");
}

TEST(ScenarioCommands, PlacePlayerAtTypeOrTagInFileOrder) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    std::vector<GameObject*> marks;
    for (int i = 0; i < 3; ++i) {
        GameObject* m = e.createObject("Finish" + std::to_string(i));
        m->tag = "Respawn";
        // The marks stand at x 10, 20 and 30, all at z 50 and turned 90 degrees.
        m->transform.localPosition = {10.0f * (i + 1), 1.0f, 50};
        m->transform.localRotation = Quat::euler(0, 90, 0);
        auto* box = m->addComponent<BoxCollider>();
        // A trigger lets the car stand inside the box; a solid one would push it out and report a
        // collision instead.
        box->isTrigger = true;
        box->size = {6, 4, 6};
        m->addComponent<FinishLine>();
        marks.push_back(m);
    }
    // Inactive marks are left out of the count, so from here index 0 means marks[1] and index 1
    // means marks[2].
    marks[0]->SetActive(false);  // not in the active level
    // The car gets speed first, so that the zero velocity expected after placing shows the command
    // cleared it.
    car->getComponent<Rigidbody>()->velocity = {0, 0, 20};
    run(e, 10);
    MiniContext ctx(e);
    ASSERT_TRUE(ctx.exec("place player at FinishLine 1"));
    EXPECT_EQ(ctx.failed, 0);
    EXPECT_EQ(car->transform().position(), marks[2]->transform.position());
    EXPECT_EQ(car->getComponent<Rigidbody>()->velocity, Vec3{});
    run(e, 3);
    // The car stays inside the box for three steps, yet entering is reported once.
    EXPECT_EQ(marks[2]->getComponent<FinishLine>()->entries, 1);  // a real trigger contact
    // The callback receives the collider's own object, which is a child of the car, not the car
    // root.
    EXPECT_EQ(marks[2]->getComponent<FinishLine>()->by, "colBody");
    ASSERT_TRUE(ctx.exec("place player at tag:Respawn"));
    // Without an index the first active match is taken, here marks[1].
    EXPECT_EQ(car->transform().position(), marks[1]->transform.position());
    run(e, 3);
    EXPECT_EQ(marks[1]->getComponent<FinishLine>()->entries, 1);
    // The game's hook wins over the tag fallback.
    GameObject* other = makeCar(e, {-20, 0.6f, 0}, true, "Other")->gameObject();
    // The hook is static and captures a pointer into this test's engine. It has to be cleared
    // again below, or a later lookup would call it with a dead object.
    PlayerLocator::find = [other] { return other; };
    ASSERT_TRUE(ctx.exec("place player at FinishLine 0"));
    EXPECT_EQ(other->transform.position(), marks[1]->transform.position());
    PlayerLocator::find = nullptr;
    // Nothing there: a failed line, nothing moved.
    Vec3 at = car->transform().position();
    // exec returns true because the line is well formed; that only two finish lines are active
    // shows up at run time and is counted in ctx.failed.
    ASSERT_TRUE(ctx.exec("place player at FinishLine 5"));
    EXPECT_EQ(ctx.failed, 1);
    EXPECT_EQ(car->transform().position(), at);
    // Malformed lines are refused before they run.
    EXPECT_FALSE(ctx.exec("place player at NoSuchType"));
    // A false return means the check turned the line down: a tag without a name, a negative index,
    // or a word other than player.
    EXPECT_FALSE(ctx.exec("place player at tag:"));
    EXPECT_FALSE(ctx.exec("place player at FinishLine -1"));
    EXPECT_FALSE(ctx.exec("place car at FinishLine"));
}

TEST(ScenarioCommands, HoldAndReleaseDriveTheCarThroughItsControls) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    GameObject* ui = e.createObject("Controls");
    ui->addComponent<DriveInputFeeder>();
    // Only gas gets a button, so hold gas is seen through the button's pressing flag, while brake
    // and left work from the held value alone.
    auto* gas = e.createObject("Gas", ui)->addComponent<DriveButton>();
    gas->control = DriveControl::Gas;
    runSeconds(e, 1);
    MiniContext ctx(e);
    ASSERT_TRUE(ctx.exec("hold gas 1"));
    runSeconds(e, 3);
    EXPECT_TRUE(gas->pressing);
    EXPECT_GT(car->speed, 20.0f);
    ASSERT_TRUE(ctx.exec("release gas"));
    ASSERT_TRUE(ctx.exec("hold brake 1"));
    runSeconds(e, 3);
    EXPECT_LT(car->speed, 1.0f);
    ASSERT_TRUE(ctx.exec("release brake"));
    ASSERT_TRUE(ctx.exec("hold left 1"));
    run(e, 2);
    EXPECT_FLOAT_EQ(car->steerInput, -1.0f);  // no left button in the scene: the held value counts
    ASSERT_TRUE(ctx.exec("release left"));
    ASSERT_TRUE(ctx.exec("hold tilt 0.4"));
    // Tilt reaches the input at once, so no step is run between the command and the check.
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.4f);
    ASSERT_TRUE(ctx.exec("release tilt"));
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.0f);
    EXPECT_FALSE(ctx.exec("hold nitro 1"));
    EXPECT_FALSE(ctx.exec("hold gas"));
    EXPECT_FALSE(ctx.exec("hold gas lots"));
    EXPECT_FALSE(ctx.exec("release"));
}

TEST(NavMeshAgent, MovesOverTheGroundAtItsSpeedAndStopsThere) {
    Engine e;
    flatGround(e);
    ramp(e, 10, 10, 20);
    GameObject* g = e.createObject("Mover");
    g->transform.localPosition = {0, 0.5f, 0};
    g->addComponent<BoxCollider>();  // its own collider is no ground
    auto* agent = g->addComponent<NavMeshAgent>();
    agent->speed = 4;
    agent->baseOffset = 0.5f;
    agent->setDestination({0, 0, 8});
    runSeconds(e, 1);
    float z1 = g->transform.position().z;
    EXPECT_GT(z1, 2.0f);
    // At speed 4 one second covers at most 4 units; the lower bound of 2 leaves room for getting
    // up to speed.
    EXPECT_LT(z1, 4.01f);
    runSeconds(e, 3);
    EXPECT_NEAR(g->transform.position().z, 8.0f, 1e-3f);
    EXPECT_NEAR(g->transform.position().y, 0.5f, 1e-3f);
    EXPECT_EQ(agent->velocity, Vec3{});
    // Up the ramp, following its surface.
    agent->setDestination({0, 0, 25});
    runSeconds(e, 6);
    // The ramp starts at z 10 and climbs 10 degrees, so at z 25 the ground is 15 * tan(10) = 2.64
    // high and the agent, with its offset of 0.5, stands near 3.14.
    float rise = (25 - 10) * std::tan(10 * engine::DegToRad);
    EXPECT_NEAR(g->transform.position().y, rise + 0.5f, 0.05f);
    // Paused: it waits.
    agent->setDestination({0, 0, 0});
    Time::setTimeScale(0);
    Vec3 at = g->transform.position();
    runSeconds(e, 2);
    EXPECT_EQ(g->transform.position(), at);
    // The way back from z 25 takes 6.25 seconds at speed 4, so the 8 seconds below suffice only
    // once time runs again.
    Time::setTimeScale(1);
    runSeconds(e, 8);
    EXPECT_NEAR(g->transform.position().z, 0.0f, 1e-3f);
    // A destination written into the field (as a script or scene would) starts the way too.
    agent->destination = {3, 0, 0};
    runSeconds(e, 3);
    EXPECT_NEAR(g->transform.position().x, 3.0f, 1e-3f);
    // The log total is taken first so that only messages written after this point can satisfy the
    // check.
    std::size_t mark = Log::total();
    EXPECT_FALSE(agent->setDestination({NAN, 0, 0}));
    EXPECT_TRUE(loggedSince(mark, "not a number"));
}

TEST(Exploder, ExplodeNowBurstsDebrisThatRemovesItself) {
    Engine e;
    Random::seed(7);
    GameObject* box = e.createObject("LuckyBox");
    box->transform.localPosition = {0, 2, 0};
    auto* ex = box->addComponent<Exploder>();
    ex->fragments = 8;
    ex->debrisLifetime = 1;
    run(e, 1);
    box->SendMessage("ExplodeNow");
    EXPECT_EQ(ex->explodeCount, 1);
    std::vector<Vec3> starts;
    // Positions are read before any step runs, so they are the spawn points.
    for (Debris* d : e.findObjectsOfType<Debris>()) starts.push_back(d->transform().position());
    ASSERT_EQ(starts.size(), 8u);
    runSeconds(e, 0.5);
    auto pieces = e.findObjectsOfType<Debris>();
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_LT(pieces[0]->transform().position().y, starts[0].y + 2.0f);
    EXPECT_NE(pieces[0]->transform().position(), starts[0]);  // flying
    // Together with the half second above this makes 1.1 seconds, just past the debris lifetime of
    // 1.
    runSeconds(e, 0.6);
    EXPECT_TRUE(e.findObjectsOfType<Debris>().empty());
    // The same seed gives the same burst.
    Random::seed(7);
    // The first burst came after a step and this one follows the seed directly, so the positions
    // agree only if nothing drew random numbers in between.
    box->SendMessage("ExplodeNow");
    auto again = e.findObjectsOfType<Debris>();
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(again[0]->transform().position(), starts[0]);
}

TEST(VehicleWorld, SameScriptedDriveEndsBitIdentical) {
    // Each call builds its own engine, reseeds the generator and releases every control it held,
    // so the second run starts like the first.
    auto drive = [] {
        Engine e;
        Random::seed(11);
        flatGround(e);
        for (int i = 0; i < 10; ++i) {
            GameObject* c = e.createObject("Crate");
            // The crates cycle through x -1, 0 and 1 at 3 unit spacing; crate 4, for example,
            // stands at x 0, z 32.
            c->transform.localPosition = {static_cast<float>(i % 3) - 1.0f, 0.5f, 20.0f + i * 3.0f};
            c->addComponent<BoxCollider>();
            c->addComponent<Rigidbody>()->mass = 30;
        }
        CarController* car = makeCar(e, {0, 0.6f, 0});
        BikeController* bike = makeBike(e, {6, 0.6f, 0});
        GameObject* ui = e.createObject("Controls");
        ui->addComponent<DriveInputFeeder>();
        MiniContext ctx(e);
        ctx.exec("hold gas 1");
        runSeconds(e, 2);
        ctx.exec("hold right 0.5");
        bike->throttleInput = 0.8f;
        bike->steerInput = -0.3f;
        runSeconds(e, 3);
        ctx.exec("release right");
        ctx.exec("hold brake 1");
        runSeconds(e, 2);
        ctx.exec("release gas");
        ctx.exec("release brake");
        std::vector<float> out;
        for (Rigidbody* rb : e.findObjectsOfType<Rigidbody>()) {
            Vec3 p = rb->transform().position();
            Quat q = rb->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, rb->velocity.x, rb->velocity.z});
        }
        (void)car;
        return out;
    };
    auto a = drive();
    auto b = drive();
    ASSERT_EQ(a.size(), b.size());
    // Guards against two empty lists comparing equal; the ten crates alone give 90 floats, nine
    // per body.
    ASSERT_GT(a.size(), 20u);
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as a difference.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}
