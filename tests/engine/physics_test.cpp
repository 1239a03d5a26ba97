// Physics world tests: contacts and triggers reaching both sides (own object and rigid body
// object), kinematic bodies, time scale 0, moved static colliders, ray casts, scene loads,
// determinism and bad values. A probe component records what it is told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

using namespace engine;

namespace {

// Builds small scenes in a fresh Engine, runs frames with a chosen time step and checks what the
// physics did to transforms, velocities, callbacks and the log. Helpers make box colliders, which
// stay static until a test adds a Rigidbody, and a probe component counts and records the
// callbacks its object receives. Gravity and time scale are set through static calls, made after
// the Engine exists. Scripts and physics meet in the components: tests write a velocity, force or
// position between frames and read the outcome after the next ones.
struct Probe : Behaviour {
    // In call order, so front() is the first event. Entries start with t for triggers or c for
    // collisions, and exits carry the name without the tag. Stay calls are only counted.
    std::vector<std::string> log;  // "enter:Name:Tag" ...
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    // Copied on enter, so it can be read after the callback has returned; a later enter replaces
    // it.
    Collision lastCollision;
    void OnTriggerEnter(Collider& c) override {
        ++triggerEnter;
        log.push_back("tenter:" + c.name() + ":" + c.tag());
    }
    void OnTriggerStay(Collider&) override { ++triggerStay; }
    void OnTriggerExit(Collider& c) override {
        ++triggerExit;
        log.push_back("texit:" + c.name());
    }
    void OnCollisionEnter(Collision& c) override {
        ++collisionEnter;
        lastCollision = c;
        log.push_back("center:" + c.collider->name() + ":" + c.collider->tag());
    }
    void OnCollisionStay(Collision&) override { ++collisionStay; }
    void OnCollisionExit(Collision& c) override {
        ++collisionExit;
        log.push_back("cexit:" + c.collider->name());
    }
};

// The position is local to the parent. With a parent that has a Rigidbody, the box becomes part of
// that body.
GameObject* box(Engine& e, const char* name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
    GameObject* g = e.createObject(name, parent);
    g->transform.localPosition = pos;
    g->addComponent<BoxCollider>()->size = size;
    return g;
}

// The centre is half the height below zero, so the top face is at y = 0 and a unit box comes to
// rest at 0.5.
GameObject* ground(Engine& e) { return box(e, "Ground", {0, -0.5f, 0}, {100, 1, 100}); }

void run(Engine& e, int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) e.frame(dt);
}

// Looks only at lines written after the mark, so messages from earlier tests cannot satisfy a
// check.
bool logged(std::size_t mark, const std::string& part) {
    for (auto& l : Log::since(mark))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(PhysicsWorld, BodyFallsAndRestsOnGround) {
    Engine e;
    ground(e);
    GameObject* ball = e.createObject("Ball");
    ball->transform.localPosition = {0, 5, 0};
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = ball->addComponent<Rigidbody>();
    // Half a second in, the ball is still in the air; the five seconds that follow let it settle
    // with its centre one radius above the ground.
    run(e, 30);
    EXPECT_LT(ball->transform.localPosition.y, 5.0f);
    EXPECT_LT(rb->velocity.y, 0.0f);
    run(e, 300);
    EXPECT_NEAR(ball->transform.localPosition.y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->velocity.length(), 0.0f, 0.05f);
}

// A body (root with the rigid body, child with the collider) passes through a static trigger.
TEST(PhysicsWorld, TriggerEnterStayExitReachBothSidesAndTheBodyObject) {
    Engine e;
    // Without gravity the car keeps a straight line at 5 m/s, so the time it spends in the zone
    // can be worked out.
    Physics::setGravity({0, 0, 0});
    GameObject* zone = box(e, "Zone", {0, 0, 5}, {4, 4, 2});
    zone->tag = "Finish";
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* zoneProbe = zone->addComponent<Probe>();

    GameObject* car = e.createObject("Car");
    auto* rb = car->addComponent<Rigidbody>();
    rb->velocity = {0, 0, 5};
    auto* carProbe = car->addComponent<Probe>();
    // The collider sits on the child and the Rigidbody on the parent, so the events have to reach
    // the Car object through the body.
    GameObject* body = box(e, "colBody", {0, 0, 0}, {1, 1, 1}, car);
    body->tag = "Player";
    auto* bodyProbe = body->addComponent<Probe>();

    int overlapSteps = 0;
    long before = Physics::stepCount();
    // 150 frames of 0.02 s at 5 m/s cover 15 m, well past the zone, which spans z from 4 to 6.
    for (int i = 0; i < 150; ++i) {
        e.frame(0.02);
        float z = car->transform.position().z;
        // The half depths 1 and 0.5 add up to 1.5, so they overlap from z = 3.5 to 6.5. At 0.1 m a
        // step that is about 29 steps; the small margin leaves out mere touching.
        if (std::fabs(z - 5) < 1.5f - 1e-3f) ++overlapSteps;
    }
    // The counter is static and may not start at zero, so only the difference counts: one step per
    // frame of 0.02 s.
    EXPECT_EQ(Physics::stepCount() - before, 150);
    for (Probe* p : {zoneProbe, carProbe, bodyProbe}) {
        EXPECT_EQ(p->triggerEnter, 1);
        EXPECT_EQ(p->triggerExit, 1);
        EXPECT_EQ(p->collisionEnter, 0);
        // The step that sends Enter sends no Stay, hence one less than the overlap; the tolerance
        // takes up rounding at the two faces.
        EXPECT_NEAR(p->triggerStay, overlapSteps - 1, 2);
    }
    // The collider passed is the other side, named and tagged as its object.
    EXPECT_EQ(zoneProbe->log.front(), "tenter:colBody:Player");
    EXPECT_EQ(bodyProbe->log.front(), "tenter:Zone:Finish");
    EXPECT_EQ(carProbe->log.front(), "tenter:Zone:Finish");
}

TEST(PhysicsWorld, ObstacleHitReachesBodyRootWithTheObstacleTag) {
    Engine e;
    ground(e);
    GameObject* wall = box(e, "Wall", {0, 1, 6}, {6, 2, 0.5f});
    wall->tag = "Obstacle";
    auto* wallProbe = wall->addComponent<Probe>();

    GameObject* car = e.createObject("Car");
    car->transform.localPosition = {0, 0.6f, 0};
    auto* rb = car->addComponent<Rigidbody>();
    rb->mass = 800;
    // The car's front is 1 m ahead of its centre and the wall's face is at 5.75, so there are 4.75
    // m to go, about 0.6 s at this speed. The 90 frames give 1.5 s.
    rb->velocity = {0, 0, 8};
    auto* carProbe = car->addComponent<Probe>();
    box(e, "colBody", {0, 0, 0}, {1, 1, 2}, car)->tag = "Player";
    run(e, 90);
    ASSERT_GE(carProbe->collisionEnter, 1);
    bool sawWall = false;
    // The whole log is searched because the car also touches the ground, and that contact may come
    // first.
    for (auto& l : carProbe->log) sawWall |= l == "center:Wall:Obstacle";
    EXPECT_TRUE(sawWall);
    // The wall hears the car's collider; the data describes the other side.
    bool sawCar = false;
    for (auto& l : wallProbe->log) sawCar |= l == "center:colBody:Player";
    EXPECT_TRUE(sawCar);
    // The collider that hit is the child's, but the body reported is the one on the Car root.
    EXPECT_EQ(wallProbe->lastCollision.rigidbody, rb);
    EXPECT_GE(wallProbe->lastCollision.contactCount(), 1);
    EXPECT_GT(wallProbe->lastCollision.relativeVelocity.z, 1.0f);  // the car came at the wall
    EXPECT_LT(car->transform.position().z, 6.0f);                  // and did not go through
}

TEST(PhysicsWorld, KinematicBodyNoLongerMovesAndCarriesOthers) {
    Engine e;
    ground(e);
    GameObject* crate = box(e, "Crate", {0, 5, 0}, {1, 1, 1});
    auto* rb = crate->addComponent<Rigidbody>();
    rb->velocity = {3, 0, 0};
    run(e, 20);
    // Taken in mid-fall, before the switch, so the exact comparison below fails if even one more
    // step moves the crate.
    Vec3 held = crate->transform.position();
    rb->isKinematic = true;
    run(e, 120);
    EXPECT_EQ(crate->transform.position(), held);
    // Turning kinematic also clears the velocity the body had, instead of keeping it for later.
    EXPECT_EQ(rb->velocity, Vec3{});

    // A kinematic platform moved by its Transform pushes a dynamic box.
    GameObject* pusher = box(e, "Pusher", {-3, 0.5f, 8}, {1, 1, 1});
    pusher->addComponent<Rigidbody>()->isKinematic = true;
    GameObject* victim = box(e, "Victim", {0, 0.5f, 8}, {1, 1, 1});
    victim->addComponent<Rigidbody>();
    // Lets the new bodies settle before the push starts.
    run(e, 10);
    for (int i = 0; i < 120; ++i) {
        // 0.05 per frame is 3 m/s and 6 m in all. The pusher ends near x = 3 with its face at 3.5,
        // which drives the victim's centre to about 4.
        pusher->transform.localPosition.x += 0.05f;
        e.frame(1.0 / 60);
    }
    EXPECT_GT(victim->transform.position().x, 2.0f);
}

TEST(PhysicsWorld, NothingMovesAtTimeScaleZero) {
    Engine e;
    ground(e);
    GameObject* ball = e.createObject("Ball");
    ball->transform.localPosition = {0, 3, 0};
    ball->addComponent<SphereCollider>();
    auto* rb = ball->addComponent<Rigidbody>();
    rb->velocity = {2, 0, 1};
    // The ball must already be moving, or standing still at scale 0 would prove nothing.
    run(e, 5);
    Time::setTimeScale(0);
    Vec3 at = ball->transform.position();
    long steps = Physics::stepCount();
    // A force added during the pause must not move the ball either, however many frames pass.
    rb->addForce({1000, 0, 0});
    run(e, 200);
    EXPECT_EQ(ball->transform.position(), at);
    EXPECT_EQ(Physics::stepCount(), steps);
    // The scale is static, so it has to be set back for motion to resume.
    Time::setTimeScale(1);
    run(e, 5);
    EXPECT_NE(ball->transform.position(), at);
}

TEST(PhysicsWorld, MovedStaticColliderLetsTheBodyFall) {
    Engine e;
    GameObject* shelf = box(e, "Shelf", {0, 2, 0}, {2, 0.2f, 2});
    GameObject* ball = e.createObject("Ball");
    // The shelf's top is at 2.1, so 2.6 puts the ball right on it and it starts at rest.
    ball->transform.localPosition = {0, 2.6f, 0};
    ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>();
    run(e, 120);
    EXPECT_NEAR(ball->transform.position().y, 2.6f, 0.05f);
    // Only the Transform of a collider without a Rigidbody changes here. The physics has to notice
    // that and set the resting ball going again.
    shelf->transform.localPosition.x = 10;
    run(e, 60);
    // There is no ground in this scene, so a height below zero means the ball really fell.
    EXPECT_LT(ball->transform.position().y, 0.0f);
}

TEST(PhysicsWorld, RaycastFindsNearestSolidAndSkipsTriggers) {
    Engine e;
    ground(e);
    GameObject* t = box(e, "Trigger", {0, 1, 3}, {2, 2, 2});
    t->getComponent<BoxCollider>()->isTrigger = true;
    box(e, "Wall", {0, 1, 6}, {2, 2, 1})->tag = "Obstacle";
    RaycastHit hit;
    // No frame has run yet, so the ray must find colliders made just now. It passes through the
    // trigger and meets the wall's face at 6 - 0.5 = 5.5.
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    // The normal points back towards where the ray came from.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The last argument lets triggers count, and the trigger's face at z = 2 is nearer than the
    // wall.
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, {0, 0, 1}, hit, 100, true));
    EXPECT_EQ(hit.collider->name(), "Trigger");
    ASSERT_TRUE(Physics::raycast({5, 3, 5}, {0, -1, 0}, hit, 10));
    EXPECT_EQ(hit.collider->name(), "Ground");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, {0, 1, 0}, hit, 50));
}

TEST(PhysicsWorld, PrimitiveMeshCollidersHoldBodies) {
    Engine e;
    GameObject* plane = e.createObject("Plane");
    plane->transform.localScale = {2, 1, 2};
    plane->addComponent<MeshCollider>()->mesh = "Plane";
    GameObject* ramp = e.createObject("Ramp");
    ramp->transform.localPosition = {30, 0, 0};
    auto* hull = ramp->addComponent<MeshCollider>();
    hull->mesh = "Cube";
    hull->convex = true;
    std::vector<GameObject*> balls;
    // The ball at 9 is over the plane only because of the scale: at scale 1 the plane would end at
    // 5. The one at 30 lands on the cube, whose top is at 0.5.
    for (float x : {0.0f, 9.0f, 30.0f}) {
        GameObject* b = e.createObject("Ball");
        b->transform.localPosition = {x, 3, 0};
        b->addComponent<CapsuleCollider>()->height = 1;
        b->addComponent<Rigidbody>();
        balls.push_back(b);
    }
    run(e, 240);
    EXPECT_NEAR(balls[0]->transform.position().y, 0.5f, 0.1f);  // the plane is 20 x 20 after scaling
    EXPECT_NEAR(balls[1]->transform.position().y, 0.5f, 0.1f);
    EXPECT_NEAR(balls[2]->transform.position().y, 1.0f, 0.1f);  // on the unit cube
}

TEST(PhysicsWorld, ForcesAndFreezes) {
    Engine e;
    Physics::setGravity({0, 0, 0});
    GameObject* a = box(e, "A", {0, 0, 0}, {1, 1, 1});
    auto* ra = a->addComponent<Rigidbody>();
    ra->mass = 2;
    e.frame(0.02);
    // An impulse changes the velocity by itself divided by the mass, whatever the length of the
    // step: 4 / 2 = 2.
    ra->addForce({0, 0, 4}, ForceMode::Impulse);  // 2 m/s
    e.frame(0.02);
    EXPECT_NEAR(ra->velocity.z, 2.0f, 1e-4f);
    // The default mode acts over the step's time: 100 / 2 * 0.02 = 1.
    ra->addForce({0, 0, 100});  // one step of 100 N on 2 kg: +1 m/s
    e.frame(0.02);
    EXPECT_NEAR(ra->velocity.z, 3.0f, 1e-4f);
    ra->freezeRotation = true;
    // Applied half a metre off centre, this push would spin the body about y; with rotation frozen
    // it adds only 10 / 2 = 5 m/s along x.
    ra->addForceAtPosition({10, 0, 0}, {0, 0, 0.5f}, ForceMode::Impulse);
    e.frame(0.02);
    EXPECT_EQ(ra->angularVelocity, Vec3{});
    // A velocity written by a script replaces the simulated one, so the speed from the pushes is
    // gone after the step.
    ra->velocity = {0, 0, 0};
    e.frame(0.02);
    EXPECT_NEAR(ra->velocity.length(), 0.0f, 1e-5f);
}

TEST(PhysicsWorld, SameInputsGiveBitIdenticalPoses) {
    // Each run makes its own Engine, so state left over from the first run would show up as a
    // difference in the second.
    auto simulate = [] {
        Engine e;
        ground(e);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            // Crates are 1.1 apart in height and shifted sideways by less than their width, so
            // they fall onto each other and any difference in contact order would spread.
            GameObject* g = box(e, "Crate", {static_cast<float>(i % 3) * 0.7f, 1.0f + i * 1.1f, static_cast<float>(i % 2) * 0.4f},
                                {1, 1, 1});
            g->transform.localRotation = Quat::euler(i * 7.0f, i * 13.0f, 0);
            auto* rb = g->addComponent<Rigidbody>();
            rb->velocity = {0.1f * i, 0, -0.05f * i};
            bodies.push_back(rb);
        }
        for (int f = 0; f < 400; ++f) e.frame(1.0 / 60);
        std::vector<float> out;
        for (Rigidbody* rb : bodies) {
            // The poses are copied out as plain floats because the bodies go away with the Engine
            // when the lambda returns.
            Vec3 p = rb->transform().position();
            Quat q = rb->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    auto a = simulate();
    auto b = simulate();
    // Must stop the test on a mismatch, since memcmp reads the same number of bytes from both
    // buffers.
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, not values: 0 and -0 would count as different, while identical NaNs would
    // match.
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
}

TEST(PhysicsWorld, SceneLoadStartsAFreshWorldAndSurvivorsKeepTheirBodies) {
    Engine e;
    // The loader rebuilds the ground on each load, so after the second load there is one new
    // ground and not two.
    e.setSceneLoader([](Engine& en, const std::string&) {
        box(en, "Ground", {0, -0.5f, 0}, {100, 1, 100});
        return true;
    });
    e.loadSceneNow("A");
    GameObject* keeper = box(e, "Keeper", {0, 1, 0}, {1, 1, 1});
    keeper->survivesSceneLoads = true;
    auto* rb = keeper->addComponent<Rigidbody>();
    // Without gravity the body floats above the ground and keeps its 1 m/s, so any loss of speed
    // would come from the scene load.
    rb->useGravity = false;
    rb->velocity = {1, 0, 0};
    GameObject* gone = box(e, "Gone", {5, 1, 0}, {1, 1, 1});
    gone->addComponent<Rigidbody>();
    run(e, 10);
    // The same world is read after the load: a load raises its generation by one.
    PhysicsWorld* w = PhysicsWorld::current();
    auto gen = w->generation();
    e.loadSceneNow("A");
    run(e, 3);
    EXPECT_EQ(w->generation(), gen + 1);
    // The body on Gone went with the old scene, and the ground has none.
    EXPECT_EQ(w->bodyCount(), 1u);
    EXPECT_EQ(w->colliderCount(), 2u);  // the new ground and the keeper
    EXPECT_NEAR(rb->velocity.x, 1.0f, 1e-3f);
    float x = keeper->transform.position().x;
    run(e, 30);
    // 30 frames at 1 m/s are about 0.5 m, so 0.3 leaves room for step timing while still showing
    // that the body is simulated.
    EXPECT_GT(keeper->transform.position().x, x + 0.3f);
}

TEST(PhysicsWorld, BadValuesAreReportedAndReplaced) {
    Engine e;
    ground(e);
    // Marks the log before the bad objects exist, so their messages are sure to fall after it.
    std::size_t mark = Log::total();
    GameObject* a = box(e, "ZeroMass", {0, 2, 0}, {1, 1, 1});
    auto* ra = a->addComponent<Rigidbody>();
    ra->mass = 0;
    GameObject* b = box(e, "Lost", {NAN, 2, 0}, {1, 1, 1});
    b->addComponent<Rigidbody>();
    GameObject* c = box(e, "Far", {3, 2, 0}, {1, 1, 1});
    auto* rc = c->addComponent<Rigidbody>();
    run(e, 120);
    EXPECT_TRUE(logged(mark, "\"ZeroMass\": mass 0"));
    // The replacement is written back to the component, where scripts can read it.
    EXPECT_EQ(ra->mass, 1.0f);
    EXPECT_TRUE(logged(mark, "\"Lost\" has a position or rotation that is not a number"));
    EXPECT_NEAR(a->transform.position().y, 0.5f, 0.1f);  // the fallback mass still falls and rests
    // NaN written by a script does not spread: the body keeps its last valid state.
    rc->velocity = {NAN, 0, 0};
    // Infinity takes the same path as NaN and gets the same message.
    c->transform.localPosition.y = INFINITY;
    run(e, 5);
    EXPECT_TRUE(logged(mark, "velocity is not a number"));
    EXPECT_TRUE(logged(mark, "\"Far\" was moved to a position that is not a number"));
    EXPECT_TRUE(c->transform.position().isFinite());
    // The crate had come to rest by then, so its last valid height is 0.5.
    EXPECT_NEAR(c->transform.position().y, 0.5f, 0.1f);
    EXPECT_TRUE(rc->velocity.isFinite());
}

TEST(PhysicsWorld, DisabledColliderEndsItsPairsSilentlyAndReentersWhenBack) {
    Engine e;
    Physics::setGravity({0, 0, 0});
    // The zone surrounds the ball and nothing moves, so only switching the ball off and on can
    // cause events.
    GameObject* zone = box(e, "Zone", {0, 0, 0}, {4, 4, 4});
    zone->getComponent<BoxCollider>()->isTrigger = true;
    auto* zp = zone->addComponent<Probe>();
    GameObject* ball = box(e, "Ball", {0, 0, 0}, {1, 1, 1});
    ball->addComponent<Rigidbody>();
    run(e, 10);
    EXPECT_EQ(zp->triggerEnter, 1);
    ball->SetActive(false);
    run(e, 10);
    // Switching off drops the pair without an exit call. A script that counts enters against exits
    // ends up here with two enters and no exit.
    EXPECT_EQ(zp->triggerExit, 0);
    ball->SetActive(true);
    run(e, 10);
    EXPECT_EQ(zp->triggerEnter, 2);
}
